#pragma once
// A test fixture that runs its tests under a locale whose decimal point is
// ',', so that texts meant to be stored can be shown not to follow the
// process locale. The locale is taken from the system or made with localedef;
// without either the tests are skipped.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) return;
        dir_ = std::filesystem::temp_directory_path() / ("tz_locale_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::ofstream((dir_ / "comma.def").string())
            << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
               "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
               "grouping 3;3\nEND LC_NUMERIC\n";
        std::string cmd = "localedef -c -i '" + (dir_ / "comma.def").string() + "' -f ANSI_X3.4-1968 '" +
                          (dir_ / "comma").string() + "' >/dev/null 2>&1";
        (void)std::system(cmd.c_str());
        setenv("LOCPATH", dir_.c_str(), 1);
        if (!std::setlocale(LC_NUMERIC, "comma")) GTEST_SKIP() << "no locale with a decimal comma";
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, "C");
        if (!dir_.empty()) {
            unsetenv("LOCPATH");
            std::filesystem::remove_all(dir_);
        }
    }
    std::filesystem::path dir_;
};
