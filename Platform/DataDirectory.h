#pragma once

#include <QString>

// Where this installation keeps its files. Normally the user's standard folders; with the
// environment variable TALLISK_DATA_DIR set, everything — the ledger stores, the preferences and the
// keychain item's name (KeychainSecretService) — belongs to that folder, so two copies of the app on one machine (two
// watches of a test, say) keep apart and neither signs the other out.
namespace DataDirectory {

inline constexpr const char* kVariable = "TALLISK_DATA_DIR";

// The folder of TALLISK_DATA_DIR as an absolute path; empty when the variable is unset or empty.
QString chosen();
// The ledger stores' folder.
QString stores();
// The preferences' folder.
QString preferences();

} // namespace DataDirectory
