// The reading of UTF-8, and conversion between the programs' UTF-8 text and
// the cp1251 bytes that the databases store and the connection carries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace baza {

// Strict: a character that cp1251 cannot hold raises DbError naming `what`
// (a field or statement name); nothing is replaced by "?".
std::string utf8ToCp1251(std::string_view utf8, std::string_view what);

// Every cp1251 byte has a character except 0x98; that byte reads as U+FFFD.
std::string cp1251ToUtf8(std::string_view cp1251);

// One character of UTF-8 text: the character and the length in bytes of its
// sequence; length 0 where the bytes are not well-formed UTF-8.
struct Utf8Char {
    char32_t ch = 0;
    size_t length = 0;
};

// The character whose sequence starts at byte `pos` of `s`. Overlong forms,
// surrogates, values beyond U+10FFFF, a continuation byte without its lead and
// a sequence cut short are not well-formed. The one reading of UTF-8 for the
// strict conversion above and for text quoted in messages.
Utf8Char utf8CharAt(std::string_view s, size_t pos);

} // namespace baza
