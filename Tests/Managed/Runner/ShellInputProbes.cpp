// Probes of the rendering runner that play the phone's input through the shell, as the input
// script does in the player: fingers go to the engine view's touch methods (and from there to the
// touch table), accelerometer samples to the shell's motion manager on its queue, and every frame
// first runs the shell's input step (motion sensors sampled, touch frame closed), then the player
// loop. The phone's screen manager is installed when the process has none, at 640 x 960 pixels
// under a 320 x 480-point view, so a point is two pixels and y grows upwards. The keyboard probes
// type into the on-screen keyboard and press its Done and Cancel buttons, and queue key events
// to the GUI as a hardware keyboard would.

#include "Tests/Managed/Runner/ShellInputProbes.h"

#include "Classes/EngineInterface.h"
#include "Classes/OrvelAppController/Orientation.h"
#include "Classes/OrvelView.h"
#include "Classes/Sensors.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "External/iOS/CoreMotion.h"
#include "External/iOS/DeviceProfile.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIDevice.h"
#include "External/iOS/NSRunLoop.h"
#include "External/iOS/UIKeyboard.h"
#include "External/iOS/UITouch.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "PlatformDependent/iOS/iPhoneInput.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/Managed/Runner/SteppedFrames.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>


namespace
{
    struct ShellInputState
    {
        std::unique_ptr<OrvelView> view;
        // A finger's touch record lives from its first event until the next Start.
        std::map<int, std::unique_ptr<UITouch>> fingers;
        UITouchSet down;
        double clock = 1.0;
    };

    ShellInputState& State()
    {
        static ShellInputState state;
        return state;
    }

    // A fresh phone: no finger down, a new touch table and acceleration list, the accelerometer on
    // at 60 samples a second, portrait content. The screen manager and view are made once.
    void Probe_Start()
    {
        ShellInputState& state = State();
        if (GetScreenManagerPtr() == nullptr)
        {
            InstallScreenManagerIPhone();
            CreateScreenManager();
            GetScreenManagerIPhone()->SetNativeResolution(640, 960);
        }
        if (!state.view)
            state.view = std::make_unique<OrvelView>(CGRect{ { 0, 0 }, { 320, 480 } });
        ProbeInputManager();
        state.down.clear();
        state.fingers.clear();
        SetContentOrientation(1);
        StartMotionUpdatesAtFrequency(60);
        ResetTouches();
    }

