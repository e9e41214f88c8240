/*
 * Sets up and inspects the baza.lica table for the window tests over admin connections separate
 * from the program's own. Because loadPersons() leaves its connection outside baza, the session
 * helpers can take the sessions found there as the program's, and sentOnBaza() uses their ids to
 * pick statements from the general log. HeldWrite stalls a write inside a trigger so that a test
 * can act while it waits or kill it. settingsWith() derives option files for connections that
 * differ from the scratch server's.
 */
#include "test_helpers.h"

#include <baza_data/db_error.h>
#include <general_log.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace personsedit::test {

void loadPersons(baza::test::AdminDb& admin) {
    admin.recreateDatabase("baza");
    admin.loadPreRelease("baza");
    // Off `baza` again, so that the sessions on it are the lists' alone.
    admin.exec("USE information_schema");
}

// Sorted by id, so two results can be compared directly to show that nothing changed.
Rows allPersons(baza::test::AdminDb& admin) {
    return admin.rows(
        "SELECT id, ime, prezime, mb, `user`, password, status FROM baza.lica ORDER BY id");
}

Rows listedPersons(baza::test::AdminDb& admin) {
    return admin.rows("select * FROM baza.lica where id>2");
}

std::vector<std::string> sessionsOnBaza(baza::test::AdminDb& admin) {
    std::vector<std::string> ids;
    for (const auto& row :
         admin.rows("SELECT id FROM information_schema.processlist WHERE db='baza' ORDER BY id"))
        ids.push_back(*row[0]);
    return ids;
}

// Sessions come and go on the server with some delay, hence the polling. After ten seconds the
// last list is returned whatever its size, so the caller has to check it.
std::vector<std::string> sessionsOnBaza(baza::test::AdminDb& admin, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> ids = sessionsOnBaza(admin);
    while (ids.size() != count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ids = sessionsOnBaza(admin);
    }
    return ids;
}

std::vector<std::string> sentOnBaza(baza::test::AdminDb& admin, const std::function<void()>& run) {
    baza::test::GeneralLog log(admin);
    run();
    log.stop();
    std::vector<std::string> sent;
    // Sessions are looked up after the run, so one that ended during it is left out. Statements
    // are grouped by session in id order, not by time across sessions.
    for (const std::string& id : sessionsOnBaza(admin))
        for (std::string& statement : log.statementsOf(std::stoull(id)))
            sent.push_back(std::move(statement));
    return sent;
}

HeldWrite::HeldWrite(const std::string& when, const std::string& event) {
    // A row written by another session waits here for up to 60 seconds, because holder_ has the
    // lock. With BEFORE and UPDATE, the trigger fires before each updated row.
    admin_.exec("CREATE TRIGGER baza.lica_held " + when + " " + event +
                " ON baza.lica FOR EACH ROW SET @held = GET_LOCK('lica-held', 60)");
    holder_.exec("DO GET_LOCK('lica-held', 0)");
}

HeldWrite::~HeldWrite() {
    release();
}

std::string HeldWrite::saveKilled(const std::function<void()>& save) {
    bool killed = false;
    // save() blocks this thread inside the trigger, so a second thread with its own connection has
    // to find and kill it. The killer's query contains the lock name as well, but its state is not
    // "User lock", so it does not match itself.
    std::thread killer([&] {
        baza::test::AdminDb killing;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const baza::Value id =
                killing.scalar("SELECT id FROM information_schema.processlist WHERE state='User "
                               "lock' AND info LIKE '%lica-held%'");
            if (id) {
                killing.exec("KILL " + *id);
                killed = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const std::string error = errorOf(save);
    // errorOf() has turned a DbError into text, so the join is reached, and killed is read once
    // the thread is done.
    killer.join();
    EXPECT_TRUE(killed) << "the write reached the trigger";
    release();
    return error;
}

void HeldWrite::release() {
    if (released_)
        return;
    // Set first, so the destructor does nothing after an earlier release, even one that threw.
    released_ = true;
    admin_.exec("DROP TRIGGER IF EXISTS baza.lica_held");
    holder_.exec("DO RELEASE_LOCK('lica-held')");
}

// An empty result means no DbError; other exceptions pass through.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const baza::DbError& e) {
        return e.what();
    }
    return "";
}

baza::ConnectionSettings settingsWith(const std::map<std::string, std::string>& changes) {
    std::ifstream in(*baza::test::scratchSettings().optionFile);
    std::stringstream out;
    std::string name = "personsedit-test";
    for (std::string line; std::getline(in, line);)
        if (!changes.contains(line.substr(0, line.find('='))))
            out << line << "\n";
    for (const auto& [key, value] : changes) {
        out << key << "=" << value << "\n";
        name += "-" + key;
    }
    // Named by the keys alone: a change of port gives personsedit-test-port.cnf, and a later call
    // with the same keys overwrites it.
    const std::string path = baza::test::privatePath(name + ".cnf");
    std::ofstream(path) << out.str();
    baza::ConnectionSettings settings = baza::test::scratchSettings();
    settings.optionFile = path;
    return settings;
}

baza::ConnectionSettings settingsWith(const std::string& key, const std::string& value) {
    return settingsWith(std::map<std::string, std::string>{{key, value}});
}

} // namespace personsedit::test
