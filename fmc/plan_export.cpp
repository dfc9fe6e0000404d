// Flight plan export as an AceXML .pln file in the simulator's flight plan folder.
#include <cstdint>
#include <string>

#include "fmc/fmc.h"
#include "gauge/log.h"
#include "nav/geo.h"
#include "nav/plan_file.h"
#include "platform/folders.h"
#include "textutil/bounded.h"

namespace fmc {

// Builds the whole document in memory from the mirror that syncFlightPlan fills, and touches the
// disk only at the end, so an early return leaves no partial file. Only a missing plan sets a
// message here; the other failures show in the false result.
bool FMC::exportFlightPlan() {
    if (!planActive || planWaypoints == nullptr || planCount == 0) {
        setMessage("NO ROUTE");
        return false;
    }
    // The first and last entries serve as departure and arrival; in a plan of one waypoint they
    // are the same entry.
    const nav::PlanWaypoint& first = planWaypoints[0];
    const nav::PlanWaypoint& last = planWaypoints[planCount - 1];
    std::string fileName;
    if (!textutil::isEmpty(scratchpad)) {
        // Typed by the pilot: it must name a file inside the plan folder.
        if (!nav::isValidPlanFileName(scratchpad)) {
            logLine("Not a file name: '%s'", scratchpad);
            return false;
        }
        // The extension is added below, so the pilot types the name without it: EGLLLFPG becomes
        // EGLLLFPG.pln.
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
    // Reading the last character is valid because an empty folder has already returned.
    if (path.back() != separator) {
        path += separator;
    }
    path.append(nav::planFolderName()).append(1, separator).append(fileName).append(".pln");
    logLine("Exporting FPLN to %s", path.c_str());

    // Idents and runways are escaped before they enter the text, as a character such as & would
    // otherwise break the XML.
    std::string dep = nav::xmlEscaped(first.ident);
    std::string arr = nav::xmlEscaped(last.ident);
    std::string depRunway = nav::xmlEscaped(departureRunway);
    // Stays empty without a chosen runway, which drops the slash from the description and, further
    // down, the whole DeparturePosition element.
    std::string depSuffix;
    if (!textutil::isEmpty(departureRunway)) {
        depSuffix.append("/").append(depRunway);
    }
    std::string arrSuffix;
    if (!textutil::isEmpty(arrivalRunway)) {
        arrSuffix.append("/").append(nav::xmlEscaped(arrivalRunway));
    }

    std::string text;
    nav::appendLine(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n");
    nav::appendLine(text, "<SimBase.Document Type=\"AceXML\" version=\"1,0\">\n");
    nav::appendLine(text, "\t<Descr>AceXML Document</Descr>\n");
    nav::appendLine(text, "\t<FlightPlan.FlightPlan>\n");
    nav::appendLine(text, "\t\t<Title>%s to %s</Title>\n", dep.c_str(), arr.c_str());
    // parseRunwayToken in the plan sync reads this line back: it checks the TAVISK prefix, splits
    // at the comma and takes the runway after the slash. A change to any of these here must be
    // made there too. Without a departure runway the line reads "TAVISK - EGLL, LFPG/26R", and the
    // sync finds no departure runway.
    nav::appendLine(text, "\t\t<Descr>TAVISK - %s%s, %s%s</Descr>\n", dep.c_str(),
                    depSuffix.c_str(), arr.c_str(), arrSuffix.c_str());
    nav::appendLine(text, "\t\t<FPType>IFR</FPType>\n");
    nav::appendLine(text, "\t\t<RouteType>HighAlt</RouteType>\n");
    // The simulator's planner reads this file: a level typed at or below 0 (the pages keep it as
    // typed) gives way to the plan's own.
    int32_t cruise = cruiseAltitude > 0       ? cruiseAltitude
                     : planCruiseAltitude > 0 ? planCruiseAltitude
                                              : kInitialCruiseAltitude;
    nav::appendLine(text, "\t\t<CruisingAlt>%d</CruisingAlt>\n", cruise);
    nav::appendLine(text, "\t\t<DepartureID>%s</DepartureID>\n", dep.c_str());
    // The altitude is in feet, converted by the sync, and is padded to ten characters with its
    // sign: 1234.5 becomes +001234.50 and -12 becomes -000012.00.
    nav::appendLine(text, "\t\t<DepartureLLA>%s,%s,%+010.2f</DepartureLLA>\n",
                    nav::latitudeFileText(first.latitude), nav::longitudeFileText(first.longitude),
                    first.altitude);
    nav::appendLine(text, "\t\t<DestinationID>%s</DestinationID>\n", arr.c_str());
    nav::appendLine(text, "\t\t<DestinationLLA>%s,%s,%+010.2f</DestinationLLA>\n",
                    nav::latitudeFileText(last.latitude), nav::longitudeFileText(last.longitude),
                    last.altitude);
    // Uses the runway without the slash that the description needs.
    if (!depSuffix.empty()) {
        nav::appendLine(text, "\t\t<DeparturePosition>%s</DeparturePosition>\n", depRunway.c_str());
    }
    nav::appendLine(text, "\t\t<DepartureName>%s</DepartureName>\n", dep.c_str());
    nav::appendLine(text, "\t\t<DestinationName>%s</DestinationName>\n", arr.c_str());
    nav::appendLine(text, "\t\t<AppVersion>\n");
    nav::appendLine(text, "\t\t\t<AppVersionMajor>10</AppVersionMajor>\n");
    nav::appendLine(text, "\t\t\t<AppVersionBuild>60905</AppVersionBuild>\n");
    nav::appendLine(text, "\t\t</AppVersion>\n");
    // Writes every mirrored waypoint in plan order, the departure and the arrival included.
    for (uint32_t i = 0; i < planCount; ++i) {
        const nav::PlanWaypoint& entry = planWaypoints[i];
        std::string ident = nav::xmlEscaped(entry.ident);
        nav::appendLine(text, "\t\t<ATCWaypoint id=\"%s\">\n", ident.c_str());
        nav::appendLine(text, "\t\t\t<ATCWaypointType>%s</ATCWaypointType>\n",
                        nav::waypointType(entry.icao[0]));
        // The altitude is a constant zero in the same ten-character form; the mirrored altitude of
        // a waypoint is written only for the two ends, above.
        nav::appendLine(text, "\t\t\t<WorldPosition>%s,%s,+000000.00</WorldPosition>\n",
                        nav::latitudeFileText(entry.latitude),
                        nav::longitudeFileText(entry.longitude));
        // The first waypoint has no airway, since the sync reads one only from the second entry
        // on.
        if (!textutil::isEmpty(entry.airway)) {
            nav::appendLine(text, "\t\t\t<ATCAirway>%s</ATCAirway>\n",
                            nav::xmlEscaped(entry.airway).c_str());
        }
        nav::appendLine(text, "\t\t\t<ICAO>\n");
        // Two region characters and a terminator, taken from the second and third characters of
        // the key: one that starts with VLF gives LF. Each character is read only if the one
        // before it is not the terminator, so bytes left behind a short key are not picked up.
        char region[3] = {};
        if (entry.icao[0] != '\0') {
            region[0] = entry.icao[1];
            region[1] = region[0] != '\0' ? entry.icao[2] : '\0';
        }
        // A key that is empty or one character long has no region, and the element is left out.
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

    // The text is complete at this point, closing tags included.
    if (!nav::writeFileReplacing(path, text)) {
        logLine("Writing %s failed", path.c_str());
        return false;
    }
    return true;
}

}  // namespace fmc
