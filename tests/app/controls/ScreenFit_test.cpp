// A window kept on the screen: no larger than the screen's available area,
// frame included, and inside it, with its buttons in sight.

#include "app/controls/ScreenFit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace fq;

namespace {

// Asked of the screen at each call, in global coordinates, so the result can be compared directly
// with frameGeometry and mapToGlobal.
QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A child's own geometry is relative to its parent, so its corner is mapped to global coordinates
// first. The whole rectangle must lie in the area: a button cut off at one edge fails.
bool inside(const QWidget* child)
{
    return available().contains(QRect(child->mapToGlobal(QPoint(0, 0)), child->size()));
}

// A window with an OK button at its bottom right, made as the row says.
struct Window {
    // Owns the widgets inside it, so ok is a borrowed pointer that dangles once the window is
    // gone.
    std::unique_ptr<QWidget> window;
    QPushButton* ok = nullptr;
};

// Sizes are taken from the available area, so a window meant to be too large is too large on
// whatever screen the test runs. A kind no branch names ends in the last one, as "window" does.
Window make(const QString& kind)
{
    const QRect area = available();
    Window w;
    if (kind == "window") {
        w.window = std::make_unique<QWidget>(nullptr, Qt::Window);
    } else {
        w.window = std::make_unique<QDialog>();
    }
    auto* layout = new QVBoxLayout(w.window.get());
    auto* text = new QPlainTextEdit(w.window.get());
    // The stretch of 1 gives the text the spare height and keeps the buttons on the bottom edge,
    // the first part to be lost when a window is too tall.
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, w.window.get());
    layout->addWidget(buttons);
    w.ok = buttons->button(QDialogButtonBox::Ok);
    if (kind == "dialog with a large minimum") {
        // The minimum is the child's, and the layout passes it up: with an area 800 high the
        // window cannot be made lower than 1600 until the text gives way.
        text->setMinimumSize(area.width() / 2, area.height() * 2);
    } else if (kind == "fixed size larger than the screen") {
        // Sets minimum and maximum alike, so a plain resize to the screen's size would have no
        // effect.
        w.window->setFixedSize(area.width() + 300, area.height() + 300);
    } else if (kind == "dialog placed off the screen") {
        w.window->resize(300, 200);
        // The size fits here and the place alone is wrong: the top left corner lies 100 pixels
        // beyond the area's last column and row.
        w.window->move(area.right() + 100, area.bottom() + 100);
    } else {
        w.window->resize(area.width() * 2, area.height() * 2);
        w.window->move(-200, -200);
    }
    return w;
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void aWindowIsFittedIntoTheScreenAsItShows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dialog with a large minimum") << "dialog with a large minimum";
        QTest::newRow("fixed size larger than the screen") << "fixed size larger than the screen";
        QTest::newRow("dialog placed off the screen") << "dialog placed off the screen";
        QTest::newRow("window larger than the screen, above its corner") << "window";
    }

    void aWindowIsFittedIntoTheScreenAsItShows()
    {
        QFETCH(QString, kind);
        Window w = make(kind);
        keepOnScreen(w.window.get());
        w.window->show();
        // The frame is known once the window system has shown the window, so the frame is measured
        // after this.
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QTRY_VERIFY2(available().contains(w.window->frameGeometry()), qPrintable(kind));
        QVERIFY(inside(w.ok));
        // Rules out a fit reached by shrinking the window to nothing.
        QVERIFY(w.window->width() > 0 && w.window->height() > 0);
    }

    void aWindowThatGrowsLaterIsFittedAgain()
    {
        Window w = make("dialog placed off the screen");
        w.window->move(0, 0);
        keepOnScreen(w.window.get());
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        // As the statement window does when its log is shown.
        w.window->setFixedHeight(available().height() * 2);
        // The height changed after the window was exposed, so a fit made at showing alone would
        // not pass.
        QTRY_VERIFY(available().contains(w.window->frameGeometry()));
        QVERIFY(inside(w.ok));
    }

    void aWindowThatFitsKeepsItsSizeAndPlace()
    {
        // This kind is taken for its size of 300 by 200; the move below replaces its place.
        Window w = make("dialog placed off the screen");
        w.window->move(available().topLeft() + QPoint(40, 30));
        keepOnScreen(w.window.get());
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        QCoreApplication::processEvents();  // the second look, after showing
        QCOMPARE(w.window->size(), QSize(300, 200));
        // pos() counts the frame, as move() does, so the two can be compared without knowing the
        // frame's width.
        QCOMPARE(w.window->pos(), available().topLeft() + QPoint(40, 30));
    }
};

QTEST_MAIN(ScreenFitTest)
#include "ScreenFit_test.moc"
