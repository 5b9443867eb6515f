// The feeder of input scripts: each script time becomes a timer of the main run loop (in the common
// modes, so tracking does not hold events back) that delivers that time's events between frames.
// A script's times are on the loop's clock, 0 at the run's start whichever clock drives it: the
// virtual display's in a headless run, the real one with --realtime or in a window.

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
        }

        void Schedule()
        {
            NSRunLoop& loop = NSRunLoop::mainRunLoop();
            const std::vector<InputScriptEvent>& events = m_Script.events;
            const std::vector<InputScriptSample>& samples = m_Script.samples;
            const double none = std::numeric_limits<double>::infinity();
            Range range;
            while (range.eventEnd < events.size() || range.sampleEnd < samples.size())
            {
                range.event = range.eventEnd;
                range.sample = range.sampleEnd;
                const double time = std::min(range.event < events.size() ? events[range.event].time : none,
                    range.sample < samples.size() ? samples[range.sample].time : none);
                while (range.eventEnd < events.size() && events[range.eventEnd].time == time)
                    ++range.eventEnd;
                while (range.sampleEnd < samples.size() && samples[range.sampleEnd].time == time)
                    ++range.sampleEnd;
                const double delay = std::max(0.0, time - loop.now());
                loop.performAfterDelay(delay, [this, range] { DeliverRange(range); }, { NSRunLoopCommonModes });
            }
        }

    private:
        // The events and samples of one time: [event, eventEnd) and [sample, sampleEnd).
        struct Range
        {
            std::uint32_t event = 0, eventEnd = 0, sample = 0, sampleEnd = 0;
        };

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
        std::map<std::string, GCController*> m_Controllers;
        UITouchPlayer m_Touches;
    };

    std::unique_ptr<InputFeeder> gFeeder;
}

bool LoadInputScript(const char* path)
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
    gFeeder->Schedule();
    return true;
}
