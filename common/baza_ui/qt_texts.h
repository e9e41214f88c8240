// Qt's own texts that our programs show (a box's button, the command line's
// usage, an edit field's menu), for the languages that Qt itself does not
// translate: they are in our translation file under Qt's own contexts.
#pragma once

#include <vector>

namespace baza {

struct QtText {
    const char* context;
    const char* source;
};

const std::vector<QtText>& qtTextsWeTranslate();

} // namespace baza
