// A server-side prepared statement whose parameters and result columns all
// travel as text. Used by named statements and queries and by the writes of
// cached updates.
#pragma once

#include <baza_data/value.h>

#include <string>
#include <vector>

struct st_mysql_stmt;
struct st_mysql_field;
struct st_mysql_res;

namespace baza {

class Connection;

class PreparedStatement {
  public:
    // `cp1251Sql` holds "?" placeholders.
    PreparedStatement(Connection& connection, std::string cp1251Sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Parameters are cp1251 bytes (or NULL). Fills `result` when the statement
    // returns rows (values converted to UTF-8). Returns the affected row count.
    unsigned long long execute(const std::vector<Value>& cp1251Parameters,
                               ResultSet* result = nullptr);
    unsigned long long insertId() const;

  private:
    [[noreturn]] void raise();
    // Binds the parameters and runs the statement.
    void bindAndRun(const std::vector<Value>& cp1251Parameters);
    // Reads the rows of the first result, whose metadata is `meta`, into `out`.
    void fetchRows(st_mysql_res* meta, ResultSet& out);
    void readFurtherResults();

    Connection& connection_;
    st_mysql_stmt* stmt_ = nullptr;
    size_t parameterCount_ = 0;
    std::vector<FieldInfo> fields_;
};

// Reads the fields of a result's metadata.
FieldInfo fieldInfo(const st_mysql_field& field);

} // namespace baza
