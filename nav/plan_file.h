// Writing flight plan files: file names, XML text and lines, a write that never leaves a
// partial file.
#pragma once

#include <string>

namespace nav {

// True when the name (without ".pln") is a plain file name that is valid on Windows: no path
// separators or other reserved characters, no control characters, no "..", no trailing dot or
// blank, not a reserved device name.
bool isValidPlanFileName(const char* name);

// "TAVISK-%s to %s" with every character that cannot stand in a file name replaced by '-'.
std::string defaultPlanFileName(const char* departure, const char* arrival);

// The text with the XML special characters as entities.
std::string xmlEscaped(const char* text);

// Appends one printf-formatted line; "\n" becomes CR LF on disk, as the simulator writes them.
__attribute__((format(printf, 2, 3))) void appendLine(std::string& out, const char* format, ...);

// The file's waypoint type of an ICAO key's kind letter ('A', 'V', 'N'; anything else is an
// intersection).
const char* waypointType(char kind);

// Writes the whole text to a temporary file beside the target, then renames it over the target;
// creates the folder when missing. The path is UTF-8 (see platform/files.h). False on any
// failure, and no partial file is left behind.
bool writeFileReplacing(const std::string& target, const std::string& text);

// The simulator's flight plan folder name under the documents folder; looked up once.
const char* planFolderName();

}  // namespace nav
