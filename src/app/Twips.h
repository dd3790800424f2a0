#pragma once

#include <QWidget>
#include <QtMath>

namespace fq {

// 15 twips make a pixel at 96 dpi; scaled with the screen's logical dpi.
inline int twipsToPixels(double twips, const QWidget* widget)
{
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    return qRound(twips / 15.0 * dpi / 96.0);
}

inline int pixelsToTwips(int pixels, const QWidget* widget)
{
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    return qRound(pixels * 15.0 * 96.0 / dpi);
}

} // namespace fq
