// Runs one of Connector/C's non-blocking calls to its end: the `_start` half,
// then the `_cont` half after each wait that the current IoWaiter does on the
// connection's socket. A connection made without MYSQL_OPT_NONBLOCK (TLS on
// Windows, see Connection::connect) runs the blocking twin instead, through
// the waiter's runAside. Only for the data layer's own sources.
#pragma once

#include <baza_data/io_wait.h>

#include <mysql.h>

#include <cstdint>

namespace baza::detail {

// Waits as `status` (MYSQL_WAIT_* bits) asks, on the socket of `mysql`.
inline int waitOn(MYSQL* mysql, int status) {
    const unsigned timeout = (status & MYSQL_WAIT_TIMEOUT) ? mysql_get_timeout_value_ms(mysql) : 0;
    return ioWaiter().wait(static_cast<std::intptr_t>(mysql_get_socket(mysql)), status, timeout);
}

// Whether `mysql` was made for the non-blocking calls.
inline bool isNonBlocking(MYSQL* mysql) {
    my_bool on = 0;
    mysql_get_optionv(mysql, MYSQL_OPT_NONBLOCK, &on);
    return on != 0;
}

// `start(&result)` and `cont(&result, events)` are the two halves of one call
// on `mysql`, `blocking()` its blocking twin; returns its result. Without a
// connection (a statement whose connection was closed) the start fails at once.
template <class Result, class Start, class Cont, class Blocking>
Result awaitCall(MYSQL* mysql, Start&& start, Cont&& cont, Blocking&& blocking) {
    Result result{};
    if (mysql && !isNonBlocking(mysql)) {
        ioWaiter().runAside([&] { result = blocking(); });
        return result;
    }
    int status = start(&result);
    while (status != 0)
        status = cont(&result, waitOn(mysql, status));
    return result;
}

// The calls of the data layer that talk to the server, each with the result
// and meaning of its blocking twin.
inline MYSQL* realConnect(MYSQL* m, const char* db, unsigned long flags) {
    return awaitCall<MYSQL*>(
        m,
        [&](MYSQL** r) {
            return mysql_real_connect_start(r, m, nullptr, nullptr, nullptr, db, 0, nullptr, flags);
        },
        [&](MYSQL** r, int events) { return mysql_real_connect_cont(r, m, events); },
        [&] { return mysql_real_connect(m, nullptr, nullptr, nullptr, db, 0, nullptr, flags); });
}
inline int realQuery(MYSQL* m, const char* text, unsigned long length) {
    return awaitCall<int>(
        m, [&](int* r) { return mysql_real_query_start(r, m, text, length); },
        [&](int* r, int events) { return mysql_real_query_cont(r, m, events); },
        [&] { return mysql_real_query(m, text, length); });
}
inline MYSQL_RES* storeResult(MYSQL* m) {
    return awaitCall<MYSQL_RES*>(
        m, [&](MYSQL_RES** r) { return mysql_store_result_start(r, m); },
        [&](MYSQL_RES** r, int events) { return mysql_store_result_cont(r, m, events); },
        [&] { return mysql_store_result(m); });
}
inline int nextResult(MYSQL* m) {
    return awaitCall<int>(
        m, [&](int* r) { return mysql_next_result_start(r, m); },
        [&](int* r, int events) { return mysql_next_result_cont(r, m, events); },
        [&] { return mysql_next_result(m); });
}
inline int ping(MYSQL* m) {
    return awaitCall<int>(
        m, [&](int* r) { return mysql_ping_start(r, m); },
        [&](int* r, int events) { return mysql_ping_cont(r, m, events); },
        [&] { return mysql_ping(m); });
}
inline int selectDb(MYSQL* m, const char* db) {
    return awaitCall<int>(
        m, [&](int* r) { return mysql_select_db_start(r, m, db); },
        [&](int* r, int events) { return mysql_select_db_cont(r, m, events); },
        [&] { return mysql_select_db(m, db); });
}
inline int setCharacterSet(MYSQL* m, const char* name) {
    return awaitCall<int>(
        m, [&](int* r) { return mysql_set_character_set_start(r, m, name); },
        [&](int* r, int events) { return mysql_set_character_set_cont(r, m, events); },
        [&] { return mysql_set_character_set(m, name); });
}
// A statement's calls wait on the connection it belongs to; one whose
// connection was closed fails at once, without a wait.
inline int stmtPrepare(MYSQL_STMT* s, const char* text, unsigned long length) {
    return awaitCall<int>(
        s->mysql, [&](int* r) { return mysql_stmt_prepare_start(r, s, text, length); },
        [&](int* r, int events) { return mysql_stmt_prepare_cont(r, s, events); },
        [&] { return mysql_stmt_prepare(s, text, length); });
}
inline int stmtExecute(MYSQL_STMT* s) {
    return awaitCall<int>(
        s->mysql, [&](int* r) { return mysql_stmt_execute_start(r, s); },
        [&](int* r, int events) { return mysql_stmt_execute_cont(r, s, events); },
        [&] { return mysql_stmt_execute(s); });
}
inline int stmtStoreResult(MYSQL_STMT* s) {
    return awaitCall<int>(
        s->mysql, [&](int* r) { return mysql_stmt_store_result_start(r, s); },
        [&](int* r, int events) { return mysql_stmt_store_result_cont(r, s, events); },
        [&] { return mysql_stmt_store_result(s); });
}
inline int stmtNextResult(MYSQL_STMT* s) {
    return awaitCall<int>(
        s->mysql, [&](int* r) { return mysql_stmt_next_result_start(r, s); },
        [&](int* r, int events) { return mysql_stmt_next_result_cont(r, s, events); },
        [&] { return mysql_stmt_next_result(s); });
}

} // namespace baza::detail
