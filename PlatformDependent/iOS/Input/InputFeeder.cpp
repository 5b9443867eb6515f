// The feeder of input scripts: the events of each script time are delivered between frames by a
// timer of the main run loop (in the common modes, so tracking does not hold events back).
//
// A script's clock starts where the game's first scene starts, so that one script reaches the same
// screens headless, with --realtime and in a window. On the virtual clock of a headless run that is
// the run's start (start-up and loading take no virtual time there), and each script time is a
// timer of its own on the loop's clock. On the real clock start-up takes however long the machine
// takes, and so does loading a level, while the frames go on: the script's clock then starts with
// the first scene (StartInputScriptClock) and stands still while the engine loads, and one timer
// at a time waits for the next due time on it.

#include "PlatformDependent/iOS/InputScript.h"
#include "PlatformDependent/iOS/iPhoneInput.h"

#include "Classes/OrvelAppController.h"
#include "Classes/OrvelView.h"
#include "External/iOS/CoreLocation.h"
#include "External/iOS/CoreMotion.h"
#include "External/iOS/GameController.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIKeyboard.h"
#include "External/iOS/UITouch.h"
#include "External/iOS/CADisplayLink.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <sys/stat.h>

namespace
{
    class InputFeeder
    {
    public:
        InputFeeder(InputScript script, std::string file) : m_Script(std::move(script)), m_File(std::move(file))
        {
            std::stable_sort(m_Script.events.begin(), m_Script.events.end(),
                [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.time < b.time; });
            std::stable_sort(m_Script.samples.begin(), m_Script.samples.end(),
                [](const InputScriptSample& a, const InputScriptSample& b) { return a.time < b.time; });
            const std::vector<InputScriptEvent>& events = m_Script.events;
            const std::vector<InputScriptSample>& samples = m_Script.samples;
            const double none = std::numeric_limits<double>::infinity();
            Range range;
            while (range.eventEnd < events.size() || range.sampleEnd < samples.size())
            {
                range.event = range.eventEnd;
                range.sample = range.sampleEnd;
                range.time = std::min(range.event < events.size() ? events[range.event].time : none,
                    range.sample < samples.size() ? samples[range.sample].time : none);
                while (range.eventEnd < events.size() && events[range.eventEnd].time == range.time)
                    ++range.eventEnd;
                while (range.sampleEnd < samples.size() && samples[range.sampleEnd].time == range.time)
                    ++range.sampleEnd;
                m_Ranges.push_back(range);
            }
        }

        ~InputFeeder()
        {
            if (m_Next)
                m_Next->invalidate();
            if (m_Watch)
                m_Watch->invalidate();
        }

        // On the loop's clock as it stands (the virtual one): a timer per script time.
        void Schedule()
        {
            NSRunLoop& loop = NSRunLoop::mainRunLoop();
            for (const Range& range : m_Ranges)
                loop.performAfterDelay(std::max(0.0, range.time - loop.now()), [this, range] { DeliverRange(range); },
                    { NSRunLoopCommonModes });
        }

        // On the real clock: the script's clock starts now, and stands still while the engine
        // loads (looked at every refresh).
        void StartOnRealClock()
        {
            if (m_Started)
                return;
            m_Started = true;
            m_Base = NSRunLoop::mainRunLoop().now();
            m_Watch = NSRunLoop::mainRunLoop().scheduleTimer(CADisplayLink::kRefreshPeriod, true,
                [this](NSTimer& timer) {
                    WatchLoading();
                    if (m_NextRange >= m_Ranges.size())
                        timer.invalidate();
                },
                { NSRunLoopCommonModes });
            WatchLoading();
            ArmNext();
        }

        // The script's clock: the loop's since the start, less the loading.
        double ScriptNow() const
        {
            const double now = m_PausedAt >= 0 ? m_PausedAt : NSRunLoop::mainRunLoop().now();
            return now - m_Base - m_Paused;
        }

    private:
        // The events and samples of one time: [event, eventEnd) and [sample, sampleEnd).
        struct Range
        {
            double time = 0;
            std::uint32_t event = 0, eventEnd = 0, sample = 0, sampleEnd = 0;
        };

