#pragma once
// The display link: calls its action once every `frameInterval` refreshes of a 60 Hz display,
// from the run loop it was added to. Refreshes are counted on the run loop's clock (the monotonic
// clock, or the loop's virtual clock in the headless player), from the moment the link was added:
// refresh k happens at origin + k / 60 s. A refresh the loop was too busy to see still counts, so
// a slow frame is followed by the next frame on the interval's grid, as on the device.
//
// While paused the link lets refreshes go by without calling its action. The timestamp is the time
// of the refresh that last called the action. Main thread only (the run loop's thread).

#include <functional>
#include <memory>
#include <string>

class NSRunLoop;
class NSTimer;

class CADisplayLink
{
public:
    static constexpr double kRefreshPeriod = 1.0 / 60.0;

    explicit CADisplayLink(std::function<void()> action);
    ~CADisplayLink();
    CADisplayLink(const CADisplayLink&) = delete;
    CADisplayLink& operator=(const CADisplayLink&) = delete;

    // Starts counting refreshes on the loop, in the given mode; a second call does nothing.
    void addToRunLoop(NSRunLoop& loop, const std::string& mode);
    // Refreshes per call of the action, at least 1 (smaller values are raised to 1).
    void setFrameInterval(int interval);
    int frameInterval() const { return m_FrameInterval; }
    void setPaused(bool paused) { m_Paused = paused; }
    bool isPaused() const { return m_Paused; }
    // Stops the link for good.
    void invalidate();

    double timestamp() const { return m_Timestamp; }
    // How many times the action was called.
    long long callCount() const { return m_CallCount; }

    // Runs at every counted refresh of every link, paused or not, before the action: the window
    // back end reads the window's events there, so input reaches the frame that follows it.
    static void setRefreshHook(void (*hook)());

private:
    void OnRefresh();

    std::function<void()> m_Action;
    NSRunLoop* m_Loop = nullptr;
    std::shared_ptr<NSTimer> m_Timer;
    int m_FrameInterval = 1;
    bool m_Paused = false;
    double m_Origin = 0;
    double m_Timestamp = 0;
    long long m_NextRefresh = 0;
    long long m_CallCount = 0;
};
