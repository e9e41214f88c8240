#include <baza_data/prepared_statement.h>

#include <baza_data/connection.h>
#include <baza_data/db_error.h>
#include <baza_data/nonblocking_call.h>
#include <baza_data/text_codec.h>

#include <mysql.h>

#include <cstring>

namespace baza {

namespace {

// A bind of text (MYSQL_TYPE_STRING) to `buffer`, its length and NULL flag
// read from and written to the given places.
MYSQL_BIND textBind(char* buffer, unsigned long size, unsigned long* length, my_bool* isNull) {
    MYSQL_BIND bind;
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = buffer;
    bind.buffer_length = size;
    bind.length = length;
    bind.is_null = isNull;
    return bind;
}

// The parameters as the client reads them when the statement runs: each as
// text, or NULL. Kept until the run has ended.
struct ParameterBinds {
    explicit ParameterBinds(const std::vector<Value>& parameters)
        : binds(parameters.size()), lengths(parameters.size()), nulls(parameters.size()) {
        for (size_t i = 0; i < parameters.size(); ++i) {
            nulls[i] = !parameters[i].has_value();
            if (parameters[i]) {
                lengths[i] = parameters[i]->size();
                binds[i] = textBind(const_cast<char*>(parameters[i]->data()), lengths[i],
                                    &lengths[i], &nulls[i]);
            } else {
                binds[i] = textBind(nullptr, 0, nullptr, &nulls[i]);
            }
        }
    }
    std::vector<MYSQL_BIND> binds;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
};

// The columns of a result as the client fills them row by row: each as text
// into a buffer of kChunk bytes; a longer value is read whole apart.
struct ColumnBinds {
    static constexpr unsigned long kChunk = 256;
    explicit ColumnBinds(unsigned columns)
        : binds(columns), buffers(columns, std::string(kChunk, '\0')), lengths(columns),
          nulls(columns), errors(columns) {
        for (unsigned i = 0; i < columns; ++i) {
            binds[i] = textBind(buffers[i].data(), kChunk, &lengths[i], &nulls[i]);
            binds[i].error = &errors[i];
        }
    }
    std::vector<MYSQL_BIND> binds;
    std::vector<std::string> buffers;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls, errors;
};

// The value of column `i` of the row just fetched: as it came into its
// buffer, or read whole when it is longer. False when the client failed.
bool columnBytes(MYSQL_STMT* stmt, const ColumnBinds& columns, unsigned i, std::string& bytes) {
    const unsigned long length = columns.lengths[i];
    if (length <= ColumnBinds::kChunk) {
        bytes.assign(columns.buffers[i].data(), length);
        return true;
    }
    bytes.assign(length, '\0');
    unsigned long read = 0;
    MYSQL_BIND whole = textBind(bytes.data(), bytes.size(), &read, nullptr);
    if (mysql_stmt_fetch_column(stmt, &whole, i, 0) != 0)
        return false;
    bytes.resize(read);
    return true;
}

} // namespace

FieldInfo fieldInfo(const MYSQL_FIELD& f) {
    FieldInfo info;
    info.name = cp1251ToUtf8(std::string(f.name, f.name_length));
    info.column = cp1251ToUtf8(std::string(f.org_name, f.org_name_length));
    info.table = cp1251ToUtf8(std::string(f.org_table, f.org_table_length));
    info.database = cp1251ToUtf8(std::string(f.db, f.db_length));
    info.primaryKey = (f.flags & PRI_KEY_FLAG) != 0;
    info.autoIncrement = (f.flags & AUTO_INCREMENT_FLAG) != 0;
    return info;
}

PreparedStatement::PreparedStatement(Connection& connection, std::string cp1251Sql)
    : connection_(connection) {
    stmt_ = mysql_stmt_init(connection_.handle());
    if (!stmt_)
        connection_.raiseLastError();
    if (detail::stmtPrepare(stmt_, cp1251Sql.data(), cp1251Sql.size()) != 0) {
        const unsigned code = mysql_stmt_errno(stmt_);
        const std::string text = mysql_stmt_error(stmt_);
        mysql_stmt_close(stmt_);
        stmt_ = nullptr;
        connection_.raiseError(code, text);
    }
    parameterCount_ = mysql_stmt_param_count(stmt_);
}

PreparedStatement::~PreparedStatement() {
    if (stmt_)
        mysql_stmt_close(stmt_);
}

void PreparedStatement::raise() {
    connection_.raiseError(mysql_stmt_errno(stmt_), mysql_stmt_error(stmt_));
}

unsigned long long PreparedStatement::execute(const std::vector<Value>& parameters,
                                              ResultSet* result) {
    bindAndRun(parameters);
    const unsigned long long affected = mysql_stmt_affected_rows(stmt_);

    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt_);
    if (!meta) {
        if (mysql_stmt_field_count(stmt_) != 0)
            raise();
        if (result)
            *result = ResultSet{};
        readFurtherResults();
        return affected;
    }
    // The first result stays with the statement until the further ones are read.
    struct MetaGuard {
        MYSQL_RES* meta;
        st_mysql_stmt* stmt;
        ~MetaGuard() {
            mysql_free_result(meta);
            mysql_stmt_free_result(stmt);
        }
    } guard{meta, stmt_};
    ResultSet local;
    fetchRows(meta, result ? *result : local);
    readFurtherResults();
    return affected;
}

