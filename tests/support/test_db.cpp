#include "test_db.h"

#include <baza_data/db_error.h>

#include <mysql.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace baza::test {

ConnectionSettings scratchSettings() {
    ConnectionSettings s = ConnectionSettings::fromEnvironment();
    if (!s.optionFile)
        throw std::runtime_error("BAZA_TOOLS_CONFIG is not set: start scripts/scratch-db first");
    return s;
}

int scratchPort() {
    std::ifstream in(*scratchSettings().optionFile);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("port=", 0) == 0)
            return std::stoi(line.substr(5));
    throw std::runtime_error("the scratch server's option file names no port");
}

ConnectionSettings accountSettings(const std::string& user, const std::string& password) {
    ConnectionSettings s = scratchSettings();
    std::ifstream in(*s.optionFile);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("user=", 0) != 0 && line.rfind("password=", 0) != 0)
            out << line << "\n";
    out << "user=" << user << "\npassword=" << password << "\n";
    s.optionFile = privatePath("account-" + user + ".cnf");
    std::ofstream(*s.optionFile) << out.str();
    return s;
}

AdminDb::AdminDb() : mysql_(mysql_init(nullptr)) {
    const ConnectionSettings s = scratchSettings();
    mysql_optionsv(mysql_, MYSQL_READ_DEFAULT_FILE, s.optionFile->c_str());
    mysql_optionsv(mysql_, MYSQL_READ_DEFAULT_GROUP, s.group.c_str());
    mysql_optionsv(mysql_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(mysql_, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0)) {
        std::string error = mysql_error(mysql_);
        mysql_close(mysql_);
        throw std::runtime_error("test setup connection: " + error);
    }
}

AdminDb::~AdminDb() {
    mysql_close(mysql_);
}

void AdminDb::exec(const std::string& sql) {
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0)
        throw std::runtime_error("setup statement failed: " + std::string(mysql_error(mysql_)) +
                                 "\n" + sql.substr(0, 300));
    if (MYSQL_RES* res = mysql_store_result(mysql_))
        mysql_free_result(res);
}

std::vector<std::vector<Value>> AdminDb::rows(const std::string& sql) {
    if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0)
        throw std::runtime_error("setup query failed: " + std::string(mysql_error(mysql_)) + "\n" +
                                 sql);
    std::vector<std::vector<Value>> out;
    MYSQL_RES* res = mysql_store_result(mysql_);
    if (!res)
        return out;
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        unsigned long* len = mysql_fetch_lengths(res);
        std::vector<Value> values(n);
        for (unsigned i = 0; i < n; ++i)
            if (row[i])
                values[i] = std::string(row[i], len[i]);
        out.push_back(std::move(values));
    }
    mysql_free_result(res);
    return out;
}

Value AdminDb::scalar(const std::string& sql) {
    auto r = rows(sql);
    if (r.empty() || r[0].empty())
        return std::nullopt;
    return r[0][0];
}

bool AdminDb::someoneWaitsForATable(unsigned long long except) {
    return scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE state LIKE "
                  "'Waiting for table%' AND id<>" +
                  std::to_string(except))
               .value_or("0") != "0";
}

void AdminDb::waitUntilIdle(unsigned long long id) {
    const std::string sql =
        "SELECT COMMAND FROM information_schema.processlist WHERE id=" + std::to_string(id);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (scalar(sql) != Value("Sleep")) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("session " + std::to_string(id) + " never became idle");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void AdminDb::loadFile(const std::string& path, const std::string& database) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    exec("USE `" + database + "`");
    std::string statement, line;
    while (std::getline(in, line)) {
        if (statement.empty() && (line.empty() || line.rfind("--", 0) == 0))
            continue;
        statement += line + "\n";
        size_t end = line.find_last_not_of(" \t\r");
        if (end != std::string::npos && line[end] == ';') {
            exec(statement);
            statement.clear();
        }
    }
    if (statement.find_first_not_of(" \t\r\n") != std::string::npos)
        exec(statement);
}

void AdminDb::recreateDatabase(const std::string& name) {
    dropDatabase(name);
    exec("CREATE DATABASE `" + name + "` DEFAULT CHARACTER SET cp1251");
}

void AdminDb::dropDatabase(const std::string& name) {
    exec("DROP DATABASE IF EXISTS `" + name + "`");
}

void AdminDb::loadPreRelease(const std::string& database) {
    recreateDatabase(database);
    loadFile(fixturePath("pre_release.sql"), database);
}

void AdminDb::loadVersionTable() {
    recreateDatabase("test");
    loadFile(fixturePath("test_ver.sql"), "test");
}

std::string fixturePath(const std::string& name) {
    return std::string(BAZA_FIXTURES_DIR) + "/" + name;
}

std::string privatePath(const std::string& name) {
    const char* dir = std::getenv("BAZA_SCRATCH_DIR");
    if (!dir)
        throw std::runtime_error("BAZA_SCRATCH_DIR is not set");
    return std::string(dir) + "/" + name;
}

std::string sourcePath(const std::string& relative) {
    return std::string(BAZA_SOURCE_DIR) + "/" + relative;
}

void scratchServer(const std::string& command) {
    const std::string cmd = sourcePath("scripts/scratch-db") + " " + command + " >/dev/null";
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("scripts/scratch-db " + command + " failed");
}

long scratchServerPid() {
    const char* dir = std::getenv("BAZA_SCRATCH_DIR");
    if (!dir)
        throw std::runtime_error("BAZA_SCRATCH_DIR is not set");
    std::ifstream in(std::string(dir) + "/mariadbd.pid");
    long pid = 0;
    if (!(in >> pid))
        throw std::runtime_error("no pid file of the scratch server");
    return pid;
}

void breakClientSide(MYSQL* connection) {
#ifdef _WIN32
    ::shutdown(static_cast<SOCKET>(mysql_get_socket(connection)), SD_BOTH);
#else
    ::shutdown(static_cast<int>(mysql_get_socket(connection)), SHUT_RDWR);
#endif
}

} // namespace baza::test
