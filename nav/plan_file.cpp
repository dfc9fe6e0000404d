// Flight plan export as an AceXML .pln file in the simulator's flight plan folder.
#include "nav/export.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fmc/fmc.h"
#include "fmc/text.h"
#include "gauge/log.h"
#include "nav/geo.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/library.h"

namespace nav {

namespace {

constexpr const char* kFallbackPlanFolder = "Prepar3D v3 Files";

bool isReservedCharacter(unsigned char c) {
    return c < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr;
}

bool isDeviceName(const char* name) {
    // The part before the first dot, trailing blanks ignored, names a device on Windows.
    size_t length = std::strcspn(name, ".");
    while (length > 0 && name[length - 1] == ' ') {
        --length;
    }
    char base[8] = {};
    if (length == 0 || length >= sizeof base) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        base[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    }
    static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices) {
        if (std::strcmp(base, device) == 0) {
            return true;
        }
    }
    return length == 4 &&
           (std::strncmp(base, "COM", 3) == 0 || std::strncmp(base, "LPT", 3) == 0) &&
           base[3] >= '0' && base[3] <= '9';
}

// Appends one printf-formatted line; "\n" becomes CR LF on disk, as the simulator writes them.
__attribute__((format(printf, 2, 3))) void appendLine(std::string& out, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    for (const char* c = line; *c != '\0'; ++c) {
        if (*c == '\n') {
            out += "\r\n";
        } else {
            out += *c;
        }
    }
}

const char* waypointType(char kind) {
    switch (kind) {
        case 'A':
            return "Airport";
        case 'V':
            return "VOR";
        case 'N':
            return "NDB";
        default:
            return "Intersection";
    }
}

}  // namespace

bool isValidPlanFileName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c) {
        if (isReservedCharacter(static_cast<unsigned char>(*c))) {
            return false;
        }
    }
    if (std::strstr(name, "..") != nullptr) {
        return false;
    }
    char last = name[std::strlen(name) - 1];
    if (last == '.' || last == ' ') {
        return false;
    }
    return !isDeviceName(name);
}

std::string defaultPlanFileName(const char* departure, const char* arrival) {
    std::string name = "TAVISK-";
    name += departure != nullptr ? departure : "";
    name += " to ";
    name += arrival != nullptr ? arrival : "";
    for (char& c : name) {
        if (isReservedCharacter(static_cast<unsigned char>(c))) {
            c = '-';
        }
    }
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] == '.' && name[i - 1] == '.') {
            name[i] = '-';
        }
    }
    if (name.back() == '.' || name.back() == ' ') {
        name.back() = '-';
    }
    return name;
}

std::string xmlEscaped(const char* text) {
    std::string out;
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
        switch (*c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += *c;
                break;
        }
    }
    return out;
}

bool writeFileReplacing(const std::string& target, const std::string& text) {
    if (!platform::createParentFolders(target)) {
        return false;
    }
    std::string temporary = target + ".tmp";
    std::FILE* file = platform::openForWriting(temporary);
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fflush(file) == 0 && written;
    written = std::ferror(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written) {
        written = platform::replaceFile(temporary, target);
    }
    if (!written) {
        platform::removeFile(temporary);
    }
    return written;
}

const char* planFolderName() {
    // Looked up once per module lifetime; an empty result is looked up again next time.
    static char planFolder[260] = "";
    if (planFolder[0] != '\0') {
        return planFolder;
    }
    logLine("Reading flight path from language.dll");
    platform::LibraryHandle language = platform::openResourceLibrary("Language.dll");
    if (language == nullptr) {
        return kFallbackPlanFolder;
    }
    if (!platform::libraryString(language, 36893, planFolder, sizeof planFolder) &&
        !platform::libraryString(language, 36864, planFolder, sizeof planFolder)) {
        planFolder[0] = '\0';
        platform::closeLibrary(language);
        return kFallbackPlanFolder;
    }
    logLine("Successful... %s", planFolder);
    platform::closeLibrary(language);
    return planFolder;
}

}  // namespace nav

