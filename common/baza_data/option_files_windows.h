// Windows only: whether an access list lets anyone change a file.
#pragma once

#include <windows.h>

#include <string>

namespace baza {

// Which of Everyone, Authenticated Users and Users an allowing entry of `dacl`
// lets write, append, or change the access list or owner; empty when none.
// No access list at all lets Everyone do anything. Denying entries are not
// weighed: such a file is refused all the same.
std::string anyoneWhoMayWrite(const ACL* dacl);

} // namespace baza
