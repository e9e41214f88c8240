// Conversion between the programs' UTF-8 text and the cp1251 bytes that the
// databases store and the connection carries.
#pragma once

#include <string>
#include <string_view>

namespace baza {

// Strict: a character that cp1251 cannot hold raises DbError naming `what`
// (a field or statement name); nothing is replaced by "?".
std::string utf8ToCp1251(std::string_view utf8, std::string_view what);

// Every cp1251 byte has a character except 0x98; that byte reads as U+FFFD.
std::string cp1251ToUtf8(std::string_view cp1251);

} // namespace baza