    // One touch event of one finger, at a point of the view, through the view's touch method of
    // its phase; the event's full set is every finger still down.
    void Probe_Touch(int finger, int phase, float x, float y, int taps)
    {
        ShellInputState& state = State();
        if (!state.view || phase < UITouchPhaseBegan || phase > UITouchPhaseCancelled)
            return;
        std::unique_ptr<UITouch>& touch = state.fingers[finger];
        const CGPoint at{ x, y };
        if (phase == UITouchPhaseBegan || !touch)
        {
            touch = std::make_unique<UITouch>();
            touch->setView(state.view.get());
            touch->placeAt(at);
            state.down.push_back(touch.get());
        }
        else
            touch->moveTo(at);
        state.clock += 0.01;
        touch->setPhase(static_cast<UITouchPhase>(phase));
        touch->setTapCount(taps);
        touch->setTimestamp(state.clock);
        UIEvent event;
        event.setAllTouches(state.down);
        event.setTimestamp(state.clock);
        UITouchSet changed{ touch.get() };
        switch (phase)
        {
            case UITouchPhaseBegan: state.view->touchesBegan(&changed, &event); break;
            case UITouchPhaseEnded: state.view->touchesEnded(&changed, &event); break;
            case UITouchPhaseCancelled: state.view->touchesCancelled(&changed, &event); break;
            default: state.view->touchesMoved(&changed, &event); break;
        }
        if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled)
            state.down.erase(std::remove(state.down.begin(), state.down.end(), touch.get()), state.down.end());
    }

    // A finger the system forgets without an event: it is missing from the next event's full set.
    void Probe_LoseTouch(int finger)
    {
        ShellInputState& state = State();
        auto found = state.fingers.find(finger);
        if (found != state.fingers.end())
            state.down.erase(std::remove(state.down.begin(), state.down.end(), found->second.get()), state.down.end());
    }

    // The device's sample; its handler has run on the motion queue when this returns.
    void Probe_Tilt(float x, float y, float z)
    {
        State().clock += 0.01;
        CMMotionManager::deliverAccelerometerSample(x, y, z, State().clock);
    }

    void Probe_SetContentOrientation(int orientation) { SetContentOrientation(orientation); }

    void Probe_RunFrames(int count, float seconds) { RunSteppedFrames(count, seconds, &UpdateInputForFrame); }

    // The build settings' flag that has the player loop send the mouse messages (the settings
    // are made on first use).
    void Probe_UseMouseEvents(MonoBoolean enabled)
    {
        if (GetBuildSettings() == nullptr)
        {
            BuildSettings* settings = NewObjectWithLabel<BuildSettings>(kMemManager);
            AllocateAndRegisterInstanceID(settings);
            SetManagerInContext(ManagerContext::kBuildSettings, settings);
        }
        GetBuildSettings()->usesOnMouseEvents = enabled != 0;
    }

    // An event no platform source makes here (wheel, key), queued for the GUI as the touch
    // emulation queues its mouse events; the mouse in GUI pixels from the top left.
    void Probe_QueueGUIEvent(int type, float x, float y, float deltaX, float deltaY, int keyCode, int character, int modifiers)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.delta = Vector2f(deltaX, deltaY);
        event.keyCode = static_cast<uint16_t>(keyCode);
        event.character = static_cast<uint16_t>(character);
        event.modifiers = modifiers;
        event.pressure = 1.0f;
        GUIManagerQueueEvent(event);
    }

    // The on-screen keyboard as the user works it (the input script's keyboard lines). Each call
    // first turns the run loop, where an opened keyboard is put on screen.
    void TurnRunLoop() { NSRunLoop::mainRunLoop().runInMode(NSDefaultRunLoopMode, 0, false); }

    MonoBoolean Keyboard_Type(MonoString* text)
    {
        TurnRunLoop();
        char* utf8 = mono_string_to_utf8(text);
        const bool typed = UIKeyboard::typeText(utf8);
        mono_free(utf8);
        return typed;
    }

    MonoBoolean Keyboard_Done()
    {
        TurnRunLoop();
        return UIKeyboard::pressToolbarButton(UIBarButtonSystemItemDone);
    }

    MonoBoolean Keyboard_Cancel()
    {
        TurnRunLoop();
        return UIKeyboard::pressToolbarButton(UIBarButtonSystemItemCancel);
    }

    // What the shown keyboard was opened with: "text|type|autocorrection|secure|multiline", or ""
    // while no keyboard is shown.
    MonoString* Keyboard_Shown()
    {
        TurnRunLoop();
        const UITextEditor* editor = UIKeyboard::firstResponder();
        if (editor == nullptr)
            return mono_string_new(mono_domain_get(), "");
        std::ostringstream shown;
        shown << editor->text() << '|' << editor->keyboardType() << '|' << (editor->autocorrectionType() == 0 ? 1 : 0)
              << '|' << (editor->isSecureTextEntry() ? 1 : 0) << '|'
              << (dynamic_cast<const UITextView*>(editor) != nullptr ? 1 : 0);
        return mono_string_new(mono_domain_get(), shown.str().c_str());
    }

    // No keyboard and no keyboard controller: the next keyboard starts afresh. The controller is
    // a process-wide singleton; left to the exit handlers it would outlive the engine's memory.
    void Keyboard_Reset()
    {
        KeyboardDelegate::DestroyForTesting();
        UIKeyboard::resetForTesting();
    }

    // A key-down event queued to the GUI as a hardware keyboard would send it.
    void Keyboard_QueueKey(int keyCode, int modifiers, int character)
    {
        InputEvent event;
        event.type = 4;
        event.keyCode = static_cast<uint16_t>(keyCode);
        event.modifiers = modifiers;
        event.character = static_cast<uint16_t>(character);
        GUIManagerQueueEvent(event);
    }

    // The platform's answers that the URL-opening controls depend on: the device's network
    // reachability (a profile code 0 none, 1 carrier, 2 local network; below 0 the device as it was
    // before the first change) and the addresses the application was asked to open.
    std::shared_ptr<const DeviceProfile> gProfileBeforeReachability;

    void Platform_SetReachability(int code)
    {
        if (gProfileBeforeReachability == nullptr)
            gProfileBeforeReachability = UIDevice::currentDevice().profile();
        DeviceProfile profile = *gProfileBeforeReachability;
        if (code >= 0)
            profile.reachability = code;
        UIDevice::setProfileForTesting(profile);
    }

    // The addresses opened since the last call, oldest first; the journal is emptied.
    MonoArray* Platform_TakeOpenedUrls()
    {
        UIApplication& application = UIApplication::sharedApplication();
        const std::vector<std::string> opened = application.openedURLs();
        application.clearOpenedURLsForTesting();
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), opened.size());
        for (std::size_t i = 0; i < opened.size(); ++i)
            mono_array_setref(array, i, mono_string_new(mono_domain_get(), opened[i].c_str()));
        return array;
    }

    template<class F>
    void Add(const char* name, F function)
    {
        mono_add_internal_call((std::string("OrvelEngineTests.ShellInputProbe::") + name).c_str(), reinterpret_cast<const void*>(function));
    }

    template<class F>
    void AddKeyboard(const char* name, F function)
    {
        mono_add_internal_call((std::string("OrvelEngineTests.KeyboardProbe::") + name).c_str(), reinterpret_cast<const void*>(function));
    }
}

void RegisterShellInputProbes()
{
    mono_add_internal_call("OrvelEngineTests.PlatformJournalProbe::SetReachability",
        reinterpret_cast<const void*>(&Platform_SetReachability));
    mono_add_internal_call("OrvelEngineTests.PlatformJournalProbe::TakeOpenedUrls",
        reinterpret_cast<const void*>(&Platform_TakeOpenedUrls));
    Add("Start", &Probe_Start);
    Add("Touch", &Probe_Touch);
    Add("LoseTouch", &Probe_LoseTouch);
    Add("Tilt", &Probe_Tilt);
    Add("SetContentOrientation", &Probe_SetContentOrientation);
    Add("RunFrames", &Probe_RunFrames);
    Add("UseMouseEvents", &Probe_UseMouseEvents);
    Add("QueueGUIEvent", &Probe_QueueGUIEvent);
    AddKeyboard("Type", &Keyboard_Type);
    AddKeyboard("Done", &Keyboard_Done);
    AddKeyboard("Cancel", &Keyboard_Cancel);
    AddKeyboard("Shown", &Keyboard_Shown);
    AddKeyboard("QueueKey", &Keyboard_QueueKey);
    AddKeyboard("Reset", &Keyboard_Reset);
}
