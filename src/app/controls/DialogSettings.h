#pragma once

#include <QColor>
#include <QString>

namespace fq {

// Common dialog flags this program relies on. The font dialog's 259 stays on
// the control afterwards and is then read by the file and colour dialogs with
// their own meaning of the same bits.
inline constexpr long cdlCFScreenFonts = 1;
inline constexpr long cdlCFPrinterFonts = 2;
inline constexpr long cdlCFEffects = 256;
inline constexpr long cdlOFNReadOnly = 1;
inline constexpr long cdlOFNOverwritePrompt = 2;
inline constexpr long cdlOFNNoValidate = 256;
inline constexpr long cdlCCRGBInit = 1;
inline constexpr long cdlCCFullOpen = 2;
inline constexpr long cdlCCAnyColor = 256;

// Every setting of a common dialog control, kept between uses: what one
// dialog leaves behind applies to the next one shown through the same control.
struct DialogSettings {
    QString FileName;
    QString Filter;  // "description|pattern|description|pattern..."
    int FilterIndex = 0;
    QString InitDir;
    QString DefaultExt;
    QString DialogTitle;

    QString FontName;
    double FontSize = 8;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;

    QColor Color = QColor(0, 0, 0);  // one value for the font and the colour dialog
    long Flags = 0;
    bool CancelError = false;

    // How the file and colour dialogs read the flags.
    bool confirmsOverwrite() const { return (Flags & cdlOFNOverwritePrompt) != 0; }
    bool startsFromColor() const { return (Flags & cdlCCRGBInit) != 0; }
    bool offersFontColor() const { return (Flags & cdlCFEffects) != 0; }
};

} // namespace fq
