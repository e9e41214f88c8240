// The connections of an upgrade with the catalogue's objects on them, as the window
// and the command-line runs both use them: MyConnection1 on `baza` (later
// `baza1`), connected at once, and MyConnection2 on `test`, connected by its
// first query. Every wait of theirs for a lock is bounded, so that a table
// held by the application ends the upgrade instead of stopping it for a day.
#pragma once

#include "catalogue_objects.h"

#include <baza_data/connection.h>

namespace dbupgrade {

// How long a statement of the upgrade waits for a lock that another session holds.
inline constexpr int kLockWaitSeconds = 30;

class UpgradeConnections {
  public:
    // Connects MyConnection1; a failure leaves as baza::DbError.
    UpgradeConnections();
    UpgradeConnections(const UpgradeConnections&) = delete;
    UpgradeConnections& operator=(const UpgradeConnections&) = delete;

    CatalogueObjects& objects() { return objects_; }
    baza::Connection& mainConnection() { return mainConnection_; }
    baza::Connection& versionConnection() { return versionConnection_; }

  private:
    baza::Connection mainConnection_;
    baza::Connection versionConnection_;
    CatalogueObjects objects_;
};

} // namespace dbupgrade
