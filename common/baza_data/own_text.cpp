/*
 * Keeps each text in two forms, English and shown, and fills its placeholders only when it is read
 * out. translate() makes the pair by asking the connected function, or repeats the English when
 * none is connected. arg() stores values beside the last piece, and english() and shown() walk the
 * pieces and their arguments recursively, each in its own form. The connected function is shared
 * by the whole process; changing it leaves texts already made as they are.
 */
#include <baza_data/own_text.h>

#include <utility>

namespace baza {
namespace {

TranslateFunction& translateFunction() {
    static TranslateFunction function = nullptr;
    return function;
}

std::string withNumber(std::string text, int n) {
    if (n < 0)
        return text;
    const std::string number = std::to_string(n);
    for (size_t at = text.find("%n"); at != std::string::npos; at = text.find("%n", at)) {
        text.replace(at, 2, number);
        at += number.size();
    }
    return text;
}

// %1 ... %9 of `text` replaced by the arguments, in one pass.
template <class Form>
std::string filled(const std::string& text, const std::vector<OwnText>& args, Form form) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A placeholder without an argument stays as written: "%1 of %2" with the single value "a"
        // gives "a of %2". Only one digit is read, so "%10" is %1 followed by a 0.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t k = static_cast<size_t>(text[i + 1] - '1');
            if (k < args.size()) {
                out += form(args[k]);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

void setTranslateFunction(TranslateFunction function) {
    translateFunction() = function;
}

OwnText::OwnText(std::string untranslated) {
    // Braces evaluate from left to right, so the English copy is made before the string is moved
    // away.
    pieces_.push_back({untranslated, std::move(untranslated), {}});
}

OwnText::OwnText(std::string english, std::string shown) {
    pieces_.push_back({std::move(english), std::move(shown), {}});
}

OwnText& OwnText::arg(const OwnText& value) {
    // An empty text gets an empty piece to hold the value, which then never shows, as there is no
    // placeholder for it.
    if (pieces_.empty())
        pieces_.push_back({});
    pieces_.back().args.push_back(value);
    return *this;
}

OwnText& OwnText::arg(const std::string& value) {
    return arg(OwnText(value));
}

std::string OwnText::english() const {
    std::string out;
    for (const Piece& piece : pieces_)
        out += filled(piece.english, piece.args, [](const OwnText& t) { return t.english(); });
    return out;
}

std::string OwnText::shown() const {
    std::string out;
    for (const Piece& piece : pieces_)
        out += filled(piece.shown, piece.args, [](const OwnText& t) { return t.shown(); });
    return out;
}

OwnText& OwnText::operator+=(const OwnText& more) {
    pieces_.insert(pieces_.end(), more.pieces_.begin(), more.pieces_.end());
    return *this;
}

OwnText& OwnText::operator+=(const std::string& untranslated) {
    // Appended text has no placeholders of its own.
    pieces_.push_back({untranslated, untranslated, {}});
    return *this;
}

OwnText translate(const char* context, const char* source, const char* disambiguation, int n) {
    std::string english = withNumber(source, n);
    if (const TranslateFunction function = translateFunction())
        return OwnText(std::move(english), function(context, source, disambiguation, n));
    std::string shown = english;
    return OwnText(std::move(english), std::move(shown));
}

} // namespace baza
