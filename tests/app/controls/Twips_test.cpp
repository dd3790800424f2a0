/*
 * Checks the conversion between twips and pixels, and the placing of a control by a design given
 * in twips. An inch has 1440 twips, so at 96 dpi a pixel is 15 of them, and the expected numbers
 * follow from that and from the font's size against 9 points. The conversion tests set the
 * application's font through a guard object, since the scale depends on that shared state; the
 * placing tests use the font as it is.
 */
#include "app/controls/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace fq;

namespace {

// Sets the application's font to points for as long as it lives.
class FontOf {
public:
    // The old font is saved in the initializer, before setFont replaces what QApplication::font()
    // returns.
    explicit FontOf(double points) : before_(QApplication::font())
    {
        QFont font = before_;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    ~FontOf() { QApplication::setFont(before_); }
    // A copy would put the old font back when it died, while the first object was still meant to
    // hold the new one.
    FontOf(const FontOf&) = delete;
    FontOf& operator=(const FontOf&) = delete;

private:
    QFont before_;
};

} // namespace

class TwipsTest : public QObject {
    Q_OBJECT
private slots:
    // The offscreen screen is 96 dpi: 15 twips a pixel at the design's font.
    void twipsGrowWithTheFontOnly_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("pixels");
        QTest::newRow("the design's 9 points") << 9.0 << 100;
        // 13.5 / 9 is 1.5, so the 100 pixels of 1500 twips become 150.
        QTest::newRow("half as large again") << 13.5 << 150;
        QTest::newRow("twice as large") << 18.0 << 200;
        // By proportion 6 points would give 67 pixels; the scale stops at 1 instead.
        QTest::newRow("smaller shrinks nothing") << 6.0 << 100;
    }

    void twipsGrowWithTheFontOnly()
    {
        QFETCH(double, points);
        QFETCH(int, pixels);
        // Declared before the window, so the window is made under this font and is gone before the
        // old font returns.
        FontOf font(points);
        QWidget window;
        QCOMPARE(twipsToPixels(1500, &window), pixels);
        // The way back uses the same scale: 150 pixels at 13.5 points are 1500 twips again.
        QCOMPARE(pixelsToTwips(pixels, &window), 1500);
    }

    void aControlIsWidenedOnlyWhereItsTextWouldBeCutOff_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("designWidth");
        QTest::addColumn<bool>("widened");
        QTest::addColumn<Qt::AlignmentFlag>("anchor");
        const auto left = Qt::AlignLeft;
        // 1215 twips are 81 pixels: room for "Results", too little for the longer text of the next
        // row.
        QTest::newRow("label wider than its text") << "label" << "Results" << 1215 << false << left;
        QTest::newRow("label narrower than its text")
            << "label" << "SQL statement: and more" << 1215 << true << left;
        QTest::newRow("small button, short text") << "button" << "..." << 255 << false << left;
        QTest::newRow("button narrower than its text")
            << "button" << "&System Information..." << 1095 << true << left;
        // The right edge belongs at (1500 + 1095) / 15 = 173 pixels, so the extra width has to go
        // to the left.
        QTest::newRow("button aligned on its right, narrower than its text")
            << "button" << "&System Information..." << 1095 << true << Qt::AlignRight;
    }

    void aControlIsWidenedOnlyWhereItsTextWouldBeCutOff()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, designWidth);
        QFETCH(bool, widened);
        QFETCH(Qt::AlignmentFlag, anchor);
        QWidget window;
        QWidget* control = kind == "label" ? static_cast<QWidget*>(new QLabel(text, &window))
                                           : new QPushButton(text, &window);
        // Left 1500, top 240 and height 375 twips come out as 100, 16 and 25 pixels, which the
        // checks below expect.
        placeInTwips(control, "control", 1500, 240, designWidth, 375, anchor);
        QCOMPARE(control->objectName(), QString("control"));
        QCOMPARE(control->y(), 16);
        QCOMPARE(control->height(), 25);
        QCOMPARE(control->width(), widened ? widthForText(control) : designWidth / 15);
        // The edge it is anchored on stays where the design put it.
        if (anchor == Qt::AlignRight)
            QCOMPARE(control->geometry().right() + 1, (1500 + designWidth) / 15);
        else
            QCOMPARE(control->x(), 100);
        // The ampersand marks the shortcut letter and is not drawn, so it is taken out before the
        // text is measured.
        QVERIFY(control->width() >= control->fontMetrics().horizontalAdvance(QString(text).remove('&')));
    }
};

QTEST_MAIN(TwipsTest)
#include "Twips_test.moc"
