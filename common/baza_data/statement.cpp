#include <baza_data/statement.h>

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/nonblocking_call.h>
#include <baza_data/text_codec.h>

#include <mysql.h>

#include <chrono>
#include <memory>

namespace baza {

namespace {
StatementRecorder recorder = nullptr;
} // namespace

void setStatementRecorder(StatementRecorder r) {
    recorder = r;
}

Statement::Statement(Connection& connection, std::string name, std::vector<std::string> lines)
    : connection_(connection), name_(std::move(name)), lines_(std::move(lines)),
      parsed_(parseParameters(joinLines(lines_))), params_(parsed_.parameters.size()) {}

Statement::~Statement() = default;

void Statement::setParam(size_t index, Value value) {
    if (index >= params_.size())
        throw DbError(name_ + ": Parameter index out of range");
    if (value)
        value = utf8ToCp1251(*value, translate("baza", "%1: parameter %2")
                                         .arg(name_)
                                         .arg(parsed_.parameters[index])
                                         .shown());
    params_[index] = std::move(value);
}

const std::string& Statement::cp1251Text() {
    if (!converted_) {
        cp1251Text_ = utf8ToCp1251(parsed_.text, name_);
        converted_ = true;
    }
    return cp1251Text_;
}

void Statement::execute() {
    runInto(nullptr);
}

void Statement::run(ResultSet& result) {
    runInto(&result);
}

namespace {

struct FreeResult {
    void operator()(MYSQL_RES* res) const { mysql_free_result(res); }
};
using StoredResult = std::unique_ptr<MYSQL_RES, FreeResult>;

} // namespace

void Statement::runText(const std::string& sql, ResultSet* result) {
    MYSQL* m = connection_.handle();
    if (detail::realQuery(m, sql.data(), sql.size()) != 0)
        connection_.raiseLastError();
    if (result)
        *result = ResultSet{};
    // The first result is the statement's. A procedure's CALL sends more, its
    // own status last; each is read to its end, so that an error in any of
    // them is seen and the connection is ready for the next command.
    for (bool first = true;; first = false) {
        StoredResult res(detail::storeResult(m));
        // NULL: no result at all, or one that failed on its way. A connection
        // lost while the rows came resets the field count, so only the error
        // number tells the two apart.
        if (!res && mysql_errno(m) != 0)
            connection_.raiseLastError();
        if (first)
            affectedRows_ = mysql_affected_rows(m);
        if (res && first && result) {
            const unsigned columns = mysql_num_fields(res.get());
            MYSQL_FIELD* fields = mysql_fetch_fields(res.get());
            for (unsigned i = 0; i < columns; ++i)
                result->fields.push_back(fieldInfo(fields[i]));
            // The rows are all in memory: fetching them cannot fail.
            while (MYSQL_ROW row = mysql_fetch_row(res.get())) {
                unsigned long* lengths = mysql_fetch_lengths(res.get());
                std::vector<Value> values(columns);
                for (unsigned i = 0; i < columns; ++i)
                    if (row[i])
                        values[i] = cp1251ToUtf8(std::string(row[i], lengths[i]));
                result->rows.push_back(std::move(values));
            }
        }
        // -1 is also the answer when the next result's columns failed to
        // come, with the error number set.
        const int next = detail::nextResult(m);
        if (next != 0 && mysql_errno(m) != 0)
            connection_.raiseLastError();
        if (next != 0)
            return;
    }
}

void Statement::runInto(ResultSet* result) {
    if (!recorder) {
        runUnrecorded(result);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    auto since = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    try {
        runUnrecorded(result);
    } catch (const std::exception& e) {
        const std::string message = e.what();
        recorder({name_, connection_.database(), since(), 0, &message});
        throw;
    }
    recorder({name_, connection_.database(), since(),
              result ? static_cast<unsigned long long>(result->rows.size()) : affectedRows_});
}

void Statement::runUnrecorded(ResultSet* result) {
    const std::string& sql = cp1251Text();
    if (params_.empty()) {
        runText(sql, result);
        return;
    }
    // Unqualified names of a prepared statement belong to the database that was
    // current when it was prepared; prepare again after a switch.
    connection_.connect();
    if (!prepared_ || preparedFor_ != connection_.generation()) {
        prepared_.reset();
        prepared_ = std::make_unique<PreparedStatement>(connection_, sql);
        preparedFor_ = connection_.generation();
    }
    affectedRows_ = prepared_->execute(params_, result);
}

} // namespace baza
