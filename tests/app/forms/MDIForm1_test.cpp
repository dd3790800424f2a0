/*
 * Checks the main window as a user meets it: its menus and keys, the first activation, the ways
 * out of the program, the arranging of grid windows, and the about box. Most cases turn off the
 * connection prompt of the first activation, show the window, add grid windows with addGrid() and
 * then trigger a menu action or press a key. Results are read from the workspace's sub windows,
 * from signals and from the record kept by the scripted prompter. A grid window lives inside a
 * QMdiSubWindow, reached as its parentWidget(), and the geometry and activation checks are made on
 * that wrapper.
 */
#include "app/AppTestSupport.h"

#include "app/controls/Adodc.h"
#include "app/controls/DataGrid.h"
#include "app/forms/FrmGrid.h"
#include "app/forms/FrmTable.h"
#include "app/forms/MDIForm1.h"
#include "app/forms/frmAbout.h"

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace fq;
using fqtest::ScriptedServices;

namespace {

// Separators come out as "-", so a comparison also fixes where the groups are divided. The "&" of
// an access key stays in the text.
QStringList captions(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QString("-") : action->text());
    return texts;
}

// A caption as drawn: an access key's "&" shows only as the underline.
QStringList shown(const QStringList& captions)
{
    QStringList texts;
    for (const QString& caption : captions) {
        QString text;
        // With "E&xit" the "&" at index 1 is skipped and the x is taken, giving "Exit". A doubled
        // "&&" gives one "&", because the second is copied without being looked at again. An "&"
        // at the very end has nothing after it and is kept.
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] == '&' && i + 1 < caption.size())
                ++i;
            text += caption[i];
        }
        texts << text;
    }
    return texts;
}

// A grid window shown in the main window's workspace, without a table.
FrmGrid* addGrid(MDIForm1& main)
{
    // Until showInWorkspace() has run there is no sub window around the grid, so callers may use
    // parentWidget() as one only after this. The newest window becomes the active one.
    auto* grid = new FrmGrid(main.services(), &main);
    grid->showInWorkspace();
    return grid;
}

// A key as the user presses it in the main window, where the focus is.
void press(MDIForm1& main, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Sending the key to the focused widget makes it travel the way real input does, from the grid
    // up to the main window's shortcuts. With no focus widget the main window itself receives it.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &main, key, modifiers);
}

} // namespace

