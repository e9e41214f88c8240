#include "firm_names.h"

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

void normaliseFirmNames(baza::Query& qStranski, baza::Query& qFirmi, baza::Statement& AlterS) {
    qStranski.close();
    qStranski.open();
    for (qStranski.first(); !qStranski.eof(); qStranski.next()) {
        const baza::Value name = qStranski.field("stfirma");
        if (!name || name->empty())
            continue;
        qFirmi.close();
        qFirmi.setParam(0, beginsWithPattern(*name));
        qFirmi.open();
        if (qFirmi.rowCount() == 0)
            continue;
        qFirmi.first();
        const baza::Value registered = qFirmi.field("ime");
        AlterS.setParam(0, registered ? baza::Value(upperLatin(*registered)) : baza::Value());
        AlterS.setParam(1, name);
        AlterS.execute();
    }
}

} // namespace dbupgrade
