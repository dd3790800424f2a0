#pragma once

class QWidget;

namespace fq {

// Keeps a window within the available area of its screen (the desktop's
// panels left out): no larger than that area, frame included, and moved
// inside it, whenever it is shown or grows, and once more after it shows,
// when the window manager has told its frame. A window laid out in twips,
// or a dialog with much to show, can otherwise outgrow a small or scaled
// screen and hide its buttons. Call once, before the window is shown.
void keepOnScreen(QWidget* window);

} // namespace fq