// Showing the main window can activate it, and the first activation asks for a connection. Cases
// that show it for another purpose therefore call setOpenOdbcOnFirstActivation(false) before
// show().
class MDIForm1Test : public QObject {
    Q_OBJECT
private slots:
    void menusAreThoseOfTheMainWindow()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        QCOMPARE(main.windowTitle(), QString("Formquill"));
        // Compared with the "&" in place, so the access keys are fixed along with the captions and
        // their order.
        QCOMPARE(captions(main.menuBar()->actions()),
                 QStringList({"&File", "&Windows", "&Tools", "&Help"}));
        QCOMPARE(captions(main.MnuFile->actions()),
                 QStringList({"&Open ODBC", "&Enter Connection String", "&Recent Connections", "-", "E&xit"}));
        // With no grid window open the menu holds just its three fixed commands.
        QCOMPARE(captions(main.MnuWindows->actions()),
                 QStringList({"Tile &Horizontally", "Tile &Vertically", "&Cascade"}));
        QCOMPARE(captions(main.MnuTools->actions()),
                 QStringList({"&Compact Database", "-", "&Built-in Templates", "&Template Folder..."}));
        QCOMPARE(captions(main.MnuHelp->actions()),
                 QStringList({"&Online Support", "&Formquill Homepage", "-", "&About Formquill"}));
    }

    void aGridWindowsMenusReplaceTheMainWindowsWhileItIsActive()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        FrmGrid* grid = addGrid(main);
        // Tools is gone, and Edit and Format have come in. The comparison goes through shown()
        // because these captions are checked as drawn, without regard to where the "&" stands.
        QCOMPARE(shown(captions(main.menuBar()->actions())),
                 QStringList({"File", "Edit", "Format", "Windows", "Help"}));
        // The parent is the sub window; closing it takes the grid along, and the main window's own
        // menus must come back.
        grid->parentWidget()->close();
        QTRY_COMPARE(captions(main.menuBar()->actions()),
                     QStringList({"&File", "&Windows", "&Tools", "&Help"}));
    }

    // F10 reaches the menus from the keyboard, as their access keys do.
    void f10OpensAGridWindowsFirstMenu()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        FrmGrid* grid = addGrid(main);
        // With the focus inside the grid, the key has to get past the grid's own key handling to
        // reach the menu bar.
        grid->DataGrid1->setFocus();
        press(main, Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), grid->MnuFile);
        // The menu bar belongs to the main window while the open menu belongs to the grid window,
        // so both sides are checked.
        QCOMPARE(main.menuBar()->activeAction(), grid->MnuFile->menuAction());
        QCOMPARE(shown(captions(main.menuBar()->actions())),
                 QStringList({"File", "Edit", "Format", "Windows", "Help"}));
        // An open popup takes keyboard and mouse input, so it is closed before the next case
        // begins.
        grid->MnuFile->close();
    }

    // Each of a grid window's menus opens on Alt and the letter its caption
    // underlines, one letter a menu.
    void altAndAnAccessKeyOpensAGridWindowsMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        // F is taken by File, so Format opens on O. Were a letter used twice, Alt and that letter
        // could not settle on one menu.
        QTest::newRow("Alt+F") << int(Qt::Key_F) << "MnuFile";
        QTest::newRow("Alt+E") << int(Qt::Key_E) << "MnuEdit";
        QTest::newRow("Alt+O") << int(Qt::Key_O) << "MnuFormat";
        QTest::newRow("Alt+W") << int(Qt::Key_W) << "MnuWindows";
        QTest::newRow("Alt+H") << int(Qt::Key_H) << "MnuHelp";
    }

    void altAndAnAccessKeyOpensAGridWindowsMenu()
    {
        QFETCH(int, key);
        QFETCH(QString, menu);
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        FrmGrid* grid = addGrid(main);
        grid->DataGrid1->setFocus();
        press(main, Qt::Key(key), Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        // The main window has File, Windows and Help menus of its own, so the name is not enough:
        // the parent check shows that the menu is the grid window's.
        QCOMPARE(QApplication::activePopupWidget()->objectName(), menu);
        QCOMPARE(QApplication::activePopupWidget()->parent(), grid);
        QApplication::activePopupWidget()->close();
    }

    void ctrlTabGoesToTheNextGridWindowAndCtrlF4ClosesTheActiveOne()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(900, 700);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        FrmGrid* first = addGrid(main);
        FrmGrid* second = addGrid(main);
        QCOMPARE(main.workspace()->activeSubWindow(), second->parentWidget());
        // With two windows the step after the last one wraps round to the first, and another press
        // returns to the second.
        press(main, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(main.workspace()->activeSubWindow(), first->parentWidget());
        press(main, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(main.workspace()->activeSubWindow(), second->parentWidget());
        // A QPointer turns null when its widget is deleted, so the wait below covers the deletion
        // and not just the hiding.
        const QPointer<QWidget> closing(second->parentWidget());
        press(main, Qt::Key_F4, Qt::ControlModifier);
        QTRY_VERIFY(!closing);
        QCOMPARE(main.gridWindows(), QList<FrmGrid*>{first});
        QCOMPARE(main.workspace()->activeSubWindow(), first->parentWidget());
    }

    // Qt gives a window's own Close (Ctrl+W, or Ctrl+F4 and Ctrl+W) the
    // keys of the desktop's scheme; on the X11, GNOME and KDE schemes Ctrl+F4
    // is not among them. Ctrl+F4 closes the active grid window on every
    // desktop, and the desktop's own key still does.
    void ctrlF4ClosesTheActiveGridWindowOnEveryDesktop_data()
    {
        QTest::addColumn<bool>("closeIsCtrlWAlone");
        QTest::newRow("the platform's own Close keys") << false;
        QTest::newRow("a desktop whose Close is Ctrl+W alone") << true;
    }

    void ctrlF4ClosesTheActiveGridWindowOnEveryDesktop()
    {
        QFETCH(bool, closeIsCtrlWAlone);
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(900, 700);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QList<FrmGrid*> grids;
        for (int i = 0; i < 3; ++i) {
            grids << addGrid(main);
            // In the second row each new sub window's Close action is cut down to Ctrl+W, which
            // imitates such a desktop on whatever platform runs the case.
            if (!closeIsCtrlWAlone)
                continue;
            auto* sub = qobject_cast<QMdiSubWindow*>(grids.last()->parentWidget());
            // The action is found by its key and not by its caption, which may be translated.
            // Where no action has Ctrl+W, nothing is changed.
            for (QAction* action : sub->systemMenu()->actions()) {
                if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                    action->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W)});
            }
        }
        const QPointer<QWidget> third(grids[2]->parentWidget());
        press(main, Qt::Key_F4, Qt::ControlModifier);
        QTRY_VERIFY(!third);
        // Three windows must become exactly two. If both the desktop's Close key and the program's
        // own handling answered the same press, two windows would go.
        QCOMPARE(main.gridWindows().size(), 2);
        // Which window becomes active after a close is not assumed; the case takes whichever it is
        // and expects Ctrl+W to close that one.
        const QPointer<QWidget> active(main.workspace()->activeSubWindow());
        QVERIFY(active);
        press(main, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!active);
        QCOMPARE(main.gridWindows().size(), 1);
    }

    void firstActivationRunsOpenOdbcOnce()
    {
        ScriptedServices s;
        s.prompter.answerDataLink({});  // cancelled: an empty main window stays
        MDIForm1 main(s.services);
        main.show();
        main.activateWindow();
        // The prompt runs from the activation event, which arrives some time after show(), hence
        // the wait.
        QTRY_VERIFY(main.activatedOnce());
        QCOMPARE(s.prompter.asked().size(), std::size_t(1));
        QCOMPARE(s.prompter.asked()[0].kind, ScriptedPrompter::Kind::DataLink);
        QVERIFY(main.gridWindows().isEmpty());
        // Later activations do nothing.
        main.hide();
        main.show();
        main.activateWindow();
        // That nothing happens cannot be waited for as a condition, so a short fixed time is given
        // for a second prompt to appear.
        QTest::qWait(50);
        QCOMPARE(s.prompter.asked().size(), std::size_t(1));
        QVERIFY(s.prompter.unexpected().isEmpty());
    }

    // formquill FILE: the first activation lists the file's tables instead
    // of asking for a connection.
    void startedOnADatabaseFileItsTablePickerComesFirst()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.openOnFirstActivation(fqtest::demoConnectionString());
        main.show();
        main.activateWindow();
        QTRY_VERIFY(main.activatedOnce());
        FrmTable* picker = nullptr;
        QTRY_VERIFY((picker = main.findChild<FrmTable*>()) && picker->isVisible());
        // The picker must already hold its tables when it becomes visible.
        QVERIFY(picker->ListTable->count() > 0);
        // No answer was queued and no prompt may have come: the given connection string takes the
        // place of the question.
        QVERIFY(s.prompter.asked().empty());
        picker->cmdCancel->click();
    }

    void startedOnAFileThatIsNoDatabaseSaysSoOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.db");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("these are notes, not a database\n");
        // Closing writes out the buffered text, so the program finds the content and not an empty
        // file, which SQLite would accept as a new database.
        file.close();
        ScriptedServices s;
        s.prompter.answerMessage(MessageAnswer::Ok);
        MDIForm1 main(s.services);
        main.openOnFirstActivation("Provider=SQLite;Data Source=" + path);
        main.show();
        main.activateWindow();
        QTRY_VERIFY(main.activatedOnce());
        QTRY_COMPARE(s.prompter.messages().size(), qsizetype(1));
        // The words come from SQLite's own error. On failure the message actually shown is
        // printed.
        QVERIFY2(s.prompter.messages()[0].contains("not a database"), qPrintable(s.prompter.messages()[0]));
        // Leaves time for a second message, which the count below would then reveal.
        QTest::qWait(50);
        QCOMPARE(s.prompter.asked().size(), std::size_t(1));
        const FrmTable* picker = main.findChild<FrmTable*>();
        // The picker object may still exist at this point; what counts is that the user does not
        // see one.
        QVERIFY(!picker || !picker->isVisible());
        QVERIFY(main.gridWindows().isEmpty());
        QVERIFY(s.prompter.unexpected().isEmpty());
    }

    void turnedOffTheFirstActivationAsksNothing()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        main.activateWindow();
        QTest::qWait(50);
        QVERIFY(s.prompter.asked().empty());
    }

    void exitAnsweredNoOrCancelKeepsEveryWindowOpen_data()
    {
        // The answers travel as int columns and are cast back to MessageAnswer in the case.
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(MessageAnswer::No);
        QTest::newRow("Cancel") << int(MessageAnswer::Cancel);
    }

    void exitAnsweredNoOrCancelKeepsEveryWindowOpen()
    {
        QFETCH(int, answer);
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        FrmGrid* grid = addGrid(main);
        // The spy has to exist before the action is triggered, as it records only signals sent
        // after its creation.
        QSignalSpy ended(&main, &MDIForm1::programEnded);
        s.prompter.answerMessage(MessageAnswer(answer));
        main.MnuExit->trigger();
        // Checked without waiting: the question is asked and answered inside trigger().
        QCOMPARE(s.prompter.messages(), QStringList({"Are you sure to exit program?"}));
        const auto& question = s.prompter.asked().back();
        QCOMPARE(question.title, QString("Formquill"));
        QCOMPARE(question.icon, MessageIcon::Question);
        QCOMPARE(question.buttons, MessageButtons::YesNoCancel);
        QVERIFY(main.isVisible());
        QVERIFY(grid->isVisible());
        QCOMPARE(ended.count(), 0);
    }

    void everyWayOutAsksTheSameQuestion()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        FrmGrid* grid = addGrid(main);
        // Answers are taken in the order they are queued: No goes to the menu command, Cancel to
        // the close box. The first must keep the window open, or the second way out could not be
        // tried.
        s.prompter.answerMessage(MessageAnswer::No);
        s.prompter.answerMessage(MessageAnswer::Cancel);
        grid->MnuExit->trigger();  // the grid window's File, Exit
        main.close();              // the close box
        QCOMPARE(s.prompter.messages(),
                 QStringList({"Are you sure to exit program?", "Are you sure to exit program?"}));
        QVERIFY(main.isVisible());
    }

    void exitAnsweredYesClosesEverythingWithoutFurtherQuestions()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        // QPointers show when the grid windows are really deleted, which happens after trigger()
        // has returned.
        QPointer<FrmGrid> first = addGrid(main);
        QPointer<FrmGrid> second = addGrid(main);
        QSignalSpy ended(&main, &MDIForm1::programEnded);
        s.prompter.answerMessage(MessageAnswer::Yes);
        main.MnuExit->trigger();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!main.isVisible());
        QTRY_VERIFY(!first && !second);
        // The two grid windows close without questions of their own, so the one about leaving the
        // program is the only prompt.
        QCOMPARE(s.prompter.asked().size(), std::size_t(1));
    }

    void theEndOfTheSessionAsksOnce_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("Yes") << int(MessageAnswer::Yes) << true;
        QTest::newRow("No") << int(MessageAnswer::No) << false;
    }

    void theEndOfTheSessionAsksOnce()
    {
        QFETCH(int, answer);
        QFETCH(bool, ends);
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        QSignalSpy ended(&main, &MDIForm1::programEnded);
        s.prompter.answerMessage(MessageAnswer(answer));
        // The return value tells the caller whether the program may end: true for Yes, false for
        // No.
        QCOMPARE(main.confirmAndEnd(), ends);
        QCOMPARE(s.prompter.messages(), QStringList{"Are you sure to exit program?"});
        // The signal has to agree with the return value: sent once when the program ends and not
        // at all when it stays.
        QCOMPARE(ended.count(), ends ? 1 : 0);
        QCOMPARE(main.isVisible(), !ends);
    }

    void tileVerticallyPutsTheWindowsSideBySide()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(900, 700);
        main.show();
        addGrid(main);
        addGrid(main);
        main.MnuTileVertically->trigger();
        // Creation order keeps subs[0] the window added first, whatever has been activated since.
        const auto subs = main.workspace()->subWindowList(QMdiArea::CreationOrder);
        const int height = main.workspace()->viewport()->height();
        QCOMPARE(subs[0]->geometry().height(), height);
        QCOMPARE(subs[1]->geometry().height(), height);
        QCOMPARE(subs[0]->geometry().left(), 0);
        // QRect::right() is left plus width minus 1. A window 450 wide at 0 ends at 449, so its
        // neighbour must start at 450 for there to be neither a gap nor an overlap.
        QCOMPARE(subs[1]->geometry().left(), subs[0]->geometry().right() + 1);
    }

    void cascadedWindowsKeepAUsableSize()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(900, 700);
        main.show();
        for (int i = 0; i < 3; ++i)
            addGrid(main);
        main.MnuCascade->trigger();
        const auto subs = main.workspace()->subWindowList(QMdiArea::CreationOrder);
        const QRect area = main.workspace()->viewport()->rect();
        for (int i = 0; i < 3; ++i) {
            // Cascading must not shrink the windows: each keeps at least half the workspace in
            // both directions and still lies wholly inside it.
            QVERIFY2(subs[i]->height() >= area.height() / 2, qPrintable(QString::number(subs[i]->height())));
            QVERIFY(subs[i]->width() >= area.width() / 2);
            QVERIFY(area.contains(subs[i]->geometry()));
        }
        // Each window is set lower than the one before; the first step is also checked to the
        // right.
        QVERIFY(subs[1]->y() > subs[0]->y() && subs[1]->x() > subs[0]->x());
        QVERIFY(subs[2]->y() > subs[1]->y());
        // Arranging must not change the activation, so the window added last is still the active
        // one.
        QCOMPARE(main.workspace()->activeSubWindow(), subs[2]);
    }

    void newWindowsOpenInsideTheWorkspace()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        // A small main window and five grids leave little room, so positions that kept moving down
        // and right would soon leave the workspace.
        main.resize(700, 560);
        main.show();
        for (int i = 0; i < 5; ++i)
            addGrid(main);
        const QRect area = main.workspace()->viewport()->rect();
        // A failure prints position and size as x,y widthxheight.
        for (QMdiSubWindow* sub : main.workspace()->subWindowList(QMdiArea::CreationOrder))
            QVERIFY2(area.contains(sub->geometry()), qPrintable(QString("%1,%2 %3x%4").arg(sub->x()).arg(sub->y())
                                                                    .arg(sub->width()).arg(sub->height())));
    }

    void windowsOpenedBesideAMaximisedOneAreInsideTheWorkspaceWhenRestored()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(700, 560);
        main.show();
        FrmGrid* first = addGrid(main);
        qobject_cast<QMdiSubWindow*>(first->parentWidget())->showMaximized();
        for (int i = 0; i < 4; ++i)
            addGrid(main);
        const QRect area = main.workspace()->viewport()->rect();
        for (QMdiSubWindow* sub : main.workspace()->subWindowList(QMdiArea::CreationOrder)) {
            // The geometry of a maximised window says nothing about where it will return to, so
            // each one is restored before it is measured.
            sub->showNormal();
            QVERIFY2(area.contains(sub->geometry()), qPrintable(QString("%1,%2 %3x%4").arg(sub->x()).arg(sub->y())
                                                                    .arg(sub->width()).arg(sub->height())));
        }
    }

    void bothWindowsMenusListTheGridWindowsAndSwitchBetweenThem()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(900, 700);
        main.show();
        FrmGrid* first = addGrid(main);
        first->setWindowTitle("select * from [customers]");
        FrmGrid* second = addGrid(main);
        second->setWindowTitle("select * from [orders]");
        // The same steps run on the main window's menu and on a grid window's own menu, since both
        // must offer the same list.
        for (QMenu* menu : {main.MnuWindows, second->MnuWindows}) {
            // The window entries are filled in when the menu is about to show. Sending the signal
            // by hand does that without opening a popup.
            emit menu->aboutToShow();
            QStringList listed;
            QAction* firstEntry = nullptr;
            for (QAction* action : menu->actions()) {
                // The window entries are the checkable ones; fixed commands such as Cascade are
                // passed over.
                if (!action->isCheckable())
                    continue;
                listed << action->text() + (action->isChecked() ? " (checked)" : "");
                if (!firstEntry)
                    firstEntry = action;
            }
            // The number before the title carries the access key, and the check mark sits on the
            // active window.
            QCOMPARE(listed, QStringList({"&1 select * from [customers]", "&2 select * from [orders] (checked)"}));
            firstEntry->trigger();
            QCOMPARE(main.workspace()->activeSubWindow(), first->parentWidget());
            // Makes the second window active again, so the next menu in the loop starts from the
            // same state and expects the same check mark.
            main.workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
            // Shown again, the menu lists each window once.
            emit menu->aboutToShow();
            // Entries left over from the first time would push this count above 2.
            int entries = 0;
            for (QAction* action : menu->actions())
                entries += action->isCheckable() ? 1 : 0;
            QCOMPARE(entries, 2);
        }
    }

    void aMinimisedWindowShowsItsTableFirstAndTheWindowsMenuRestoresIt()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(900, 700);
        main.show();
        FrmGrid* first = addGrid(main);
        first->setWindowTitle("select * from [customers]");
        FrmGrid* second = addGrid(main);
        second->setWindowTitle("select * from [orders]");
        auto* sub = qobject_cast<QMdiSubWindow*>(first->parentWidget());
        sub->showMinimized();
        // The table name moves to the front, where the narrow title bar of a minimised window
        // still shows it. The full statement follows.
        QTRY_COMPARE(sub->windowTitle(), QString("customers - select * from [customers]"));

        emit main.MnuWindows->aboutToShow();
        QAction* entry = nullptr;
        // Picks the first checkable entry, which belongs to the window added first, the minimised
        // one.
        for (QAction* action : main.MnuWindows->actions()) {
            if (action->isCheckable() && !entry)
                entry = action;
        }
        QVERIFY(entry);
        entry->trigger();
        // Choosing the entry has to do three things at once: restore the window, activate it and
        // give back its plain title.
        QVERIFY(!sub->isMinimized());
        QCOMPARE(main.workspace()->activeSubWindow(), sub);
        QCOMPARE(sub->windowTitle(), QString("select * from [customers]"));
    }

    void tileHorizontallyStacksTheWindowsFullWidth()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(900, 700);
        main.show();
        addGrid(main);
        addGrid(main);
        main.MnuTileHorizontally->trigger();
        const auto subs = main.workspace()->subWindowList(QMdiArea::CreationOrder);
        const int width = main.workspace()->viewport()->width();
        QCOMPARE(subs[0]->geometry().width(), width);
        QCOMPARE(subs[1]->geometry().width(), width);
        QCOMPARE(subs[0]->geometry().top(), 0);
        // QRect::bottom() is top plus height minus 1, so the lower window starts exactly one pixel
        // further down, without a gap.
        QCOMPARE(subs[1]->geometry().top(), subs[0]->geometry().bottom() + 1);
    }

    void arrangeIconsLinesUpMinimisedWindowsAlongTheBottom()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.resize(900, 700);
        main.show();
        addGrid(main);
        addGrid(main);
        const auto subs = main.workspace()->subWindowList(QMdiArea::CreationOrder);
        subs[0]->showMinimized();
        subs[1]->showMinimized();
        // Called directly with the constant, as the Windows menu has no command for arranging
        // icons.
        main.Arrange(MDIForm1::vbArrangeIcons);
        const int bottom = main.workspace()->viewport()->height();
        QCOMPARE(subs[0]->geometry().bottom() + 1, bottom);
        QCOMPARE(subs[1]->geometry().bottom() + 1, bottom);
        QCOMPARE(subs[0]->geometry().left(), 0);
        // The first starts at 0, so the second must start at the first one's width for the two to
        // stand side by side.
        QCOMPARE(subs[1]->geometry().left(), subs[0]->geometry().width());
    }

    void aboutBoxShowsTitleAndVersion()
    {
        ScriptedServices s;
        frmAbout about(s.services);
        QCOMPARE(about.windowTitle(), QString("About Formquill"));
        QCOMPARE(about.lblTitle->text(), QString("Formquill"));
        QCOMPARE(about.lblVersion->text(), QString("Version 1.1.2"));
        QCOMPARE(about.cmdSysInfo->text(), QString("&System Info..."));
        // As the default button it also answers Enter pressed elsewhere in the box.
        QVERIFY(about.cmdOK->isDefault());
    }

    void escapeClosesTheAboutBoxLikeOk()
    {
        ScriptedServices s;
        MDIForm1 main(s.services);
        main.setOpenOdbcOnFirstActivation(false);
        main.show();
        bool closed = false;
        // Registered before the action is triggered, because trigger() does not return while the
        // modal box is open. The callback runs inside that call and records whether Escape hid the
        // box.
        fqtest::whenModalShows<frmAbout>([&](frmAbout* about) {
            QTest::keyClick(about, Qt::Key_Escape);
            closed = !about->isVisible();
        });
        main.MnuAbout->trigger();  // returns once the modal box is closed
        QVERIFY(closed);
    }

    void systemInformationUnavailableShowsOnlyTheMessage()
    {
        ScriptedServices s;
        s.prompter.answerMessage(MessageAnswer::Ok);
        frmAbout about(s.services);
        about.cmdSysInfo->click();
        // No programs were put on the scripted path, so nothing can be started and the message is
        // all that happens.
        QVERIFY(s.starter.started.isEmpty());
        QCOMPARE(s.prompter.messages(), QStringList({"System Information Is Unavailable At This Time"}));
        QCOMPARE(s.prompter.asked()[0].icon, MessageIcon::None);
        QCOMPARE(s.prompter.asked()[0].title, QString("Formquill"));
    }

    void systemInformationStartsTheFirstProgramFound()
    {
        ScriptedServices s;
        // The list names gnome-system-monitor first, yet kinfocenter is the one started: the order
        // of preference is that of StartSysInfo, not that of the path.
        s.starter.programsOnPath = {"gnome-system-monitor", "kinfocenter"};
        StartSysInfo(s.services);
        QCOMPARE(s.starter.started, QStringList({"/usr/bin/kinfocenter"}));
        QVERIFY(s.prompter.asked().empty());
    }

    void systemInformationThatFailsToStartShowsTheMessage()
    {
        ScriptedServices s;
        s.starter.programsOnPath = {"hardinfo"};
        // Here a program is found but fails to start, and the user gets the same message as when
        // none is found.
        s.starter.startsSucceed = false;
        s.prompter.answerMessage(MessageAnswer::Ok);
        StartSysInfo(s.services);
        QCOMPARE(s.prompter.messages(), QStringList({"System Information Is Unavailable At This Time"}));
    }
};

// Defines main() for this file, as the picker's cases do for theirs, so the two have to be built
// as separate programs.
QTEST_MAIN(MDIForm1Test)
#include "MDIForm1_test.moc"
