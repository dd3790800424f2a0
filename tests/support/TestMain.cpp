#include <QLocale>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <clocale>

// Every core test runs in the C locale with UTF-8 text, wherever it is
// started: numbers, dates and the regional separators would otherwise follow
// the caller's locale. The environment is set too, because RegionalSettings
// and QLocale::system() read it, and so does the program a command line test
// starts. A test about locales injects its own (RegionalSettings, QLocale).
int main(int argc, char** argv)
{
    qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "C.UTF-8");
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
