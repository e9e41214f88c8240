/*
 * Sets up the two connections of an upgrade and the catalogue objects that work on them.
 */
#include "upgrade_connections.h"

namespace dbupgrade {

UpgradeConnections::UpgradeConnections()
    : mainConnection_("MyConnection1", "baza", baza::SqlMode::Lenient),
      versionConnection_("MyConnection2", "test", baza::SqlMode::Lenient),
      objects_(mainConnection_, versionConnection_) {
    // Both limits are set before connect() opens the main connection.
    mainConnection_.setLockWaitTimeout(kLockWaitSeconds);
    versionConnection_.setLockWaitTimeout(kLockWaitSeconds);
    mainConnection_.connect();
}

} // namespace dbupgrade
