// Our own forms of the clear-text sign-in plugins (mysql_clear_password and
// dialog), in place of Connector/C's: they send the password only when the
// settings allow it and the connection is encrypted; otherwise a server that
// asks for one gets nothing, and the refusal names what it asked for.
#pragma once

#include <baza_data/own_text.h>

#include <string>

struct st_mysql;

namespace baza {

// Registers them at the first call of the process (Connector/C keeps a plugin
// under its name until the process ends) and tells them whether the next
// connection may use them; whether they are in place (not when the library
// holds its own built in).
bool clearTextGuardsInPlace(st_mysql* mysql, bool cleartextAllowed);

// The plugin a stand-in refused since the last forgetRefusedSignIn(); empty when none.
std::string refusedSignIn();
void forgetRefusedSignIn();

// The refusal shown when a server asked for `plugin` and got nothing.
OwnText clearTextRefusal(const std::string& plugin);

} // namespace baza
