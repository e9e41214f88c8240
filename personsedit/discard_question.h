// The question asked before a refresh or the closing of the window would
// discard unsaved changes: how many, in the operator's language, answered yes
// or no ("Да" or "Не" in Macedonian).
#pragma once

#include <QString>

#include <cstddef>

class QWidget;

namespace personsedit {

enum class DiscardingAction { Refresh, Close };

// The question's text for `count` unsaved changes (count > 0).
QString discardQuestion(DiscardingAction action, size_t count);

// Asks in a modal box (object name "DiscardConfirmation"); true only on "Да".
bool confirmDiscard(QWidget* parent, DiscardingAction action, size_t count);

} // namespace personsedit
