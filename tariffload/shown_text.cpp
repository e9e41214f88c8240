#include "shown_text.h"

#include <baza_data/text_codec.h>

#include <cstdio>

namespace tariffload {
namespace {

// The length of the sequence at `i` when it is a printable character, or 0:
// a byte that is no UTF-8, a control character (C0, DEL, C1).
size_t printableSequence(std::string_view s, size_t i) {
    const baza::Utf8Char c = baza::utf8CharAt(s, i);
    if (c.length == 0 || c.ch < 0x20 || c.ch == 0x7F || (c.ch >= 0x80 && c.ch <= 0x9F))
        return 0;
    return c.length;
}

} // namespace

std::string shownText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        if (const size_t n = printableSequence(bytes, i)) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(bytes[i]));
        out += escaped;
        ++i;
    }
    return out;
}

} // namespace tariffload
