// Console facts the CDU stand-in needs.
#pragma once

namespace platform {

// True when standard input is an interactive terminal.
bool stdinIsTerminal();

// True when standard output is a terminal that shows ANSI colour sequences (switched on where
// the console needs it).
bool enableTerminalColours();

}  // namespace platform