        void WatchLoading()
        {
            const bool loading = IsLoadingLevel();
            if (loading && m_PausedAt < 0)
            {
                m_PausedAt = NSRunLoop::mainRunLoop().now();
                if (m_Next)
                    m_Next->invalidate();
                m_Next.reset();
            }
            else if (!loading && m_PausedAt >= 0)
            {
                m_Paused += NSRunLoop::mainRunLoop().now() - m_PausedAt;
                m_PausedAt = -1;
                ArmNext();
            }
        }

        void ArmNext()
        {
            if (m_Next)
                m_Next->invalidate();
            m_Next.reset();
            if (m_PausedAt >= 0 || m_NextRange >= m_Ranges.size())
                return;
            const double delay = std::max(0.0, m_Ranges[m_NextRange].time - ScriptNow());
            m_Next = NSRunLoop::mainRunLoop().performAfterDelay(delay, [this] { DeliverDue(); },
                { NSRunLoopCommonModes });
        }

        // The times that are due on the script's clock, each in turn, unless a load has begun.
        void DeliverDue()
        {
            m_Next.reset();
            WatchLoading();
            if (m_PausedAt >= 0)
                return;
            const double now = ScriptNow();
            while (m_NextRange < m_Ranges.size() && m_Ranges[m_NextRange].time <= now)
                DeliverRange(m_Ranges[m_NextRange++]);
            ArmNext();
        }

        // In the order of the script's lines.
        void DeliverRange(Range range)
        {
            const std::vector<InputScriptEvent>& events = m_Script.events;
            const std::vector<InputScriptSample>& samples = m_Script.samples;
            std::size_t i = range.event;
            std::size_t k = range.sample;
            const auto sampleFirst = [&](int line) { return k < range.sampleEnd && samples[k].line < line; };
            while (i < range.eventEnd || k < range.sampleEnd)
            {
                if (i == range.eventEnd || sampleFirst(events[i].line))
                {
                    // The device's sample: the motion manager's handler takes it on its queue.
                    const InputScriptSample& sample = samples[k++];
                    CMMotionManager::deliverAccelerometerSample(sample.x, sample.y, sample.z, sample.time);
                    continue;
                }
                const InputScriptEvent& event = events[i];
                if (event.kind != InputScriptEvent::kTouch)
                {
                    DeliverOther(event);
                    ++i;
                    continue;
                }
                // Touches of one time and one method, one line after the other, make one touch event.
                OrvelAppController* controller = GetAppController();
                OrvelView* view = controller ? controller->orvelView() : nullptr;
                UITouchSet changed;
                const int method = UITouchPlayer::methodOf(static_cast<UITouchPhase>(event.phase));
                for (; i < range.eventEnd && events[i].kind == InputScriptEvent::kTouch &&
                       UITouchPlayer::methodOf(static_cast<UITouchPhase>(events[i].phase)) == method && !sampleFirst(events[i].line);
                     ++i)
                {
                    const InputScriptEvent& finger = events[i];
                    if (UITouch* touch = m_Touches.play(finger.finger, static_cast<UITouchPhase>(finger.phase),
                            CGPoint{ finger.x, finger.y }, finger.taps, finger.time, view))
                        changed.push_back(touch);
                }
                m_Touches.send(view, method, changed, event.time);
            }
        }

        void DeliverOther(const InputScriptEvent& event)
        {
            switch (event.kind)
            {
                case InputScriptEvent::kLostTouch:
                    m_Touches.lose(event.finger);
                    break;
                case InputScriptEvent::kApplication:
                    DeliverApplicationEvent(event.application);
                    break;
                case InputScriptEvent::kKeyboard:
                    DeliverKeyboardEvent(event);
                    break;
                case InputScriptEvent::kController:
                    DeliverControllerEvent(event);
                    break;
                case InputScriptEvent::kLocation:
                {
                    CLLocation location;
                    location.timestamp = event.time;
                    location.latitude = event.values[0];
                    location.longitude = event.values[1];
                    location.altitude = event.values[2];
                    location.horizontalAccuracy = event.values[3];
                    location.verticalAccuracy = event.values[4];
                    CLLocationManager::deliverLocation(location);
                    break;
                }
                case InputScriptEvent::kHeading:
                {
                    CLHeading heading;
                    heading.magneticHeading = event.values[0];
                    heading.trueHeading = event.values[1];
                    heading.x = event.values[2];
                    heading.y = event.values[3];
                    heading.z = event.values[4];
                    heading.timestamp = event.time;
                    CLLocationManager::deliverHeading(heading);
                    break;
                }
                case InputScriptEvent::kLocationFailure:
                    CLLocationManager::deliverFailure(kCLErrorLocationUnknown);
                    break;
                default:
                    break;
            }
        }

