// The property names the stand-in answers, in one fixed table: the id of a property is its
// position here. Kept in byte order so that a name is found by binary search.
#pragma once

#include <cstdint>

namespace sim {

// An X-macro: each use passes another macro as X, and the same rows become enumerators or strings,
// so the id and the text of a property cannot drift apart. A new name goes in at its byte-order
// place, not at the end, or a binary search can miss it and its neighbours. Capitals sort before
// small letters: FlightPlanWaypointType stands before FlightPlanWaypointsNumber because 'T' (0x54)
// is below 's' (0x73). An insertion moves up the id of each later row, so an id saved by one build
// can mean another property in the next.
#define TAVISK_GPS_PROPERTIES(X)                \
    X(FacilityICAO)                             \
    X(FacilityIdent)                            \
    X(FacilityLatitude)                         \
    X(FacilityLongitude)                        \
    X(FacilityName)                             \
    X(FlightPlanActiveWaypoint)                 \
    X(FlightPlanAddWaypoint)                    \
    X(FlightPlanCruisingAltitude)               \
    X(FlightPlanDeleteWaypoint)                 \
    X(FlightPlanDescription)                    \
    X(FlightPlanDirectToDestination)            \
    X(FlightPlanIsActiveFlightPlan)             \
    X(FlightPlanIsActiveWaypointLocked)         \
    X(FlightPlanNewWaypointICAO)                \
    X(FlightPlanNewWaypointIdent)               \
    X(FlightPlanNewWaypointLatitude)            \
    X(FlightPlanNewWaypointLongitude)           \
    X(FlightPlanTitle)                          \
    X(FlightPlanWaypointAirwayIdent)            \
    X(FlightPlanWaypointAltitude)               \
    X(FlightPlanWaypointDistance)               \
    X(FlightPlanWaypointICAO)                   \
    X(FlightPlanWaypointIdent)                  \
    X(FlightPlanWaypointIndex)                  \
    X(FlightPlanWaypointLatitude)               \
    X(FlightPlanWaypointLongitude)              \
    X(FlightPlanWaypointMagneticHeading)        \
    X(FlightPlanWaypointRemainingDistance)      \
    X(FlightPlanWaypointRemainingTotalDistance) \
    X(FlightPlanWaypointType)                   \
    X(FlightPlanWaypointsNumber)                \
    X(IcaoSearchCurrentIcao)                    \
    X(IcaoSearchEnterChar)                      \
    X(IcaoSearchMatchedIcao)                    \
    X(IcaoSearchMatchedIcaosNumber)             \
    X(IcaoSearchStartCursor)                    \
    X(WaypointAirportCurrentFrequency)          \
    X(WaypointAirportCurrentRunway)             \
    X(WaypointAirportElevation)                 \
    X(WaypointAirportFrequenciesNumber)         \
    X(WaypointAirportFrequencyName)             \
    X(WaypointAirportFrequencyType)             \
    X(WaypointAirportFrequencyValue)            \
    X(WaypointAirportICAO)                      \
    X(WaypointAirportIdent)                     \
    X(WaypointAirportLatitude)                  \
    X(WaypointAirportLongitude)                 \
    X(WaypointAirportMagneticVariation)         \
    X(WaypointAirportName)                      \
    X(WaypointAirportRunwayDesignation)         \
    X(WaypointAirportRunwayDirection)           \
    X(WaypointAirportRunwayElevation)           \
    X(WaypointAirportRunwayLatitude)            \
    X(WaypointAirportRunwayLength)              \
    X(WaypointAirportRunwayLongitude)           \
    X(WaypointAirportRunwayWidth)               \
    X(WaypointAirportRunwaysNumber)             \
    X(WaypointNdbElevation)                     \
    X(WaypointNdbFrequency)                     \
    X(WaypointNdbICAO)                          \
    X(WaypointNdbIdent)                         \
    X(WaypointNdbLatitude)                      \
    X(WaypointNdbLongitude)                     \
    X(WaypointNdbName)                          \
    X(WaypointVorElevation)                     \
    X(WaypointVorFrequency)                     \
    X(WaypointVorICAO)                          \
    X(WaypointVorIdent)                         \
    X(WaypointVorLatitude)                      \
    X(WaypointVorLongitude)                     \
    X(WaypointVorName)

// The rows expand without explicit values and so number themselves from 0 in table order:
// FacilityICAO is 0, FacilityIdent 1, FacilityLatitude 2. Count follows the last row and equals
// the number of rows; it is no property. The -1 of findProperty has no enumerator, so test for it
// before casting an id to Prop.
enum class Prop : int32_t {
#define TAVISK_GPS_ENUM(name) name,
    TAVISK_GPS_PROPERTIES(TAVISK_GPS_ENUM)
#undef TAVISK_GPS_ENUM
        Count
};

// The # operator makes a string literal of each row, so the entry at index
// static_cast<int32_t>(Prop::FacilityName) is "FacilityName". Count has no entry here and no null
// closes the array, so bound a loop or an index by kPropertyCount.
constexpr const char* kPropertyNames[] = {
#define TAVISK_GPS_NAME(name) #name,
    TAVISK_GPS_PROPERTIES(TAVISK_GPS_NAME)
#undef TAVISK_GPS_NAME
};

// A valid id satisfies 0 <= id < kPropertyCount; the bound follows the table when rows come or go.
constexpr int32_t kPropertyCount = static_cast<int32_t>(Prop::Count);

// The id of a property name, -1 when unknown. No allocation.
int32_t findProperty(const char* name);

}  // namespace sim
