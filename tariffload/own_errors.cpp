#include "own_errors.h"

#include <new>

namespace tariffload {

baza::DbError ownError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const baza::DbError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return baza::DbError(
            baza::translate("tariffload", "Not enough memory: the program cannot go on"));
    } catch (...) {
        // Another library's text names its own internals, which tell the
        // operator nothing.
        return baza::DbError(baza::translate(
            "tariffload", "Internal error of the program; nothing more is known of it"));
    }
}

} // namespace tariffload
