// Console facts the CDU stand-in needs.
#pragma once

namespace platform {

// True when standard input is an interactive terminal.
bool stdinIsTerminal();

// True when standard output is a terminal that shows ANSI colour sequences (switched on where
// the console needs it).
bool enableTerminalColours();

// Sends the program's UTF-8 texts to the console as UTF-8 (a Windows console otherwise reads
// them in its own code page: "°" shows as two characters).
void useUtf8Output();

// True when the console window is this program's own and closes when it ends: started from a
// shortcut or Explorer, not from a console the user opened.
bool consoleClosesWithProgram();

// Waits until a key is pressed in the console (or its input ends).
void waitForKey();

}  // namespace platform
