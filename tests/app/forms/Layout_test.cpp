/*
 * Checks that the texts of labels and buttons fit their controls at the normal font size and at
 * one and a half times that size. windows() maps a name to a function that builds one window,
 * shows it and returns the texts clippedTexts() found too long, so an empty list means success.
 * The font has to be set before that function is called, as the window takes it up while it is
 * built and laid out.
 */
#include "app/GridFixture.h"

#include "app/forms/FrmSQL.h"
#include "app/forms/FrmStoredProcedure.h"
#include "app/forms/frmAbout.h"
#include "app/forms/frmSplash.h"
#include "app/prompt/DataLinkDialog.h"
#include "app/prompt/QtPrompter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <functional>

using namespace fq;
using fqtest::PeopleGrid;

namespace {

// The text as shown: "&" marks the shortcut key, "&&" is an "&".
QString shownText(QString text)
{
    // The doubled "&&" is parked as a control character first, or removing the single "&" would
    // take it too: "Cut && &Paste" becomes "Cut & Paste".
    text.replace("&&", QChar(1));
    text.remove('&');
    text.replace(QChar(1), '&');
    return text;
}

// Where a button's text goes: inside a push button's frame, beside a check
// box's or radio button's indicator.
int textRoom(QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    // The style is asked for a push button's contents unless the type says otherwise. An
    // auto-default button is marked as such, because a style may keep extra space around it and
    // leave less for the text. A button of another kind gives its plain contents width.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (auto* push = qobject_cast<QPushButton*>(button); push && push->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    else if (!push)
        return button->contentsRect().width();
    return button->style()->subElementRect(contents, &option, button).width();
}

// Every label's and button's text that its control, as laid out, cuts off.
QStringList clippedTexts(QWidget* window)
{
    QStringList clipped;
    // Finds nested controls too, not just direct children of the window.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // Asks whether the control would show once the window does, so parts hidden on purpose are
        // left out.
        if (!control->isVisibleTo(window))
            continue;
        QString text;
        int room = 0;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
            // The margin of a label lies on both sides, so it is taken off twice.
            room = label->contentsRect().width() - 2 * label->margin();
            if (label->wordWrap()) {
                // A wrapped label needs the height of its lines instead.
                if (!text.isEmpty() && label->heightForWidth(label->width()) > label->height())
                    clipped << QString("%1 \"%2\": %3 lines' height > %4")
                                   .arg(control->objectName(), text)
                                   .arg(label->heightForWidth(label->width()))
                                   .arg(label->height());
                continue;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
            room = textRoom(button);
        } else {
            continue;
        }
        const QString shown = shownText(text);
        // Measured in the control's own font, which may differ from that of the window.
        const int needed = control->fontMetrics().horizontalAdvance(shown);
        // An exact fit passes. A text of 62 pixels in a room of 60 is reported as "62 > 60", after
        // the control's name and the text.
        if (!shown.isEmpty() && needed > room)
            clipped << QString("%1 \"%2\": %3 > %4").arg(control->objectName(), shown).arg(needed).arg(room);
    }
    return clipped;
}

// The windows, each built and shown as the program shows it.
using Check = std::function<QStringList()>;

// Changes to the window, such as choosing an option, must be made before this call, since it
// measures right after showing.
QStringList check(QWidget& window)
{
    window.show();
    return clippedTexts(&window);
}

// Holds functions rather than windows, so a window is made when its test runs, with the font of
// that moment, and is gone when the function returns.
const QMap<QString, Check>& windows()
{
    static const QMap<QString, Check> all = {
        {"splash", [] {
             frmSplash splash;
             return check(splash);
         }},
        {"main window", [] {
             fqtest::ScriptedServices s;
             MDIForm1 main(s.services);
             main.setOpenOdbcOnFirstActivation(false);
             return check(main);
         }},
        {"grid window", [] {
             PeopleGrid f;
             // The grid window lives inside the main window, so that one is sized and shown first.
             // The grid alone is measured.
             f.main.resize(1024, 768);
             f.main.show();
             f.grid->applyDesignSize();
             return clippedTexts(f.grid);
         }},
        {"data link dialog, SQLite file", [] {
             fqtest::ScriptedServices s;
             DataLinkDialog dialog(s.prompter);
             return check(dialog);
         }},
        {"data link dialog, ODBC", [] {
             fqtest::ScriptedServices s;
             DataLinkDialog dialog(s.prompter);
             dialog.optOdbc->setChecked(true);
             return check(dialog);
         }},
        {"table picker", [] {
             PeopleGrid f;
             FrmTable picker(f.s.services, &f.main, &f.main);
             picker.ConnectionString = f.connectionString();
             picker.FormGrid = f.grid;
             picker.showModeless();
             return clippedTexts(&picker);
         }},
        {"table picker, no tables", [] {
             QTemporaryDir dir;
             const QString path = dir.filePath("views.db");
             fqtest::makeDatabase(path, "create view v as select 1 as one;");
             fqtest::ScriptedServices s;
             MDIForm1 main(s.services);
             main.setOpenOdbcOnFirstActivation(false);
             FrmTable picker(s.services, &main, &main);
             picker.ConnectionString = "Provider=SQLite;Data Source=" + path;
             picker.showModeless();
             // The picker shows itself only after the listing, so this waits for it. QVERIFY
             // cannot be used in a function that returns a value, so a failure is returned as if
             // it were a clipped text, and the test reports it.
             if (!QTest::qWaitFor([&] { return picker.isVisible(); }, 10000))
                 return QStringList{"the picker did not show"};
             if (!picker.lblNoTables->isVisible())
                 return QStringList{"the picker did not say it has no tables"};
             return clippedTexts(&picker);
         }},
        {"single statement, log shown", [] {
             PeopleGrid f;
             FrmSQL window(f.s.services, f.grid);
             // Clicked before showing, so the log part is among the controls measured.
             window.CmdLog->click();
             return check(window);
         }},
        {"stored procedures", [] {
             PeopleGrid f;
             FrmStoredProcedure window(f.s.services, f.grid);
             return check(window);
         }},
        {"about box", [] {
             fqtest::ScriptedServices s;
             frmAbout about(s.services);
             return check(about);
         }},
        {"input box", [] {
             QStringList clipped;
             // input() does not return until its box is closed, so the measuring is set up
             // beforehand. reject() then closes the box; without it the test would hang.
             fqtest::whenModalShows<QInputDialog>([&clipped](QInputDialog* box) {
                 clipped = clippedTexts(box);
                 box->reject();
             });
             QtPrompter().input("Enter Connection String", "Connection String", "DSN=shop");
             return clipped;
         }},
    };
    return all;
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void everyTextFitsItsControl_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<double>("scale");
        // Crosses the names with the two scales, so a window added to the map is tested at both
        // without a change here.
        for (const QString& window : windows().keys()) {
            for (const double scale : {1.0, 1.5})
                QTest::addRow("%s at %gx the font", qPrintable(window), scale) << window << scale;
        }
    }

    void everyTextFitsItsControl()
    {
        QFETCH(QString, window);
        QFETCH(double, scale);
        const QFont platformFont = QApplication::font();
        QFont font = platformFont;
        font.setPointSizeF(platformFont.pointSizeF() * scale);
        QApplication::setFont(font);
        const QStringList clipped = windows()[window]();
        // Put back before the check, since QVERIFY2 leaves the function on failure. Otherwise the
        // next row would start from the enlarged font, and 1.5 times 1.5 would make it 2.25.
        QApplication::setFont(platformFont);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
    }
};

QTEST_MAIN(LayoutTest)
#include "Layout_test.moc"
