/*
 * Follows the splash window from construction to its splashEnded signal, which either a character
 * key or the expiry of Timer1 sets off. Each test builds its own frmSplash, and those that count
 * endings attach a QSignalSpy before show(), so that no emission is missed.
 */
#include "app/forms/frmSplash.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using fq::frmSplash;

class frmSplashTest : public QObject {
    Q_OBJECT
private slots:
    void loadingShowsVersionAndFirstStatus()
    {
        frmSplash splash;
        QCOMPARE(splash.Label1->text(), QString("Version 1.1.2"));
        QCOMPARE(splash.Label2->text(), QString("A Veldant Product"));
        QCOMPARE(splash.statusText(), QString("Loading preferences..."));
        QCOMPARE(splash.Timer1->interval(), 5000);
        QVERIFY(splash.Timer1->isActive());
        QVERIFY(splash.isEnabled());
        // A twip is 1/1440 inch, which makes 15 twips a pixel here: 6465 / 15 = 431 and 4725 / 15
        // = 315.
        QCOMPARE(splash.size(), QSize(431, 315));  // 6465 x 4725 twips at 96 dpi
    }

    void aCharacterKeyEndsTheSplashAtOnceAndTheTimerNeverFires()
    {
        frmSplash splash;
        // At 100 ms, the 250 ms wait below gives a timer left running ample time to fire.
        splash.Timer1->setInterval(100);
        QSignalSpy ended(&splash, &frmSplash::splashEnded);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QTest::keyClick(&splash, Qt::Key_A);
        QCOMPARE(ended.count(), 1);
        QVERIFY(!splash.isVisible());
        QCOMPARE(splash.statusText(), QString("Starting Formquill"));
        QVERIFY(!splash.Timer1->isActive());
        QTest::qWait(250);
        QCOMPARE(ended.count(), 1);
    }

    void aKeyReachesTheSplashBeforeItsControls()
    {
        frmSplash splash;
        QSignalSpy ended(&splash, &frmSplash::splashEnded);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // The key is sent to a child field, and the unchanged text shows that the character was
        // not also typed into it.
        QTest::keyClick(splash.txtfield[1], Qt::Key_X);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(splash.txtfield[1]->text(), QString("formquill@users.noreply.github.com"));
    }

    void aKeyWithoutACharacterLeavesTheSplash()
    {
        frmSplash splash;
        QSignalSpy ended(&splash, &frmSplash::splashEnded);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // Neither key produces a character, so the splash has to stay up.
        QTest::keyClick(&splash, Qt::Key_Shift);
        QTest::keyClick(&splash, Qt::Key_F5);
        QCOMPARE(ended.count(), 0);
        QVERIFY(splash.isVisible());
    }

    void theTimerEndsTheSplashOnce()
    {
        frmSplash splash;
        splash.Timer1->setInterval(50);
        QSignalSpy ended(&splash, &frmSplash::splashEnded);
        splash.show();
        QVERIFY(ended.wait(2000));
        QCOMPARE(splash.statusText(), QString("Starting Formquill"));
        QVERIFY(!splash.isVisible());
        // Three periods of 50 ms, in which a repeating timer would signal again.
        QTest::qWait(150);
        QCOMPARE(ended.count(), 1);
    }

    void showStatusShowsTheText()
    {
        frmSplash splash;
        splash.ShowStatus("Opening");
        QCOMPARE(splash.statusText(), QString("Opening"));
    }
};

QTEST_MAIN(frmSplashTest)
#include "frmSplash_test.moc"
