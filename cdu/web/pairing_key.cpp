#include "cdu/web/pairing_key.h"

#include <optional>

#include "cdu/web/web_pairing.h"
#include "platform/folders.h"
#include "platform/private_file.h"

namespace cdu {

namespace {

// A key and its line end, with room for a CR; anything longer is no key file of ours.
constexpr std::size_t kMaxKeyFile = 64;

// Writes a new key; when `replace` is false and another tavisk-cdu wrote one first, that one.
// `writeError`, when given, gets why the file could not be written.
StoredKey writeNewKey(const std::string& path, bool replace, const std::string& why,
                      std::string* writeError = nullptr) {
    StoredKey stored;
    std::optional<std::string> key = makePairKey();
    if (!key) {
        stored.message = "tavisk-cdu: no secure random source for the pairing key";
        return stored;
    }
    stored.key = *key;
    if (path.empty()) {
        stored.message = why + "tavisk-cdu: no settings folder to keep the pairing key in (is " +
                         "HOME set?): tablets paired now must pair again when tavisk-cdu restarts";
        return stored;
    }
    std::string error;
    switch (platform::writePrivateFile(path, *key + "\n", replace, error)) {
        case platform::PrivateWrite::Written:
            stored.message = why + "tavisk-cdu: a new pairing key is kept in " + path +
                             ": each tablet pairs once with a pairing address";
            stored.kept = true;
            return stored;
        case platform::PrivateWrite::Exists: {
            // Two started at once: the one that wrote first has the key for both.
            std::string content;
            if (platform::readPrivateFile(path, kMaxKeyFile, content, error) ==
                    platform::PrivateRead::Read &&
                isPairKey(content.substr(0, 32))) {
                stored.key = content.substr(0, 32);
                stored.message.clear();
                stored.kept = true;
                return stored;
            }
            return writeNewKey(path, true, why, writeError);
        }
        case platform::PrivateWrite::Failed:
            break;
    }
    if (writeError != nullptr) {
        *writeError = error;
    }
    stored.message = why + "tavisk-cdu: cannot keep the pairing key in " + path + " (" + error +
                     "): tablets paired now must pair again when tavisk-cdu restarts";
    return stored;
}

// The key of a file's text: 32 hex digits, then at most a line end.
std::optional<std::string> keyOf(const std::string& content) {
    std::string text = content;
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
    }
    return isPairKey(text) ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

std::string pairingKeyPath() {
    std::string folder = platform::settingsFolder();
    return folder.empty() ? folder : folder + platform::pathSeparator() + "pairing.key";
}

StoredKey loadPairingKey(const std::string& path) {
    if (path.empty()) {
        return writeNewKey(path, false, "");
    }
    std::string content;
    std::string error;
    switch (platform::readPrivateFile(path, kMaxKeyFile, content, error)) {
        case platform::PrivateRead::Read:
            if (std::optional<std::string> key = keyOf(content)) {
                return {*key, "", true};
            }
            return writeNewKey(path, true,
                               "tavisk-cdu: the pairing key in " + path +
                                   " is damaged; a new one replaces it, so each tablet must "
                                   "pair again\n");
        case platform::PrivateRead::Missing:
            return writeNewKey(path, false, "");
        case platform::PrivateRead::OpenToOthers:
            return writeNewKey(path, true,
                               "tavisk-cdu: other users of this computer can read " + path +
                                   ", so its key is no secret; a new one that only you can read "
                                   "replaces it, so each tablet must pair again\n");
        case platform::PrivateRead::TooLarge:
            return writeNewKey(path, true,
                               "tavisk-cdu: " + path +
                                   " holds no pairing key (it is too long); a new one replaces "
                                   "it, so each tablet must pair again\n");
        case platform::PrivateRead::Failed:
            break;
    }
    return writeNewKey(path, true,
                       "tavisk-cdu: cannot read the pairing key in " + path + " (" + error +
                           "); a new one replaces it, so each tablet must pair again\n");
}

StoredKey replacePairingKey(const std::string& path) {
    if (path.empty()) {
        // No key was kept either: every start makes a new one.
        return writeNewKey(path, true, "tavisk-cdu: every paired tablet is forgotten\n");
    }
    std::string error;
    StoredKey stored = writeNewKey(path, true, "", &error);
    if (stored.kept) {
        stored.message = "tavisk-cdu: every paired tablet is forgotten\n" + stored.message;
    } else if (!stored.key.empty()) {
        // Said plainly: the file keeps the old key, which a restart takes again.
        stored.message = "tavisk-cdu: cannot write a new pairing key to " + path + " (" + error +
                         "); the key kept there, if any, stays";
    }
    return stored;
}

}  // namespace cdu