namespace fmc {

bool FMC::exportFlightPlan() {
    if (!planActive || planWaypoints == nullptr || planCount == 0) {
        setMessage("NO ROUTE");
        return false;
    }
    const nav::PlanWaypoint& first = planWaypoints[0];
    const nav::PlanWaypoint& last = planWaypoints[planCount - 1];
    std::string fileName;
    if (!isEmpty(scratchpad)) {
        // Typed by the pilot: it must name a file inside the plan folder.
        if (!nav::isValidPlanFileName(scratchpad)) {
            logLine("Not a file name: '%s'", scratchpad);
            return false;
        }
        fileName = scratchpad;
    } else {
        fileName = nav::defaultPlanFileName(first.ident, last.ident);
    }
    std::string documents = platform::documentsFolder();
    if (documents.empty()) {
        return false;
    }
    // UTF-8 from the documents folder to the file, whatever the user's name.
    const char separator = platform::pathSeparator();
    std::string path = documents;
    if (path.back() != separator) {
        path += separator;
    }
    path.append(nav::planFolderName()).append(1, separator).append(fileName).append(".pln");
    logLine("Exporting FPLN to %s", path.c_str());

    std::string dep = nav::xmlEscaped(first.ident);
    std::string arr = nav::xmlEscaped(last.ident);
    std::string depRunway = nav::xmlEscaped(departureRunway);
    std::string depSuffix;
    if (!isEmpty(departureRunway)) {
        depSuffix.append("/").append(depRunway);
    }
    std::string arrSuffix;
    if (!isEmpty(arrivalRunway)) {
        arrSuffix.append("/").append(nav::xmlEscaped(arrivalRunway));
    }

    std::string text;
    nav::appendLine(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n");
    nav::appendLine(text, "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\n");
    nav::appendLine(text, "\t<Descr>AceXML Document</Descr>\n");
    nav::appendLine(text, "\t<FlightPlan.FlightPlan>\n");
    nav::appendLine(text, "\t\t<Title>%s to %s</Title>\n", dep.c_str(), arr.c_str());
    nav::appendLine(text, "\t\t<Descr>TAVISK - %s%s, %s%s</Descr>\n", dep.c_str(),
                    depSuffix.c_str(), arr.c_str(), arrSuffix.c_str());
    nav::appendLine(text, "\t\t<FPType>IFR</FPType>\n");
    nav::appendLine(text, "\t\t<RouteType>HighAlt</RouteType>\n");
    nav::appendLine(text, "\t\t<CruisingAlt>%d</CruisingAlt>\n", cruiseAltitude);
    nav::appendLine(text, "\t\t<DepartureID>%s</DepartureID>\n", dep.c_str());
    nav::appendLine(text, "\t\t<DepartureLLA>%s,%s,%+010.2f</DepartureLLA>\n",
                    nav::latitudeFileText(first.latitude), nav::longitudeFileText(first.longitude),
                    first.altitude);
    nav::appendLine(text, "\t\t<DestinationID>%s</DestinationID>\n", arr.c_str());
    nav::appendLine(text, "\t\t<DestinationLLA>%s,%s,%+010.2f</DestinationLLA>\n",
                    nav::latitudeFileText(last.latitude), nav::longitudeFileText(last.longitude),
                    last.altitude);
    if (!depSuffix.empty()) {
        nav::appendLine(text, "\t\t<DeparturePosition>%s</DeparturePosition>\n", depRunway.c_str());
    }
    nav::appendLine(text, "\t\t<DepartureName>%s</DepartureName>\n", dep.c_str());
    nav::appendLine(text, "\t\t<DestinationName>%s</DestinationName>\n", arr.c_str());
    nav::appendLine(text, "\t\t<AppVersion>\n");
    nav::appendLine(text, "\t\t\t<AppVersionMajor>10</AppVersionMajor>\n");
    nav::appendLine(text, "\t\t\t<AppVersionBuild>60905</AppVersionBuild>\n");
    nav::appendLine(text, "\t\t</AppVersion>\n");
    for (uint32_t i = 0; i < planCount; ++i) {
        const nav::PlanWaypoint& entry = planWaypoints[i];
        std::string ident = nav::xmlEscaped(entry.ident);
        nav::appendLine(text, "\t\t<ATCWaypoint id=\"%s\">\n", ident.c_str());
        nav::appendLine(text, "\t\t\t<ATCWaypointType>%s</ATCWaypointType>\n",
                        nav::waypointType(entry.icao[0]));
        nav::appendLine(text, "\t\t\t<WorldPosition>%s,%s,+000000.00</WorldPosition>\n",
                        nav::latitudeFileText(entry.latitude),
                        nav::longitudeFileText(entry.longitude));
        if (!isEmpty(entry.airway)) {
            nav::appendLine(text, "\t\t\t<ATCAirway>%s</ATCAirway>\n",
                            nav::xmlEscaped(entry.airway).c_str());
        }
        nav::appendLine(text, "\t\t\t<ICAO>\n");
        char region[3] = {};
        if (entry.icao[0] != '\0') {
            region[0] = entry.icao[1];
            region[1] = region[0] != '\0' ? entry.icao[2] : '\0';
        }
        if (region[0] != '\0') {
            nav::appendLine(text, "\t\t\t\t<ICAORegion>%s</ICAORegion>\n",
                            nav::xmlEscaped(region).c_str());
        }
        nav::appendLine(text, "\t\t\t\t<ICAOIdent>%s</ICAOIdent>\n", ident.c_str());
        nav::appendLine(text, "\t\t\t</ICAO>\n");
        nav::appendLine(text, "\t\t</ATCWaypoint>\n");
    }
    nav::appendLine(text, "\t</FlightPlan.FlightPlan>\n");
    nav::appendLine(text, "</SimBase.Document>\n");

    if (!nav::writeFileReplacing(path, text)) {
        logLine("Writing %s failed", path.c_str());
        return false;
    }
    return true;
}

}  // namespace fmc
