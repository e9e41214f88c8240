#include "test_helpers.h"

#include <db_error.h>
#include <general_log.h>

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
    for (const std::string& id : sessionsOnBaza(admin))
        for (std::string& statement : log.statementsOf(std::stoull(id)))
            sent.push_back(std::move(statement));
    return sent;
}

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
