#include "External/iOS/CoreLocation.h"

#include <algorithm>

const double kCLLocationAccuracyBest = -1;
const double kCLLocationAccuracyKilometer = 1000;

std::vector<CLLocationManager*>& CLLocationManager::Managers()
{
    static std::vector<CLLocationManager*> managers;
    return managers;
}

// The platform's defaults: the best accuracy, no distance filter (-1).
CLLocationManager::CLLocationManager() : m_DesiredAccuracy(kCLLocationAccuracyBest), m_DistanceFilter(-1)
{
    Managers().push_back(this);
}

CLLocationManager::~CLLocationManager()
{
    std::vector<CLLocationManager*>& managers = Managers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void CLLocationManager::deliverLocation(const CLLocation& location)
{
    // A copy: a delegate may make or destroy managers.
    const std::vector<CLLocationManager*> managers = Managers();
    for (CLLocationManager* manager : managers)
    {
        if (!manager->m_UpdatingLocation)
            continue;
        const CLLocation previous = manager->m_Location;
        const bool hadPrevious = manager->m_HasLocation;
        manager->m_Location = location;
        manager->m_HasLocation = true;
        if (manager->m_Delegate != nullptr)
            manager->m_Delegate->didUpdateToLocation(*manager, location, hadPrevious ? &previous : nullptr);
    }
}

void CLLocationManager::deliverHeading(const CLHeading& heading)
{
    const std::vector<CLLocationManager*> managers = Managers();
    for (CLLocationManager* manager : managers)
        if (manager->m_UpdatingHeading && manager->m_Delegate != nullptr)
            manager->m_Delegate->didUpdateHeading(*manager, heading);
}

void CLLocationManager::deliverFailure(int code)
{
    const std::vector<CLLocationManager*> managers = Managers();
    for (CLLocationManager* manager : managers)
        if ((manager->m_UpdatingLocation || manager->m_UpdatingHeading) && manager->m_Delegate != nullptr)
            manager->m_Delegate->didFailWithError(*manager, code);
}
