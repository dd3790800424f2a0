#include "app/controls/ScreenFit.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace fq {

namespace {

// The frame the window manager draws around the window. Until the window
// has been shown the frame is not known: a title bar and thin borders are
// reckoned in, so the first placement is not too tall.
QMargins frameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    if (!frame.isNull())
        return frame;
    const int border = 4;
    return {border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

void fit(QWidget* window, bool place)
{
    if (window->isMaximized() || window->isFullScreen())
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room(std::max(area.width() - frame.left() - frame.right(), 1),
                     std::max(area.height() - frame.top() - frame.bottom(), 1));
    const QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        const QSize capped = size.boundedTo(room);
        // A minimum the screen cannot hold gives way: the window's own
        // layout then shares out the room, and its buttons stay in sight.
        window->setMinimumSize(window->minimumSize().boundedTo(capped));
        window->resize(capped);
    }
    if (!place)
        return;
    // A window's position is its frame's.
    const QSize outer(window->width() + frame.left() + frame.right(),
                      window->height() + frame.top() + frame.bottom());
    QPoint at = window->pos();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (at != window->pos())
        window->move(at);
}

class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show) {
            // A dialog not yet placed is centred on its parent, within the
            // screen, as it shows; only its size is settled here.
            const auto* dialog = qobject_cast<QDialog*>(window_.data());
            fit(window_, !dialog || window_->testAttribute(Qt::WA_Moved));
            fitLater();
        } else if (event->type() == QEvent::Resize && window_->isVisible()) {
            fitLater();
        }
        return false;
    }

private:
    // After the event, and after whatever the window does on showing (a
    // message box settles its size then): once, however many events come.
    void fitLater()
    {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            if (window_ && window_->isVisible())
                fit(window_, true);
        });
    }

    QPointer<QWidget> window_;
    bool pending_ = false;
};

} // namespace

void keepOnScreen(QWidget* window)
{
    if (window->property("keptOnScreen").toBool())
        return;
    window->setProperty("keptOnScreen", true);
    window->installEventFilter(new ScreenKeeper(window));
}

} // namespace fq
