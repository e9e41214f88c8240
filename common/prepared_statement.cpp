/*
 * Runs one prepared statement on a Connection and gives its rows as UTF-8 text. The constructor
 * prepares it once; each execute() binds the parameters, runs it, copies the first result into a
 * ResultSet and reads off the results that follow, which leaves the connection free for the next
 * statement. Client and server errors are raised through the Connection, which the statement holds
 * by reference and which must outlive it.
 */
#include "prepared_statement.h"

#include "connection.h"
#include "db_error.h"
#include "nonblocking_call.h"
#include "text_codec.h"

#include <mysql.h>

#include <cstring>

namespace baza {

// For SELECT id AS n, name is n and column is id. An expression belongs to no table, so its column
// and table are empty.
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
        // Code and text are copied before mysql_stmt_close() frees the statement that holds them.
        // It is closed here because the destructor does not run for an object whose constructor
        // throws.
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

// result may be null; the rows are then still read, and dropped.
unsigned long long PreparedStatement::execute(const std::vector<Value>& parameters,
                                              ResultSet* result) {
    if (parameters.size() != parameterCount_)
        throw DbError(translate("baza", "Wrong number of parameters: %1 given, %2 expected")
                          .arg(parameters.size())
                          .arg(parameterCount_));
    // The binds point into lengths and nulls, so these get their full size now and must neither
    // grow nor go away before stmtExecute() has run.
    std::vector<MYSQL_BIND> binds(parameterCount_);
    std::vector<unsigned long> lengths(parameterCount_);
    std::vector<my_bool> nulls(parameterCount_);
    for (size_t i = 0; i < parameterCount_; ++i) {
        std::memset(&binds[i], 0, sizeof(MYSQL_BIND));
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        nulls[i] = !parameters[i].has_value();
        binds[i].is_null = &nulls[i];
        // A parameter without a value goes out as NULL through is_null alone; an empty string goes
        // out as text of length 0.
        if (parameters[i]) {
            binds[i].buffer = const_cast<char*>(parameters[i]->data());
            lengths[i] = parameters[i]->size();
            binds[i].buffer_length = lengths[i];
            binds[i].length = &lengths[i];
        }
    }
    if (parameterCount_ && mysql_stmt_bind_param(stmt_, binds.data()))
        raise();
    if (detail::stmtExecute(stmt_) != 0)
        raise();
    // Taken before readFurtherResults(), whose later results would replace the count.
    const unsigned long long affected = mysql_stmt_affected_rows(stmt_);

    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt_);
    if (!meta) {
        // No metadata is normal for a statement without columns, such as an UPDATE; when there are
        // columns, it means that the call failed.
        if (mysql_stmt_field_count(stmt_) != 0)
            raise();
        if (result)
            *result = ResultSet{};
        readFurtherResults();
        return affected;
    }
    // Frees the metadata and the stored result on every way out, also when raise() throws among
    // the rows.
    struct MetaGuard {
        MYSQL_RES* meta;
        st_mysql_stmt* stmt;
        ~MetaGuard() {
            mysql_free_result(meta);
            mysql_stmt_free_result(stmt);
        }
    } guard{meta, stmt_};

    // Brings the whole result to the client, so that the fetches below read from memory and do not
    // wait for the server.
    if (detail::stmtStoreResult(stmt_) != 0)
        raise();
    ResultSet local;
    ResultSet& out = result ? *result : local;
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

    // A value of up to 256 bytes fits its column's buffer. One of 1000 bytes is cut there, but
    // colLengths says 1000, and the row loop fetches it again into a string of that size.
    constexpr unsigned long kChunk = 256;
    std::vector<MYSQL_BIND> cols(columns);
    std::vector<std::string> buffers(columns, std::string(kChunk, '\0'));
    std::vector<unsigned long> colLengths(columns);
    std::vector<my_bool> colNulls(columns), colErrors(columns);
    for (unsigned i = 0; i < columns; ++i) {
        std::memset(&cols[i], 0, sizeof(MYSQL_BIND));
        cols[i].buffer_type = MYSQL_TYPE_STRING;
        cols[i].buffer = buffers[i].data();
        cols[i].buffer_length = kChunk;
        cols[i].length = &colLengths[i];
        cols[i].is_null = &colNulls[i];
        cols[i].error = &colErrors[i];
    }
    if (columns && mysql_stmt_bind_result(stmt_, cols.data()))
        raise();
    for (;;) {
        // MYSQL_DATA_TRUNCATED passes both tests below on purpose: it only reports a value longer
        // than its buffer, which is dealt with column by column.
        int rc = mysql_stmt_fetch(stmt_);
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1)
            raise();
        std::vector<Value> row(columns);
        for (unsigned i = 0; i < columns; ++i) {
            // The Value stays without content, which keeps NULL apart from an empty text.
            if (colNulls[i])
                continue;
            std::string bytes;
            if (colLengths[i] <= kChunk) {
                bytes.assign(buffers[i].data(), colLengths[i]);
            } else {
                bytes.assign(colLengths[i], '\0');
                MYSQL_BIND whole;
                std::memset(&whole, 0, sizeof whole);
                unsigned long len = 0;
                whole.buffer_type = MYSQL_TYPE_STRING;
                whole.buffer = bytes.data();
                whole.buffer_length = bytes.size();
                whole.length = &len;
                if (mysql_stmt_fetch_column(stmt_, &whole, i, 0) != 0)
                    raise();
                bytes.resize(len);
            }
            row[i] = cp1251ToUtf8(bytes);
        }
        out.rows.push_back(std::move(row));
    }
    readFurtherResults();
    return affected;
}

void PreparedStatement::readFurtherResults() {
    // A procedure's CALL sends further results, its own status last; each is
    // read to its end, so that an error in any of them is seen.
    for (;;) {
        // 0 means another result, -1 that none is left, and more than 0 an error. For a procedure
        // with one SELECT, execute() has read its rows; the first call here then gives the status,
        // which has no columns, and the second gives -1.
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

// Belongs to the latest execute(), so it must be asked for before the statement runs again.
unsigned long long PreparedStatement::insertId() const {
    return mysql_stmt_insert_id(stmt_);
}

} // namespace baza
