// The cp1251 table against the platform's own converter: glibc's iconv on
// Linux, the Windows API (without best-fit substitutes) on Windows. Every
// Unicode character is tried, so the two platforms accept and refuse exactly
// the same characters, and none is dropped.
#include <baza_data/db_error.h>
#include <baza_data/text_codec.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

using namespace baza;

namespace {

std::string utf8Of(char32_t ch) {
    std::string s;
    if (ch < 0x80) {
        s += static_cast<char>(ch);
    } else if (ch < 0x800) {
        s += static_cast<char>(0xC0 | (ch >> 6));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        s += static_cast<char>(0xE0 | (ch >> 12));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (ch >> 18));
        s += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return s;
}

std::optional<std::string> ourEncoding(const std::string& utf8) {
    try {
        return utf8ToCp1251(utf8, "f");
    } catch (const DbError&) {
        return std::nullopt;
    }
}

#ifdef _WIN32
// The byte that Windows gives for `ch`, when it has one of its own: no
// best-fit substitute and no default character.
std::optional<std::string> platformEncoding(char32_t ch) {
    std::wstring wide;
    if (ch < 0x10000) {
        wide += static_cast<wchar_t>(ch);
    } else {
        wide += static_cast<wchar_t>(0xD800 + ((ch - 0x10000) >> 10));
        wide += static_cast<wchar_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    }
    char out[8];
    BOOL usedDefault = FALSE;
    const int n =
        WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                            out, sizeof out, nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return std::nullopt;
    return std::string(out, static_cast<size_t>(n));
}

std::optional<std::string> platformDecoding(unsigned char byte) {
    const char in = static_cast<char>(byte);
    wchar_t wide[2];
    const int n = MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, wide, 2);
    if (n != 1)
        return std::nullopt;
    std::string utf8 = utf8Of(wide[0]);
    return utf8;
}

// Windows reads 0x98 as the C1 control U+0098 and writes it back; glibc has no
// character there. The codec keeps the one behaviour of both platforms: no
// character at 0x98.
constexpr bool platformOnly(char32_t ch) {
    return ch == 0x98;
}
#else
std::optional<std::string> convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || srcLeft != 0)
        return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

std::optional<std::string> platformEncoding(char32_t ch) {
    std::optional<std::string> bytes = convert("CP1251", "UTF-8", utf8Of(ch));
    // glibc drops the tag characters U+E0000..U+E007F without a word; a
    // character that would vanish is refused like any other.
    if (bytes && bytes->empty())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> platformDecoding(unsigned char byte) {
    return convert("UTF-8", "CP1251", std::string(1, static_cast<char>(byte)));
}

constexpr bool platformOnly(char32_t) {
    return false;
}
#endif

} // namespace

TEST(TextCodecPlatform, AcceptsExactlyTheCharactersThePlatformMapsToCp1251) {
    int accepted = 0;
    for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
        if (ch >= 0xD800 && ch <= 0xDFFF)
            continue;
        const std::string utf8 = utf8Of(ch);
        const std::optional<std::string> ours = ourEncoding(utf8);
        const std::optional<std::string> platform =
            platformOnly(ch) ? std::nullopt : platformEncoding(ch);
        EXPECT_EQ(ours, platform) << "U+" << std::hex << static_cast<unsigned>(ch);
        if (ours)
            ++accepted;
    }
    // ASCII and every byte above it but one.
    EXPECT_EQ(accepted, 255);
}

TEST(TextCodecPlatform, ReadsEveryByteAsThePlatformDoes) {
    for (int byte = 0; byte < 256; ++byte) {
        const char ch = static_cast<char>(byte);
        std::optional<std::string> platform = platformDecoding(static_cast<unsigned char>(byte));
        if (platformOnly(static_cast<char32_t>(byte)) || !platform)
            platform = "\xEF\xBF\xBD";
        EXPECT_EQ(cp1251ToUtf8(std::string(1, ch)), *platform) << "byte " << byte;
    }
}

TEST(TextCodecPlatform, RefusesMalformedUtf8AtItsCharacter) {
    const std::pair<std::string, int> cases[] = {
        {"ab\x80", 2},              // a continuation byte alone (named by the character before it)
        {"\xC0\x80", 1},            // an overlong form of U+0000
        {"a\xED\xA0\x80", 2},       // a surrogate
        {"Ана\xF4\x90\x80\x80", 4}, // beyond U+10FFFF
        {"Ан\xD0", 3},              // cut off at the end
        {"\xD0\x41", 1},            // a lead byte without its continuation
    };
    for (const auto& [text, position] : cases) {
        try {
            utf8ToCp1251(text, "Field 'ime'");
            ADD_FAILURE() << "accepted byte string of length " << text.size();
        } catch (const DbError& e) {
            EXPECT_EQ(std::string(e.what()), "Field 'ime': character " + std::to_string(position) +
                                                 " cannot be stored in code page 1251");
        }
#ifndef _WIN32
        EXPECT_EQ(convert("CP1251", "UTF-8", text), std::nullopt);
#endif
    }
}

TEST(TextCodecPlatform, RefusesATagCharacterInsteadOfDroppingIt) {
    try {
        utf8ToCp1251("Ана\xF3\xA0\x80\x81", "Field 'ime'");
        ADD_FAILURE() << "accepted a tag character";
    } catch (const DbError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Field 'ime': character 4 cannot be stored in code page 1251");
    }
}
