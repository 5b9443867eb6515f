// The feeder of input scripts: each script time becomes a timer of the main run loop (in the common
// modes, so tracking does not hold events back) that delivers that time's events between frames.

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

        // The view method an event of a phase goes through.
        static int MethodOf(int phase) { return phase == 0 ? 0 : phase <= 2 ? 1 : phase - 1; }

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
                UITouchSet changed;
                const int method = MethodOf(event.phase);
                for (; i < range.eventEnd && events[i].kind == InputScriptEvent::kTouch && MethodOf(events[i].phase) == method &&
                       !sampleFirst(events[i].line); ++i)
                    changed.push_back(Play(events[i]));
                SendTouchEvent(method, changed, event.time);
            }
        }

        UITouch* Play(const InputScriptEvent& event)
        {
            OrvelAppController* controller = GetAppController();
            UIView* view = controller ? controller->orvelView() : nullptr;
            std::unique_ptr<UITouch>& touch = m_Fingers[event.finger];
            if (event.phase == UITouchPhaseBegan)
            {
                if (touch)
                    m_Retired.push_back(std::move(touch));
                touch = std::make_unique<UITouch>();
                touch->placeAt(CGPoint{ event.x, event.y });
                touch->setTapCount(event.taps);
                m_Down.push_back(touch.get());
            }
            else if (event.phase == UITouchPhaseMoved || event.phase == UITouchPhaseEnded)
                touch->moveTo(CGPoint{ event.x, event.y });
            else
                touch->moveTo(touch->locationInView(touch->view()));
            touch->setView(view);
            touch->setPhase(static_cast<UITouchPhase>(event.phase));
            touch->setTimestamp(event.time);
            return touch.get();
        }

        void SendTouchEvent(int method, const UITouchSet& changed, double time)
        {
            OrvelAppController* controller = GetAppController();
            OrvelView* view = controller ? controller->orvelView() : nullptr;
            UIEvent event;
            event.setAllTouches(m_Down);
            event.setTimestamp(time);
            if (view != nullptr)
            {
                void* touches = const_cast<UITouchSet*>(&changed);
                switch (method)
                {
                    case 0: view->touchesBegan(touches, &event); break;
                    case 1: view->touchesMoved(touches, &event); break;
                    case 2: view->touchesEnded(touches, &event); break;
                    default: view->touchesCancelled(touches, &event); break;
                }
            }
            if (method >= 2)
            {
                for (UITouch* touch : changed)
                    m_Down.erase(std::remove(m_Down.begin(), m_Down.end(), touch), m_Down.end());
            }
        }

        void DeliverOther(const InputScriptEvent& event)
        {
            switch (event.kind)
            {
                case InputScriptEvent::kLostTouch:
                    if (auto found = m_Fingers.find(event.finger); found != m_Fingers.end())
                        m_Down.erase(std::remove(m_Down.begin(), m_Down.end(), found->second.get()), m_Down.end());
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
            GCGamepad& pad = *controller->gamepad();
            GCExtendedGamepad* extended = controller->extendedGamepad();
            if (event.action == "button")
            {
                GCButton* buttons[] = { &pad.buttonA, &pad.buttonB, &pad.buttonX, &pad.buttonY, &pad.leftShoulder,
                    &pad.rightShoulder, extended ? &extended->leftTrigger : nullptr,
                    extended ? &extended->rightTrigger : nullptr };
                static const char* const kNames[] = { "a", "b", "x", "y", "l1", "r1", "l2", "r2" };
                for (int i = 0; i < 8; ++i)
                {
                    if (event.text == kNames[i] && buttons[i] != nullptr)
                    {
                        buttons[i]->pressed = event.pressed;
                        buttons[i]->value = event.pressed ? 1.0f : 0.0f;
                    }
                }
                return;
            }
            GCDirectionPad* target = &pad.dpad;
            if (event.action == "left-stick")
                target = extended ? &extended->leftThumbstick : nullptr;
            else if (event.action == "right-stick")
                target = extended ? &extended->rightThumbstick : nullptr;
            if (target != nullptr)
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
        std::map<std::string, std::unique_ptr<UITouch>> m_Fingers;
        std::vector<std::unique_ptr<UITouch>> m_Retired;
        UITouchSet m_Down;
    };

    std::unique_ptr<InputFeeder> gFeeder;
}

extern "C" bool LoadInputScript(const char* path)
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
