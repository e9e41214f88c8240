#include "test_helpers.h"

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

baza::ConnectionSettings settingsWith(const std::string& key, const std::string& value) {
    const char* config = std::getenv("BAZA_TOOLS_CONFIG");
    std::ifstream in(config ? config : "");
    std::stringstream out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) != 0)
            out << line << "\n";
    out << key << "=" << value << "\n";
    const std::string path = baza::test::privatePath("personsedit-test-" + key + ".cnf");
    std::ofstream(path) << out.str();
    baza::ConnectionSettings settings = baza::test::scratchSettings();
    settings.optionFile = path;
    return settings;
}

} // namespace personsedit::test
