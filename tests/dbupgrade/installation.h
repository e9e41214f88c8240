// A sample installation on the scratch server for the upgrade tests: `baza`,
// optionally `baza1`, and `test` with its version table.
#pragma once

#include <test_db.h>

#include <string>
#include <vector>

namespace dbupgrade::test {

inline void loadInstallation(baza::test::AdminDb& admin, bool withBaza1) {
    admin.loadPreRelease("baza");
    if (withBaza1)
        admin.loadPreRelease("baza1");
    else
        admin.dropDatabase("baza1");
    admin.loadVersionTable();
}

inline void dropInstallation(baza::test::AdminDb& admin) {
    admin.dropDatabase("baza");
    admin.dropDatabase("baza1");
    admin.dropDatabase("test");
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
