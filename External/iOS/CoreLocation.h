#pragma once
// The location kit: a location manager that reports the device's position and heading to its
// delegate while updates run. Whoever plays the device (the host's input script, a test) delivers
// locations, headings and failures; each goes at once to the delegate of every manager whose
// matching updates are running. Main thread only.

#include <vector>

struct CLLocation
{
    double timestamp = 0; // seconds since 1970
    double latitude = 0, longitude = 0;
    double altitude = 0;
    double horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct CLHeading
{
    double magneticHeading = 0, trueHeading = 0; // degrees
    double x = 0, y = 0, z = 0;                  // the raw magnetic vector (microtesla)
    double timestamp = 0;
};

class CLLocationManager;

class CLLocationManagerDelegate
{
public:
    virtual ~CLLocationManagerDelegate() = default;
    virtual void didUpdateToLocation(CLLocationManager&, const CLLocation& location, const CLLocation* previous) = 0;
    virtual void didUpdateHeading(CLLocationManager&, const CLHeading& heading) = 0;
    virtual bool shouldDisplayHeadingCalibration(CLLocationManager&) { return false; }
    virtual void didFailWithError(CLLocationManager&, int code) = 0;
};

// The platform's accuracy constants, in metres.
extern const double kCLLocationAccuracyBest;      // -1
extern const double kCLLocationAccuracyKilometer; // 1000

class CLLocationManager
{
public:
    CLLocationManager();
    ~CLLocationManager();
    CLLocationManager(const CLLocationManager&) = delete;
    CLLocationManager& operator=(const CLLocationManager&) = delete;

    CLLocationManagerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(CLLocationManagerDelegate* delegate) { m_Delegate = delegate; }
    double desiredAccuracy() const { return m_DesiredAccuracy; }
    void setDesiredAccuracy(double accuracy) { m_DesiredAccuracy = accuracy; }
    double distanceFilter() const { return m_DistanceFilter; }
    void setDistanceFilter(double metres) { m_DistanceFilter = metres; }

    void startUpdatingLocation() { m_UpdatingLocation = true; }
    void stopUpdatingLocation() { m_UpdatingLocation = false; }
    bool isUpdatingLocation() const { return m_UpdatingLocation; }
    void startUpdatingHeading() { m_UpdatingHeading = true; }
    void stopUpdatingHeading() { m_UpdatingHeading = false; }
    bool isUpdatingHeading() const { return m_UpdatingHeading; }
    // The last location delivered to this manager (none before the first).
    const CLLocation* location() const { return m_HasLocation ? &m_Location : nullptr; }

    static bool locationServicesEnabled() { return true; }
    static bool headingAvailable() { return true; }

    // The device reports: to every manager with the matching updates running; a failure goes to
    // every manager updating either.
    static void deliverLocation(const CLLocation& location);
    static void deliverHeading(const CLHeading& heading);
    static void deliverFailure(int code);

private:
    static std::vector<CLLocationManager*>& Managers();

    CLLocationManagerDelegate* m_Delegate = nullptr;
    double m_DesiredAccuracy;
    double m_DistanceFilter;
    bool m_UpdatingLocation = false;
    bool m_UpdatingHeading = false;
    bool m_HasLocation = false;
    CLLocation m_Location;
};

// The platform's error codes.
enum CLError
{
    kCLErrorLocationUnknown = 0,
    kCLErrorDenied = 1
};
