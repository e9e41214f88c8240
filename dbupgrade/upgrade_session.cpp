/*
 * Sets up both connections and the components that work over them, then connects only the main
 * one.
 */
#include "upgrade_session.h"

namespace dbupgrade {

UpgradeSession::UpgradeSession()
    : mainConnection_("MyConnection1", "baza", baza::SqlMode::Lenient),
      versionConnection_("MyConnection2", "test", baza::SqlMode::Lenient),
      components_(mainConnection_, versionConnection_) {
    // Both timeouts are set before either connection is opened.
    mainConnection_.setLockWaitTimeout(kLockWaitSeconds);
    versionConnection_.setLockWaitTimeout(kLockWaitSeconds);
    mainConnection_.connect();
}

} // namespace dbupgrade
