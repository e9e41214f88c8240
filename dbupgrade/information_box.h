// A message to the operator that is no error: a box titled with the program's
// name, the information icon and one OK button. Tests install their own sink.
#pragma once

#include <functional>
#include <string>

namespace dbupgrade {

using InformationSink = std::function<void(const std::string& text)>;

// Replaces the box; an empty function restores it.
void setInformationSink(InformationSink sink);

void showInformation(const std::string& text);

} // namespace dbupgrade
