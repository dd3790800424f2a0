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

// Names a control and places it at a design position given in twips.
inline void placeInTwips(QWidget* control, const char* name, int left, int top, int width, int height)
{
    const QWidget* window = control->parentWidget();
    control->setObjectName(name);
    control->setGeometry(twipsToPixels(left, window), twipsToPixels(top, window), twipsToPixels(width, window),
                         twipsToPixels(height, window));
}

// A fixed-single window's caption and borders, in twips. Designs give such
// windows' outer sizes; the window manager adds its own frame to the client
// area, so the client area is the outer size less these.
inline constexpr int FixedWindowFrameHeight = 465;
inline constexpr int FixedWindowFrameWidth = 90;

} // namespace fq
