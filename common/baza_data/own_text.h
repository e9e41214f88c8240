// Texts of ours that reach the operator, in the operator's language. The data
// layer links no Qt: the windows' library connects the translation with
// setTranslateFunction(), and until then every text stays English. Each text
// keeps its English form beside the shown one, for logs and support.
//
// Written as translate("context", "English text with %1") so that Qt's lupdate
// finds the texts; %1 ... %9 are filled by arg() in the order of the calls,
// %n by the number that picks the plural form.
#pragma once

#include <string>
#include <vector>

namespace baza {

// Returns the translation of `source` (UTF-8) in `context`, its plural form
// chosen by `n` and %n filled; `source` itself when there is none.
using TranslateFunction = std::string (*)(const char* context, const char* source,
                                          const char* disambiguation, int n);

// Connects the translation; null restores English.
void setTranslateFunction(TranslateFunction function);

class OwnText {
  public:
    OwnText() = default;
    // A text that needs no translation (a name, a message of the server).
    explicit OwnText(std::string untranslated);
    OwnText(std::string english, std::string shown);

    // Fills the next of %1 ... %9 in both forms; a value is never read for
    // placeholders of its own.
    OwnText& arg(const std::string& value);
    OwnText& arg(const char* value) { return arg(std::string(value)); }
    OwnText& arg(long long value) { return arg(std::to_string(value)); }
    OwnText& arg(int value) { return arg(std::to_string(value)); }
    OwnText& arg(unsigned value) { return arg(std::to_string(value)); }
    OwnText& arg(unsigned long value) { return arg(std::to_string(value)); }
    OwnText& arg(unsigned long long value) { return arg(std::to_string(value)); }
    OwnText& arg(const OwnText& value);

    std::string english() const;
    std::string shown() const;

    OwnText& operator+=(const OwnText& more);
    OwnText& operator+=(const std::string& untranslated);
    friend OwnText operator+(OwnText left, const OwnText& right) { return left += right; }
    friend OwnText operator+(OwnText left, const std::string& right) { return left += right; }

  private:
    struct Piece {
        std::string english;
        std::string shown;
        std::vector<OwnText> args;
    };
    std::vector<Piece> pieces_;
};

// The text `source` of `context`, translated; `n` >= 0 picks the plural form
// and fills %n.
OwnText translate(const char* context, const char* source, const char* disambiguation = nullptr,
                  int n = -1);

} // namespace baza