void PreparedStatement::bindAndRun(const std::vector<Value>& parameters) {
    if (parameters.size() != parameterCount_)
        throw DbError(translate("baza", "Wrong number of parameters: %1 given, %2 expected")
                          .arg(parameters.size())
                          .arg(parameterCount_));
    ParameterBinds binds(parameters);
    if (parameterCount_ && mysql_stmt_bind_param(stmt_, binds.binds.data()))
        raise();
    if (detail::stmtExecute(stmt_) != 0)
        raise();
}

void PreparedStatement::fetchRows(st_mysql_res* meta, ResultSet& out) {
    if (detail::stmtStoreResult(stmt_) != 0)
        raise();
    out = ResultSet{};
    const unsigned columns = mysql_num_fields(meta);
    // The columns of a prepared statement stay the same from one run to the next.
    if (fields_.size() != columns) {
        fields_.clear();
        MYSQL_FIELD* fields = mysql_fetch_fields(meta);
        for (unsigned i = 0; i < columns; ++i)
            fields_.push_back(fieldInfo(fields[i]));
    }
    out.fields = fields_;

    ColumnBinds binds(columns);
    if (columns && mysql_stmt_bind_result(stmt_, binds.binds.data()))
        raise();
    for (;;) {
        const int rc = mysql_stmt_fetch(stmt_);
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1)
            raise();
        std::vector<Value> row(columns);
        for (unsigned i = 0; i < columns; ++i) {
            if (binds.nulls[i])
                continue;
            std::string bytes;
            if (!columnBytes(stmt_, binds, i, bytes))
                raise();
            row[i] = cp1251ToUtf8(bytes);
        }
        out.rows.push_back(std::move(row));
    }
}

void PreparedStatement::readFurtherResults() {
    // A procedure's CALL sends further results, its own status last; each is
    // read to its end, so that an error in any of them is seen.
    for (;;) {
        const int next = detail::stmtNextResult(stmt_);
        if (next > 0)
            raise();
        if (next < 0)
            return;
        if (mysql_stmt_field_count(stmt_) != 0) {
            // Raised before the result is freed: freeing it resets the error.
            if (detail::stmtStoreResult(stmt_) != 0)
                raise();
            mysql_stmt_free_result(stmt_);
        }
    }
}

unsigned long long PreparedStatement::insertId() const {
    return mysql_stmt_insert_id(stmt_);
}

} // namespace baza
