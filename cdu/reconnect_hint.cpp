/*
 * Holds the hint as one text with its own line breaks inside and none at the end, which the
 * printer must add.
 */
#include "cdu/reconnect_hint.h"

namespace cdu {

const char* const kReconnectHint =
    "tavisk-cdu: the gauge has not come back. A gauge finds a restarted tavisk-cdu by itself\n"
    "  only with the DWORD value Reconnect=1 under\n"
    "  HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0 (on Linux in the registry file);\n"
    "  without it, load the aircraft again. See \"Fly from a tablet\" in the README.";

}  // namespace cdu
