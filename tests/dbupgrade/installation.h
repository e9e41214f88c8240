// A sample installation on the scratch server for the upgrade tests: `baza`,
// optionally `baza1`, and `test` with its version table.
#pragma once

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/sql_text.h>
#include <catalogue.h>
#include <catalogue_objects.h>
#include <test_db.h>
#include <upgrade_steps.h>

#include <optional>
#include <string>
#include <vector>

namespace dbupgrade::test {

enum class Baza1 {
    None,
    // As the previous release left it, like `baza`.
    PreRelease,
    // Cut off inside two steps by an earlier run: `alterupravitel` and
    // `cmdOperacii` ran, `alterol` and the rest of the new tables did not.
    CutOff,
};

inline void loadInstallation(baza::test::AdminDb& admin, Baza1 baza1 = Baza1::CutOff) {
    admin.loadPreRelease("baza");
    if (baza1 == Baza1::None) {
        admin.dropDatabase("baza1");
    } else {
        admin.loadPreRelease("baza1");
        if (baza1 == Baza1::CutOff) {
            admin.exec("USE baza1");
            for (const char* name : {"alterupravitel", "cmdOperacii"})
                admin.exec(baza::joinLines(entry(name).lines));
        }
    }
    admin.loadVersionTable();
    // The setup session must not count as the application still open on the
    // installation's databases.
    admin.exec("USE mysql");
}

inline void dropInstallation(baza::test::AdminDb& admin) {
    admin.dropDatabase("baza");
    admin.dropDatabase("baza1");
    admin.dropDatabase("test");
}

// Runs the sequence as the continue button does, with the given settings; a
// failure comes back as the error's text.
inline std::optional<std::string>
runUpgrade(const baza::ConnectionSettings& settings = baza::test::scratchSettings()) {
    baza::Connection c1("MyConnection1", "baza", baza::SqlMode::Lenient, settings);
    baza::Connection c2("MyConnection2", "test", baza::SqlMode::Lenient, settings);
    try {
        c1.connect();
        CatalogueObjects objects(c1, c2);
        UpgradeSteps(objects, "19.11.04").run();
    } catch (const baza::DbError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// `sbroj` of the sample installation after the firm-name pass: typed names that
// begin a registered one take its upper-case form; empty names stay empty.
inline const std::vector<std::vector<baza::Value>>& normalisedFirmNames() {
    static const std::vector<std::vector<baza::Value>> rows = {{"1", "TEKSTIL TRADE GMBH"},
                                                               {"2", "TEKSTIL TRADE GMBH"},
                                                               {"3", "MODA ITALIA S.R.L."},
                                                               {"4", "MODA ITALIA S.R.L."},
                                                               {"5", "Текстил Трејд ДООЕЛ"},
                                                               {"6", "Baltic Wear OU"},
                                                               {"7", ""},
                                                               {"8", ""},
                                                               {"9", ""}};
    return rows;
}

} // namespace dbupgrade::test
