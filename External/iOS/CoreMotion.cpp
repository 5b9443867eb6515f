#include "External/iOS/CoreMotion.h"

#include <algorithm>
#include <vector>

NSOperationQueue::NSOperationQueue() : m_Worker([this] { Run(); }) {}

NSOperationQueue::~NSOperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Changed.notify_all();
    m_Worker.join();
}

void NSOperationQueue::addOperation(std::function<void()> operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Operations.push_back(std::move(operation));
    }
    m_Changed.notify_all();
}

void NSOperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Operations.empty() && !m_Running; });
}

void NSOperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return !m_Operations.empty() || m_Quit; });
        if (m_Operations.empty())
            return;
        std::function<void()> operation = std::move(m_Operations.front());
        m_Operations.pop_front();
        m_Running = true;
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}

bool CMMotionManager::s_AccelerometerAvailable = true;
bool CMMotionManager::s_GyroAvailable = true;
bool CMMotionManager::s_DeviceMotionAvailable = true;

namespace
{
    // Live managers, made and used on the main thread.
    std::vector<CMMotionManager*>& LiveManagers()
    {
        static std::vector<CMMotionManager*> managers;
        return managers;
    }
}

CMMotionManager::CMMotionManager() { LiveManagers().push_back(this); }

CMMotionManager::~CMMotionManager()
{
    stopAccelerometerUpdates();
    auto& live = LiveManagers();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void CMMotionManager::startAccelerometerUpdatesToQueue(NSOperationQueue* queue, AccelerometerHandler handler)
{
    if (!s_AccelerometerAvailable || queue == nullptr || !handler)
        return;
    m_Queue = queue;
    m_Handler = std::make_shared<AccelerometerHandler>(std::move(handler));
}

void CMMotionManager::stopAccelerometerUpdates()
{
    if (m_Queue)
        m_Queue->waitUntilAllOperationsAreFinished();
    m_Queue = nullptr;
    m_Handler.reset();
}

bool CMMotionManager::isAccelerometerActive() const { return m_Handler != nullptr; }

double CMMotionManager::activeAccelerometerInterval()
{
    double interval = 0;
    for (CMMotionManager* manager : LiveManagers())
        if (manager->m_Handler && manager->m_AccelerometerInterval > 0 &&
            (interval == 0 || manager->m_AccelerometerInterval < interval))
            interval = manager->m_AccelerometerInterval;
    return interval;
}

void CMMotionManager::deliverAccelerometerSample(double x, double y, double z, double timestamp)
{
    CMAccelerometerData data;
    data.acceleration = CMAcceleration{ x, y, z };
    data.timestamp = timestamp;
    for (CMMotionManager* manager : LiveManagers())
    {
        if (!manager->m_Handler)
            continue;
        std::shared_ptr<AccelerometerHandler> handler = manager->m_Handler;
        manager->m_Queue->addOperation([handler, data] { (*handler)(&data); });
        manager->m_Queue->waitUntilAllOperationsAreFinished();
    }
}

void CMMotionManager::setAvailabilityForTesting(bool accelerometer, bool gyro, bool deviceMotion)
{
    s_AccelerometerAvailable = accelerometer;
    s_GyroAvailable = gyro;
    s_DeviceMotionAvailable = deviceMotion;
}

CMMotionManager* CMMotionManager::lastLiveManager()
{
    return LiveManagers().empty() ? nullptr : LiveManagers().back();
}
