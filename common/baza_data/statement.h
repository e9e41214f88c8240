// A named statement or query text of a program: fixed lines, `:name`
// parameters bound by position. A text with parameters is prepared once on the
// server and reused (prepared again only after the connection opened anew or
// changed database); one without parameters goes over the text protocol.
#pragma once

#include <baza_data/prepared_statement.h>
#include <baza_data/sql_text.h>
#include <baza_data/value.h>

#include <memory>
#include <string>
#include <vector>

namespace baza {

class Connection;

// One run of a named statement or query, as a run's record takes it: never
// its parameters, which may carry personal data.
struct StatementRecord {
    const std::string& name;
    const std::string& database;
    double seconds;
    unsigned long long rows;            // changed, or returned by a query
    const std::string* error = nullptr; // the message when it failed
};
using StatementRecorder = void (*)(const StatementRecord&);
// Called after every run of a named statement or query; null for none.
void setStatementRecorder(StatementRecorder recorder);

class Statement {
  public:
    Statement(Connection& connection, std::string name, std::vector<std::string> lines);
    ~Statement();

    const std::string& name() const { return name_; }
    Connection& connection() const { return connection_; }

    // The text as given and its parameters as the text names them, for the
    // checks of a catalogue's given texts.
    const std::vector<std::string>& lines() const { return lines_; }
    std::string text() const { return joinLines(lines_); }
    const std::vector<std::string>& parameterNames() const { return parsed_.parameters; }
    // 0-based, in the order the parameters appear in the text.
    void setParam(size_t index, Value value);

    // Runs the text once; no result is read.
    void execute();
    // Runs the text and reads its whole result.
    void run(ResultSet& result);
    // The rows the last run changed (or, for a query, returned), as the server
    // counts them.
    unsigned long long affectedRows() const { return affectedRows_; }

  private:
    void runInto(ResultSet* result);
    void runUnrecorded(ResultSet* result);
    // A text without parameters, over the text protocol.
    void runText(const std::string& cp1251Sql, ResultSet* result);
    const std::string& cp1251Text();

    Connection& connection_;
    std::string name_;
    std::vector<std::string> lines_;
    ParsedSql parsed_;
    std::vector<Value> params_;
    std::string cp1251Text_;
    bool converted_ = false;
    unsigned long long affectedRows_ = 0;
    std::unique_ptr<PreparedStatement> prepared_;
    unsigned preparedFor_ = 0;
};

} // namespace baza
