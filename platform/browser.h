// This computer's web browser, for a program that serves its own page on loopback.
#pragma once

#include <string>

namespace platform {

// Asks the desktop to open `address` (an http:// address of this program's own) in the user's
// browser, without waiting for it: Windows through the shell, POSIX through xdg-open. False when
// it could not even be asked.
bool openInBrowser(const std::string& address);

}  // namespace platform
