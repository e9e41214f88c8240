#include "firm_names.h"

#include "step_error.h"

namespace dbupgrade {

std::string upperLatin(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 0x20);
    return out;
}

std::string beginsWithPattern(std::string_view name) {
    std::string pattern;
    pattern.reserve(name.size() + 8);
    for (char c : name) {
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

void normaliseFirmNames(baza::Query& typedNames, baza::Query& registeredNames,
                        baza::Statement& rewrite) {
    inComponent(typedNames.name(), [&] {
        typedNames.close();
        typedNames.open();
    });
    for (typedNames.first(); !typedNames.eof(); typedNames.next()) {
        const baza::Value name = typedNames.field("stfirma");
        if (!name || name->empty())
            continue;
        inComponent(registeredNames.name(), [&] {
            registeredNames.close();
            registeredNames.setParam(0, beginsWithPattern(*name));
            registeredNames.open();
        });
        if (registeredNames.rowCount() == 0)
            continue;
        registeredNames.first();
        const baza::Value registered = registeredNames.field("ime");
        rewrite.setParam(0, registered ? baza::Value(upperLatin(*registered)) : baza::Value());
        rewrite.setParam(1, name);
        inComponent(rewrite.name(), [&] { rewrite.execute(); });
    }
}

} // namespace dbupgrade
