// Text from a file as an error message may quote it: printable UTF-8 as it
// stands, every other byte (a NUL, a control character, a byte that is no
// UTF-8) written as \xNN, so that the message shows what the file holds and is
// never cut short or garbled on its way to the operator.
#pragma once

#include <string>
#include <string_view>

namespace tariffload {

std::string shownText(std::string_view bytes);

} // namespace tariffload
