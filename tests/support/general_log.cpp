#include "general_log.h"

#include <algorithm>
#include <cctype>

namespace baza::test {

bool changesSomething(const std::string& statement) {
    std::string word;
    for (char c : statement) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (!word.empty() || !std::isspace(static_cast<unsigned char>(c)))
            break;
    }
    return word != "SELECT" && word != "SET" && word != "SHOW";
}

GeneralLog::GeneralLog(AdminDb& admin) : admin_(admin) {
    ownId_ = admin_.scalar("SELECT CONNECTION_ID()").value_or("");
    admin_.exec("SET GLOBAL general_log=0");
    admin_.exec("SET GLOBAL log_output='TABLE'");
    admin_.exec("TRUNCATE mysql.general_log");
    admin_.exec("SET GLOBAL general_log=1");
    running_ = true;
}

GeneralLog::~GeneralLog() {
    try {
        stop();
        admin_.exec("SET GLOBAL log_output='FILE'");
    } catch (...) {
        // The test has failed already when the server is gone.
    }
}

void GeneralLog::stop() {
    if (running_)
        admin_.exec("SET GLOBAL general_log=0");
    running_ = false;
}

std::vector<GeneralLog::Entry> GeneralLog::entries() {
    // The log table keeps its rows in the order they were logged (a CSV
    // table, appended to), which is finer than event_time's microseconds.
    std::vector<Entry> out;
    for (const auto& row : admin_.rows("SELECT thread_id, command_type, argument FROM "
                                       "mysql.general_log WHERE thread_id<>" +
                                       ownId_))
        out.push_back(
            {std::stoull(row[0].value_or("0")), row[1].value_or(""), row[2].value_or("")});
    return out;
}

namespace {

bool isStatement(const std::string& command) {
    return command == "Query" || command == "Execute";
}

// The database of a Connect entry: "root@localhost on baza using Socket".
std::string connectedDatabase(const std::string& argument) {
    const size_t on = argument.find(" on ");
    if (on == std::string::npos)
        return "";
    const size_t from = on + 4;
    const size_t using_ = argument.find(" using ", from);
    return argument.substr(from, using_ == std::string::npos ? std::string::npos : using_ - from);
}

} // namespace

std::vector<GeneralLog::Session> GeneralLog::sessions() {
    std::vector<Session> out;
    for (Entry& e : entries()) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const Session& s) { return s.id == e.thread; });
        if (e.command != "Connect" && !isStatement(e.command))
            continue;
        if (it == out.end()) {
            out.push_back({e.thread, false, "", {}});
            it = out.end() - 1;
        }
        if (e.command == "Connect") {
            it->connected = true;
            it->database = connectedDatabase(e.argument);
        } else {
            it->statements.push_back(std::move(e.argument));
        }
    }
    return out;
}

std::vector<std::string> GeneralLog::statements() {
    std::vector<std::string> out;
    for (Entry& e : entries())
        if (isStatement(e.command))
            out.push_back(std::move(e.argument));
    return out;
}

std::vector<std::string> GeneralLog::statementsOf(unsigned long long id) {
    std::vector<std::string> out;
    for (Entry& e : entries())
        if (e.thread == id && isStatement(e.command))
            out.push_back(std::move(e.argument));
    return out;
}

std::vector<std::string> GeneralLog::changes() {
    std::vector<std::string> out;
    for (std::string& s : statements())
        if (changesSomething(s))
            out.push_back(std::move(s));
    return out;
}

} // namespace baza::test
