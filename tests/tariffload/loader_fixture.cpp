/*
 * Puts a scratch server's databases into a chosen starting state and runs one program start
 * against them. prepare() comes first; a Start then connects and builds its Loader over the
 * recording view, and run() or runLogged() drives it through the error handler. Afterwards tests
 * compare the log with loggedText() and ask lockHolder() about the lock.
 */
#include "loader_fixture.h"

#include "tariff_test_util.h"

#include <baza_data/sql_text.h>
#include <baza_ui/error_report.h>
#include <catalogue.h>

namespace tariffload::test {

std::string loggedText(const char* name) {
    std::string text = baza::joinLines(catalogue::lines(name));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

Start::Start(const TariffData& data, baza::ConnectionSettings settings)
    : conn("MyConnection1", "baza", baza::SqlMode::Lenient, std::move(settings)) {
    conn.connect();
    loader = std::make_unique<Loader>(conn, data, view);
}

void Start::run() {
    baza::runHandler([&] { loader->load(); });
}

std::vector<std::string> Start::runLogged(baza::test::AdminDb& admin) {
    return statementsSentDuring(admin, [&] { run(); });
}

baza::Value lockHolder(baza::test::AdminDb& admin) {
    return admin.scalar(std::string("SELECT IS_USED_LOCK('") + loadLockName + "')");
}

void prepare(baza::test::AdminDb& admin, const std::string& name, Db state) {
    if (state == Db::Absent) {
        admin.dropDatabase(name);
        return;
    }
    admin.loadPreRelease(name);
    // The three columns alone are not the whole state: one line also carries y2019=1.
    if (state == Db::Loaded) {
        admin.exec("ALTER TABLE `" + name +
                   "`.tarifi ADD COLUMN y2019 int(1) NOT NULL, "
                   "ADD COLUMN cs2018 decimal(5,2) NOT NULL, ADD COLUMN em2018 char(3) NOT NULL");
        admin.exec("UPDATE `" + name + "`.tarifi SET y2019=1 WHERE id=1");
    }
    // cs2018 is there but y2019 is not.
    if (state == Db::Broken) // c1 fails on it
        admin.exec("ALTER TABLE `" + name + "`.tarifi ADD COLUMN cs2018 decimal(5,2) NOT NULL");
}

} // namespace tariffload::test
