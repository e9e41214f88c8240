// A sample installation on the scratch server for the upgrade tests: `baza`,
// optionally `baza1`, and `test` with its version table.
#pragma once

#include <test_db.h>

#include <string>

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

} // namespace dbupgrade::test
