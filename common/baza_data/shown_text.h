// Text from outside as an error message may quote it (a file's name or lines,
// what another session of the server says of itself): printable UTF-8 as it
// stands, every other byte (a NUL, a control character, a byte that is no
// UTF-8) written as \xNN, so that the message shows what the text holds and is
// never cut short or garbled on its way to the operator.
#pragma once

#include <string>
#include <string_view>

namespace baza {

std::string shownText(std::string_view bytes);

} // namespace baza
