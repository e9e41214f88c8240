// A test that runs the real dbupgrade binary without a display, as on a
// server console over ssh, with the main program files in a Wine prefix of
// its own, and checks that the password never appears in what it writes.
#pragma once

#include "installation.h"
#include "program_run.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dbupgrade::test {

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(wine / "drive_c" / "Orvena II");
        std::ofstream(mainFile()) << "MZ release 19.10.01";
        std::ofstream(stagedFile()) << "MZ release 19.11.04";
    }
    void TearDown() override { dropInstallation(admin); }

    // Every database, `Norma` included.
    Dump everything() {
        Dump all;
        for (const char* db : {"baza", "baza1", "test"})
            for (auto& [key, rows] : dump(admin, db, {}))
                all[std::string(db) + ": " + key] = std::move(rows);
        return all;
    }

    std::filesystem::path mainFile() const {
        return wine / "drive_c" / "Orvena II" / "orvenaII.exe";
    }
    std::filesystem::path stagedFile() const {
        return wine / "drive_c" / "Orvena II" / "orvenaII._";
    }

    Outcome dbupgrade(const std::vector<std::string>& options, Environment environment = {},
                      std::chrono::seconds limit = std::chrono::seconds(120)) {
        std::vector<std::string> arguments = {dbupgradeBinary()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        environment.emplace("DISPLAY", std::nullopt);
        environment.emplace("WAYLAND_DISPLAY", std::nullopt);
        environment.emplace("QT_QPA_PLATFORM", std::nullopt);
        environment.emplace("WINEPREFIX", wine.string());
        Outcome outcome = runProgram(arguments, environment, limit);
        const std::string password = scratchOption("password");
        EXPECT_FALSE(password.empty());
        EXPECT_EQ(outcome.out.find(password), std::string::npos) << "the password was shown";
        EXPECT_EQ(outcome.err.find(password), std::string::npos) << "the password was shown";
        return outcome;
    }

    baza::test::AdminDb admin;
    TempFolder temp{"dbupgrade-site"};
    std::filesystem::path wine = temp / "wine";
};

} // namespace dbupgrade::test
