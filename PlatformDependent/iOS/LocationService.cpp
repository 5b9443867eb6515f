/*
 * Stores the last location, the last heading and a status for each in file-level variables,
 * replaced whole by the setters and put back to defaults by ResetLocationService.
 */
#include "PlatformDependent/iOS/LocationService.h"

namespace
{
    LastLocation gLocation;
    LastHeading gHeading;
    LocationServiceStatus gLocationStatus = kLocationServiceStopped;
    LocationServiceStatus gHeadingStatus = kLocationServiceStopped;
}

void SetLastLocation(const LastLocation& location) { gLocation = location; }
// Returns a reference to the stored record, so the next SetLastLocation changes what a holder
// sees; copy it to keep a reading.
const LastLocation& GetLastLocation() { return gLocation; }
void SetLastHeading(const LastHeading& heading) { gHeading = heading; }
const LastHeading& GetLastHeading() { return gHeading; }
void SetLocationStatus(LocationServiceStatus status) { gLocationStatus = status; }
LocationServiceStatus GetLocationStatus() { return gLocationStatus; }
void SetHeadingStatus(LocationServiceStatus status) { gHeadingStatus = status; }
LocationServiceStatus GetHeadingStatus() { return gHeadingStatus; }

void ResetLocationService()
{
    gLocation = LastLocation();
    gHeading = LastHeading();
    gLocationStatus = kLocationServiceStopped;
    gHeadingStatus = kLocationServiceStopped;
}
