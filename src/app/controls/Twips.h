#pragma once

#include <QWidget>

namespace fq {

// The font size designs in twips are drawn for: Qt's own default, and the
// size most desktops start from.
inline constexpr double DesignFontPoints = 9.0;

// How much larger than the design's the desktop's font is, never below 1.
// A larger font enlarges the twips as a larger dpi does, so every window
// keeps room for its texts; a smaller one shrinks nothing.
double fontScale();

// 15 twips make a pixel at 96 dpi; scaled with the screen's logical dpi and
// with the font.
int twipsToPixels(double twips, const QWidget* widget);
int pixelsToTwips(int pixels, const QWidget* widget);

// Names a control and places it at a design position given in twips. A
// label or button whose text the design's width would cut off (Linux fonts
// run wider than the ones the designs were drawn with) is widened to its
// text, keeping its left edge, or its right edge for a control aligned on
// its right with others (anchor Qt::AlignRight).
void placeInTwips(QWidget* control, const char* name, int left, int top, int width, int height,
                  Qt::AlignmentFlag anchor = Qt::AlignLeft);

// The width a label or button needs to show its whole text; 0 for any other
// control, and for a label that wraps its text.
int widthForText(const QWidget* control);

// A fixed-single window's caption and borders, in twips. Designs give such
// windows' outer sizes; the window manager adds its own frame to the client
// area, so the client area is the outer size less these.
inline constexpr int FixedWindowFrameHeight = 465;
inline constexpr int FixedWindowFrameWidth = 90;

} // namespace fq
