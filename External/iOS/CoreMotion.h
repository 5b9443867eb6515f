#pragma once
// The motion kit: the motion manager (accelerometer, gyroscope and device motion, each with an
// availability flag, an update interval and started/stopped state) and the operation queue its
// accelerometer handler runs on, a queue of one worker thread.
//
// No sensor is read here: whoever plays the device (the host's input script, a test) hands samples
// to the live managers (deliverAccelerometerSample, setGyroRate, setDeviceMotion). An accelerometer
// sample reaches each manager whose accelerometer updates are on, as an operation on its queue.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class NSOperationQueue
{
public:
    NSOperationQueue();
    ~NSOperationQueue();  // runs what is queued, then ends the worker
    NSOperationQueue(const NSOperationQueue&) = delete;
    NSOperationQueue& operator=(const NSOperationQueue&) = delete;

    // From any thread; runs on the queue's worker in the order added.
    void addOperation(std::function<void()> operation);
    void waitUntilAllOperationsAreFinished();
    // The worker's thread id (tests check where operations run).
    std::thread::id workerThreadId() const { return m_Worker.get_id(); }

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations;
    bool m_Running = false;
    bool m_Quit = false;
    std::thread m_Worker;
};

struct CMAcceleration { double x = 0, y = 0, z = 0; };
struct CMRotationRate { double x = 0, y = 0, z = 0; };
struct CMQuaternion { double x = 0, y = 0, z = 0, w = 1; };

struct CMAccelerometerData
{
    CMAcceleration acceleration;
    double timestamp = 0;
};

struct CMGyroData
{
    CMRotationRate rotationRate;
};

struct CMDeviceMotion
{
    CMQuaternion attitude;
    CMRotationRate rotationRate;
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
};

class CMMotionManager
{
public:
    // The handler gets null for a missing sample.
    typedef std::function<void(const CMAccelerometerData*)> AccelerometerHandler;

    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool isAccelerometerAvailable() const { return s_AccelerometerAvailable; }
    bool isGyroAvailable() const { return s_GyroAvailable; }
    bool isDeviceMotionAvailable() const { return s_DeviceMotionAvailable; }

    double accelerometerUpdateInterval() const { return m_AccelerometerInterval; }
    void setAccelerometerUpdateInterval(double seconds) { m_AccelerometerInterval = seconds; }
    double gyroUpdateInterval() const { return m_GyroInterval; }
    void setGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double deviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }
    void setDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }

    void startAccelerometerUpdatesToQueue(NSOperationQueue* queue, AccelerometerHandler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const;
    void startGyroUpdates() { m_GyroActive = s_GyroAvailable; }
    void stopGyroUpdates() { m_GyroActive = false; }
    bool isGyroActive() const { return m_GyroActive; }
    void startDeviceMotionUpdates() { m_DeviceMotionActive = s_DeviceMotionAvailable; }
    void stopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    bool isDeviceMotionActive() const { return m_DeviceMotionActive; }

    // The latest samples; null while the updates are off or before the first sample.
    const CMGyroData* gyroData() const { return m_GyroActive && m_HasGyro ? &m_Gyro : nullptr; }
    const CMDeviceMotion* deviceMotion() const { return m_DeviceMotionActive && m_HasMotion ? &m_Motion : nullptr; }

    // The device: a sample to every live manager with accelerometer updates on, queued on its
    // queue; waits until the handlers ran.
    static void deliverAccelerometerSample(double x, double y, double z, double timestamp);
    // The shortest update interval of the live managers with accelerometer updates on, in
    // seconds; 0 while none is on (the device then sends no samples).
    static double activeAccelerometerInterval();
    void setGyroRate(const CMRotationRate& rate) { m_Gyro.rotationRate = rate; m_HasGyro = true; }
    void setDeviceMotion(const CMDeviceMotion& motion) { m_Motion = motion; m_HasMotion = true; }
    // The device's sensors (all present by default).
    static void setAvailabilityForTesting(bool accelerometer, bool gyro, bool deviceMotion);
    // The live manager made last, or null.
    static CMMotionManager* lastLiveManager();

private:
    double m_AccelerometerInterval = 0.01;
    double m_GyroInterval = 0.01;
    double m_DeviceMotionInterval = 0.01;
    NSOperationQueue* m_Queue = nullptr;
    std::shared_ptr<AccelerometerHandler> m_Handler;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    bool m_HasGyro = false;
    bool m_HasMotion = false;
    CMGyroData m_Gyro;
    CMDeviceMotion m_Motion;

    static bool s_AccelerometerAvailable;
    static bool s_GyroAvailable;
    static bool s_DeviceMotionAvailable;
};
