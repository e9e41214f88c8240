#include "test_helpers.h"

#include <db_error.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace personsedit::test {

void loadPersons(baza::test::AdminDb& admin) {
    admin.recreateDatabase("baza");
    admin.loadPreRelease("baza");
}

Rows allPersons(baza::test::AdminDb& admin) {
    return admin.rows(
        "SELECT id, ime, prezime, mb, `user`, password, status FROM baza.lica ORDER BY id");
}

Rows listedPersons(baza::test::AdminDb& admin) {
    return admin.rows("select * FROM baza.lica where id>2");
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

int scratchPort() {
    std::ifstream in(*baza::test::scratchSettings().optionFile);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("port=", 0) == 0)
            return std::stoi(line.substr(5));
    return 0;
}

} // namespace personsedit::test
