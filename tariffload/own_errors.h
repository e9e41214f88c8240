// Errors as the operator sees them. Ours (baza::DbError) stand as they are;
// anything else that ends the start or a handler (memory running out, another
// library's own exception) is put in our words, so that the operator never
// sees a C++ library's type or text.
#pragma once

#include <baza_data/db_error.h>

#include <exception>

namespace tariffload {

baza::DbError ownError(const std::exception_ptr& error);

} // namespace tariffload
