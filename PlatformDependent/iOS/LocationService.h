#pragma once
// The engine's record of the device's last location and heading, written by the shell's location
// delegate as the platform reports them. Main thread only.

// The state of location or heading updates.
enum LocationServiceStatus
{
    kLocationServiceStopped = 0,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3
};

struct LastLocation
{
    double timestamp = 0; // seconds since 1970
    float latitude = 0, longitude = 0, altitude = 0;
    float horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct LastHeading
{
    // Degrees in [0, 360), turned into the content's orientation.
    float magneticHeading = 0, trueHeading = 0;
    // The raw magnetic vector (x and y turned into the content's orientation).
    float x = 0, y = 0, z = 0;
    double timestamp = 0;
};

void SetLastLocation(const LastLocation& location);
const LastLocation& GetLastLocation();
void SetLastHeading(const LastHeading& heading);
const LastHeading& GetLastHeading();
void SetLocationStatus(LocationServiceStatus status);
LocationServiceStatus GetLocationStatus();
void SetHeadingStatus(LocationServiceStatus status);
LocationServiceStatus GetHeadingStatus();
// Both records cleared and both states stopped (tests, engine restarts).
void ResetLocationService();