        void Missed(const InputScriptEvent& event, const char* what) const
        {
            WarningString("Input script " + m_File + ":" + std::to_string(event.line) + ": " + what);
        }

        void DeliverKeyboardEvent(const InputScriptEvent& event) const
        {
            bool delivered = false;
            if (event.action == "type")
                delivered = UIKeyboard::typeText(event.text);
            else if (event.action == "return")
                delivered = UIKeyboard::pressReturn();
            else if (event.action == "done")
                delivered = UIKeyboard::pressToolbarButton(UIBarButtonSystemItemDone);
            else if (event.action == "cancel")
                delivered = UIKeyboard::pressToolbarButton(UIBarButtonSystemItemCancel);
            else if (event.action == "offscreen")
                delivered = UIKeyboard::moveOffScreen();
            if (!delivered)
                Missed(event, "no keyboard is shown for this line");
        }

        void DeliverControllerEvent(const InputScriptEvent& event)
        {
            if (event.action == "connect")
            {
                // Null on systems without the controller kit: the lines of that controller do nothing.
                m_Controllers[event.finger] = GCController::connect(event.text == "extended");
                return;
            }
            auto found = m_Controllers.find(event.finger);
            GCController* controller = found != m_Controllers.end() ? found->second : nullptr;
            if (controller == nullptr)
                return;
            if (event.action == "disconnect")
            {
                GCController::disconnect(controller);
                m_Controllers.erase(found);
                return;
            }
            if (event.action == "pause")
            {
                controller->pressPause();
                return;
            }
            if (event.action == "button")
            {
                if (GCButton* button = controller->buttonNamed(event.text))
                {
                    button->pressed = event.pressed;
                    button->value = event.pressed ? 1.0f : 0.0f;
                }
                return;
            }
            if (GCDirectionPad* target = controller->directionPadNamed(event.action))
            {
                target->x = event.x;
                target->y = event.y;
            }
        }

        static void DeliverApplicationEvent(const std::string& name)
        {
            UIApplication& application = UIApplication::sharedApplication();
            OrvelAppController* controller = GetAppController();
            if (name == "terminate")
            {
                application.terminate();
                return;
            }
            if (controller == nullptr)
                return;
            if (name == "resign")
                controller->applicationWillResignActive(application);
            else if (name == "active")
                controller->applicationDidBecomeActive(application);
            else if (name == "background")
                controller->applicationDidEnterBackground(application);
            else if (name == "foreground")
                controller->applicationWillEnterForeground(application);
            else if (name == "memory")
                controller->applicationDidReceiveMemoryWarning(application);
        }

        InputScript m_Script;
        std::string m_File;
        std::vector<Range> m_Ranges;
        // The real clock's: started, its start, the time it stood still, since when it stands
        // still (-1 while it runs), the next time to deliver and its timer.
        bool m_Started = false;
        double m_Base = 0, m_Paused = 0, m_PausedAt = -1;
        std::size_t m_NextRange = 0;
        std::shared_ptr<NSTimer> m_Next, m_Watch;
        std::map<std::string, GCController*> m_Controllers;
        UITouchPlayer m_Touches;
    };

    std::unique_ptr<InputFeeder> gFeeder;
    // The script on the real clock waits for the first scene.
    bool gWaitsForFirstScene = false;
}

bool LoadInputScript(const char* path, bool realClock)
{
    const std::string file = path ? path : "";
    // A folder opens as a stream on this system and reads as nothing.
    struct stat status;
    if (stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    {
        ErrorString("Input script " + file + " cannot be read: it is not a file");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        ErrorString("Input script " + file + " cannot be read");
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
    {
        ErrorString("Input script " + file + " cannot be read");
        return false;
    }
    InputScript script;
    std::string error;
    if (!ParseInputScript(text.str(), file, script, error))
    {
        ErrorString("Input script " + error);
        return false;
    }
    gFeeder = std::make_unique<InputFeeder>(std::move(script), file);
    gWaitsForFirstScene = realClock;
    if (!realClock)
        gFeeder->Schedule();
    return true;
}

void StartInputScriptClock()
{
    if (gFeeder && gWaitsForFirstScene)
        gFeeder->StartOnRealClock();
}
