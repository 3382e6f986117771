// Runs the tests under a comma-decimal locale, taken from the environment the way a user's
// session gives it to Qt: de_DE is compiled into a private folder (LOCPATH), LC_ALL names it,
// and the application object sets the process locale from there.
#include "TempDir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    TempDir locales;
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (locales.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str()); // warnings give a non-zero status; the tests check the result
    setenv("LOCPATH", locales.path().c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
