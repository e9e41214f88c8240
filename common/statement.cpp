#include "statement.h"

#include "connection.h"
#include "db_error.h"
#include "text_codec.h"

#include <mysql.h>

namespace baza {

Statement::Statement(Connection& connection, std::string name, std::vector<std::string> lines)
    : connection_(connection), name_(std::move(name)), lines_(std::move(lines)),
      parsed_(parseParameters(joinLines(lines_))), params_(parsed_.parameters.size()) {}

Statement::~Statement() = default;

void Statement::setParam(size_t index, Value value) {
    if (index >= params_.size())
        throw DbError(name_ + ": Parameter index out of range");
    if (value)
        value = utf8ToCp1251(*value, name_ + ": parameter " + parsed_.parameters[index]);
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

void Statement::runInto(ResultSet* result) {
    const std::string& sql = cp1251Text();
    if (params_.empty()) {
        MYSQL* m = connection_.handle();
        if (mysql_real_query(m, sql.data(), sql.size()) != 0)
            connection_.raiseLastError();
        MYSQL_RES* res = mysql_store_result(m);
        if (!res) {
            // No result at all, or one that failed on its way: a connection
            // lost while the rows came resets the field count, so only the
            // error number tells the two apart.
            if (mysql_errno(m) != 0)
                connection_.raiseLastError();
            if (result)
                *result = ResultSet{};
            return;
        }
        if (result) {
            *result = ResultSet{};
            const unsigned columns = mysql_num_fields(res);
            MYSQL_FIELD* fields = mysql_fetch_fields(res);
            for (unsigned i = 0; i < columns; ++i)
                result->fields.push_back(fieldInfo(fields[i]));
            while (MYSQL_ROW row = mysql_fetch_row(res)) {
                unsigned long* lengths = mysql_fetch_lengths(res);
                std::vector<Value> values(columns);
                for (unsigned i = 0; i < columns; ++i)
                    if (row[i])
                        values[i] = cp1251ToUtf8(std::string(row[i], lengths[i]));
                result->rows.push_back(std::move(values));
            }
        }
        mysql_free_result(res);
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
    prepared_->execute(params_, result);
}

} // namespace baza
