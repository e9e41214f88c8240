#include "text_codec.h"

#include "db_error.h"

#include <cerrno>
#include <iconv.h>

namespace baza {
namespace {

// One iconv descriptor per direction, opened on first use. The programs have
// one thread, so sharing them is safe.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw DbError(std::string("Text conversion from ") + from + " to " + to +
                          " is not available");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Returns false at the first input sequence that cannot be converted;
    // `bad` is then its offset in the input.
    bool convert(std::string_view in, std::string& out, size_t& bad) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.clear();
        out.resize(in.size() * 4 + 4);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft > 0) {
            if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
                if (errno == E2BIG) {
                    size_t used = out.size() - dstLeft;
                    out.resize(out.size() * 2);
                    dst = out.data() + used;
                    dstLeft = out.size() - used;
                    continue;
                }
                bad = in.size() - srcLeft;
                out.resize(out.size() - dstLeft);
                return false;
            }
        }
        out.resize(out.size() - dstLeft);
        return true;
    }

  private:
    iconv_t cd_;
};

Converter& toCp1251() {
    static Converter c("CP1251", "UTF-8");
    return c;
}

Converter& fromCp1251() {
    static Converter c("UTF-8", "CP1251");
    return c;
}

bool isAscii(std::string_view s) {
    for (unsigned char ch : s)
        if (ch >= 0x80)
            return false;
    return true;
}

// The 1-based character position of byte `pos`. The message names the
// position, never the character: the text may be a password.
size_t characterPosition(std::string_view s, size_t pos) {
    size_t n = 0;
    for (size_t i = 0; i <= pos && i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

std::string utf8ToCp1251(std::string_view utf8, std::string_view what) {
    if (isAscii(utf8))
        return std::string(utf8);
    std::string out;
    size_t bad = 0;
    if (!toCp1251().convert(utf8, out, bad))
        throw DbError(std::string(what) + ": character " +
                      std::to_string(characterPosition(utf8, bad)) +
                      " cannot be stored in code page 1251");
    return out;
}

std::string cp1251ToUtf8(std::string_view cp1251) {
    if (isAscii(cp1251))
        return std::string(cp1251);
    std::string out;
    std::string_view rest = cp1251;
    while (!rest.empty()) {
        std::string part;
        size_t bad = 0;
        if (fromCp1251().convert(rest, part, bad)) {
            out += part;
            break;
        }
        out += part;
        out += "\xEF\xBF\xBD";
        rest.remove_prefix(bad + 1);
    }
    return out;
}

} // namespace baza
