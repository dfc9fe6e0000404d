// The lasting pairing key, kept in the user's settings folder (pairing.key in TaviskMobile) as
// hex text that only the user may read, so that a restart of tavisk-cdu keeps every tablet
// paired. A file that is missing, damaged or open to others is replaced by a new key; a folder
// that cannot be written leaves a key that lasts until the program ends.
#pragma once

#include <string>

namespace cdu {

struct StoredKey {
    std::string key;      // empty only when the system gives no randomness
    std::string message;  // what the console should say, or empty
    bool kept = false;    // the key file holds the key: a restart keeps it
};

// The key file's path in the settings folder, or empty when there is no settings folder.
std::string pairingKeyPath();

// The key of the file at `path`, or a new one written there.
StoredKey loadPairingKey(const std::string& path);

// A new key written over the file at `path`: every paired browser must pair again. When it
// cannot be written (a read-only folder, a full disk) it is not kept, the file keeps the old
// key and `message` says why, claiming nothing forgotten: the caller tells what that means.
StoredKey replacePairingKey(const std::string& path);

}  // namespace cdu
