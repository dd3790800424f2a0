/*
 * Shows the start-up window and signals once when it is done. The constructor lays out the
 * controls, sets the first status and starts a single-shot timer. The timeout, a key press and
 * closing the window all lead to the same ending routine, whose flag lets just the first of them
 * through. That routine hides the window before it emits the signal, so whoever listens can show
 * the next window with the splash already off the screen.
 */
#include "app/forms/frmSplash.h"

#include "app/forms/ProgramArt.h"
#include "app/controls/Twips.h"
#include "common/Version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace fq {

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("frmSplash");
    setWindowTitle("Formquill");
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    // Must come before width() and height() are read, as the layout below is measured from them.
    setFixedSize(twipsToPixels(6465, this), twipsToPixels(4725, this));

    const int w = width();
    Label2 = new QLabel("A Veldant Product", this);
    Label2->setObjectName("Label2");
    Label2->setAutoFillBackground(true);
    QPalette band = Label2->palette();
    band.setColor(QPalette::Window, Qt::black);
    band.setColor(QPalette::WindowText, Qt::white);
    Label2->setPalette(band);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(0, 0, w, twipsToPixels(330, this));

    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(0, Label2->height(), w, twipsToPixels(1500, this));
    Picture1->setPixmap(bannerPixmap(Picture1->size()));

    Label1 = new QLabel("VERSION 1.0.0", this);
    Label1->setObjectName("Label1");
    // Larger than the text around it by as much as the design has it.
    QFont versionFont("MS Sans Serif");
    versionFont.setPointSizeF(13.5 * fontScale());
    Label1->setFont(versionFont);
    Label1->setGeometry(twipsToPixels(240, this), twipsToPixels(2040, this),
                        w - twipsToPixels(480, this), twipsToPixels(480, this));

    Label3 = new QLabel(RightsNotice, this);
    Label3->setObjectName("Label3");
    Label3->setGeometry(twipsToPixels(240, this), twipsToPixels(2580, this),
                        w - twipsToPixels(480, this), twipsToPixels(300, this));

    const char* const contacts[] = {ContactName, ContactEmail, ContactWeb};
    for (int i = 0; i < 3; ++i) {
        auto* field = new QLineEdit(contacts[i], this);
        field->setObjectName(QString("txtfield%1").arg(i));
        field->setReadOnly(true);
        field->setFrame(false);
        // Tops are 3000, 3300 and 3600 twips; a height of 285 leaves a small gap between the
        // fields.
        field->setGeometry(twipsToPixels(240, this), twipsToPixels(3000 + 300 * i, this),
                           w - twipsToPixels(480, this), twipsToPixels(285, this));
        // A field with the focus would receive key presses itself; the filter lets the splash see
        // them first.
        field->installEventFilter(this);
        txtfield[static_cast<std::size_t>(i)] = field;
    }

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    const int barHeight = twipsToPixels(330, this);
    // Inset by one pixel at the sides and bottom, because a child covers what its parent paints
    // and would hide the border drawn in paintEvent.
    StatusBar1->setGeometry(1, height() - barHeight - 1, w - 2, barHeight);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(TimerInterval);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::CloseSplash);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Loading: nothing but the version line and the first status.
    Timer1->stop();
    Label1->setText("Version " + versionTriple());
    setCursor(Qt::WaitCursor);
    setEnabled(false);
    StatusBar1->showMessage("Loading preferences...");
    // The interval counts from here, not from when the window is shown. The timeout needs a
    // running event loop to arrive.
    Timer1->start();
    setEnabled(true);
}

void frmSplash::ShowStatus(const QString& status)
{
    // The events run here may include the key press or timeout that ends the splash, so
    // splashEnded can be emitted before this call returns.
    QApplication::processEvents();
    StatusBar1->showMessage(status);
}

QString frmSplash::statusText() const { return StatusBar1->currentMessage(); }

bool frmSplash::endsSplash(const QKeyEvent* event) const
{
    // Shift or Ctrl pressed alone gives an empty text and leaves the splash up; a letter ends it.
    return !event->text().isEmpty();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses reach the splash before its controls.
    if (event->type() == QEvent::KeyPress && endsSplash(static_cast<QKeyEvent*>(event))) {
        CloseSplash();
        // Swallows the key, so the field does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the keys sent to the splash itself, not to a field, and applies the same test.
void frmSplash::keyPressEvent(QKeyEvent* event)
{
    if (endsSplash(event))
        CloseSplash();
    else
        QWidget::keyPressEvent(event);
}

void frmSplash::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager: still hand over to the main window.
    CloseSplash();
    // CloseSplash has already hidden the window; accepting lets the close go through, even if the
    // splash had ended before.
    event->accept();
}

void frmSplash::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A fixed single border.
    QPainter painter(this);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's width and height: 100 wide would
    // touch column 100, outside the widget, so 99 is used.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmSplash::CloseSplash()
{
    // The signal must go out once only, though a key, the timer and a close can each arrive after
    // another has ended the splash.
    if (ended_)
        return;
    ended_ = true;
    // A key or a close can come before the timeout, which then has nothing left to do.
    Timer1->stop();
    StatusBar1->showMessage("Starting Formquill");
    unsetCursor();
    hide();
    emit splashEnded();
}

} // namespace fq
