// The connections of an upgrade with the components on them, as the window
// and the command-line runs both use them: MyConnection1 on `baza` (later
// `baza1`), connected at once, and MyConnection2 on `test`, connected by its
// first query.
#pragma once

#include "components.h"

#include <connection.h>

namespace dbupgrade {

class UpgradeSession {
  public:
    // Connects MyConnection1; a failure leaves as baza::DbError.
    UpgradeSession();
    UpgradeSession(const UpgradeSession&) = delete;
    UpgradeSession& operator=(const UpgradeSession&) = delete;

    Components& components() { return components_; }

  private:
    baza::Connection mainConnection_;
    baza::Connection versionConnection_;
    Components components_;
};

} // namespace dbupgrade
