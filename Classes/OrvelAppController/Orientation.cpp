/*
 * Keeps the content's orientation in step with what scripts and movies ask for, and answers the
 * platform's rotation questions from the scripts' request. CheckOrientationChange is the frame's
 * entry: it hands auto-rotation to the platform, or calls OrientView, which rotates through the
 * delegate and then records the result in gCurrentContentOrientation. The rotation answers given
 * to the platform read the requested orientation afresh at every call. A requested value of 5
 * stands for auto-rotation and 1 to 4 for fixed orientations.
 */
#include "Classes/OrvelAppController/Orientation.h"

#include "Classes/EngineInterface.h"
#include "Classes/OrvelAppController.h"
#include "Classes/ShellFlags.h"
#include "Classes/UI/Keyboard.h"
#include "External/iOS/NSBundle.h"
#include "External/iOS/ObjCRuntime.h"
#include "External/iOS/UIApplication.h"
#include "External/iOS/UIDevice.h"
#include "External/iOS/UIScreen.h"
#include "External/iOS/UIView.h"
#include "Runtime/Misc/PlayerSteps.h"

#include <atomic>
#include <numbers>

// Owners that may be absent from the program; their steps are skipped while unbound.

namespace
{
    // Also read by the accelerometer handler on the motion queue's thread.
    std::atomic<int> gCurrentContentOrientation{1};
    // 0 means that nothing is pending.
    int gPendingOrientation = 0;
    bool gOrientationRefreshRequested = false;

    // Thin adapters with the shape a method call expects; the controller is ignored, so each class
    // given them gets the same answers.
    unsigned SupportedMethod(UIViewController*) { return SupportedOrientationsForRequest(); }
    bool AutorotateMethod(UIViewController*) { return ShouldAutorotateForRequest(); }
    bool AutorotateToMethod(UIViewController*, int orientation) { return ShouldAutorotateToOrientationForRequest(orientation); }
    bool StatusBarHiddenMethod(UIViewController*) { return StatusBarHiddenFromInfo(); }
    int StatusBarStyleMethod(UIViewController*) { return StatusBarStyleFromInfo(); }
}

int EngineOrientationFromInterface(int interfaceOrientation)
{
    return interfaceOrientation >= 1 && interfaceOrientation <= 4 ? interfaceOrientation : 1;
}

int OrientationBitFromInterface(int interfaceOrientation)
{
    return interfaceOrientation >= 1 && interfaceOrientation <= 4 ? 1 << (interfaceOrientation - 1) : 1;
}

int InterfaceOrientationFromEngine(int orientation) { return orientation >= 1 && orientation <= 4 ? orientation : 1; }

unsigned OrientationMaskFromEngine(int orientation)
{
    return orientation >= 1 && orientation <= 4 ? 1u << orientation : 2u;
}

void SetContentOrientation(int orientation) { gCurrentContentOrientation = orientation; }
int GetContentOrientation() { return gCurrentContentOrientation; }
void RequestOrientationRefresh() { gOrientationRefreshRequested = true; }
void SetPendingOrientation(int orientation) { gPendingOrientation = orientation; }

void StopOrientationNotifications() { UIDevice::currentDevice().endGeneratingDeviceOrientationNotifications(); }

void RotateViewToOrientation(UIView* view, int orientation)
{
    if (!view)
        return;
    const float pi = std::numbers::pi_v<float>;
    view->setTransformRotation(orientation == 2 ? pi : orientation == 3 ? pi / 2 : orientation == 4 ? -pi / 2 : 0.0f);
    CGRect bounds = UIScreen::mainScreen()->bounds();
    // Quarter turns exchange the sides: a 320 x 480 screen gives bounds of 480 x 320 for
    // orientation 3 or 4, which the rotation then lays back over the screen.
    if (orientation == 3 || orientation == 4)
        bounds = { { bounds.origin.y, bounds.origin.x }, { bounds.size.height, bounds.size.width } };
    view->setBounds(bounds);
}

void OrientView(int orientation)
{
    // Before the engine has started there is no rendering to finish; the launch's first
    // orientation, from the splash controller, comes through here in that state.
    if (engineStarted)
        FinishGfxRendering();
    // One animation transaction each: the rotation, then the keyboard's finish.
    KeyboardStartReorientation();
    if (OrvelAppController* controller = GetAppController())
        controller->onForcedOrientation(orientation);
    UIApplication::sharedApplication().setStatusBarOrientation(InterfaceOrientationFromEngine(orientation));
    KeyboardFinishReorientation();
    // Stored last, so the steps above still read the old orientation when the call comes from
    // CheckOrientationChange.
    gCurrentContentOrientation = orientation;
}

void CheckOrientationChange()
{
    const int requested = GetRequestedScreenOrientation();
    if (requested == 5)
    {
        if (ios50OrNewer && gOrientationRefreshRequested)
            UIViewController::attemptRotationToDeviceOrientation();
        // Cleared under auto-rotation even when the system is too old to be asked; under a fixed
        // request it stays set until auto-rotation returns.
        gOrientationRefreshRequested = false;
    }
    if (gPendingOrientation != 0)
    {
        if (gPendingOrientation != gCurrentContentOrientation)
            OrientView(gPendingOrientation);
        gPendingOrientation = 0;
        // A pending orientation takes the whole frame. With the content at 1, a request of 1 and 3
        // pending, this frame turns to 3 and the next, if the request stands, back to 1.
        return;
    }
    if (requested != 5 && requested != gCurrentContentOrientation && requested >= 1 && requested <= 4)
        OrientView(requested);
}

void OrientFromViewController(UIViewController* controller)
{
    if (!controller)
        return;
    const int orientation = EngineOrientationFromInterface(controller->interfaceOrientation());
    gCurrentContentOrientation = orientation;
    SetScreenOrientation(orientation);
    // Called without comparing, so the view, the status bar and the keyboard are set up even when
    // the orientation is unchanged.
    OrientView(orientation);
}

unsigned SupportedOrientationsForRequest()
{
    const int requested = GetRequestedScreenOrientation();
    if (requested != 5)
        return OrientationMaskFromEngine(requested);
    unsigned mask = 0;
    // The allowed-orientation bits start at 1 and the platform's mask at 2: with bits 4 and 8
    // allowed, orientations 3 and 4 give 8 | 16 = 24.
    for (int bit = 1, orientation = 1; bit <= 8; bit <<= 1, ++orientation)
        if (IsOrientationAllowed(bit))
            mask |= OrientationMaskFromEngine(orientation);
    return mask;
}

bool ShouldAutorotateForRequest() { return GetRequestedScreenOrientation() == 5; }

bool ShouldAutorotateToOrientationForRequest(int interfaceOrientation)
{
    const int requested = GetRequestedScreenOrientation();
    if (requested == 5)
        return IsOrientationAllowed(OrientationBitFromInterface(interfaceOrientation));
    return EngineOrientationFromInterface(interfaceOrientation) == requested;
}

bool StatusBarHiddenFromInfo()
{
    bool hidden = true;
    NSBundle::mainBundle().infoBool("UIStatusBarHidden", hidden);
    return hidden;
}

int StatusBarStyleFromInfo()
{
    std::string style;
    if (NSBundle::mainBundle().infoString("UIStatusBarStyle", style) &&
        (style == "UIStatusBarStyleBlackOpaque" || style == "UIStatusBarStyleBlackTranslucent"))
        return 1;
    return 0;
}

bool AddOrientationMethods(const std::string& className)
{
    bool added = class_addMethod(className, "supportedInterfaceOrientations", reinterpret_cast<IMP>(&SupportedMethod));
    // `&& added` stands on the right so that the call is made even after an earlier one failed;
    // one refusal is enough for a false result.
    added = class_addMethod(className, "shouldAutorotate", reinterpret_cast<IMP>(&AutorotateMethod)) && added;
    if (!ios60OrNewer)
        added = class_addMethod(className, "shouldAutorotateToInterfaceOrientation:", reinterpret_cast<IMP>(&AutorotateToMethod)) && added;
    added = class_addMethod(className, "prefersStatusBarHidden", reinterpret_cast<IMP>(&StatusBarHiddenMethod)) && added;
    added = class_addMethod(className, "preferredStatusBarStyle", reinterpret_cast<IMP>(&StatusBarStyleMethod)) && added;
    return added;
}

void ResetOrientationStateForTesting()
{
    gCurrentContentOrientation = 1;
    gPendingOrientation = 0;
    gOrientationRefreshRequested = false;
}

namespace
{
    // The player's shutdown stops the device-orientation notifications.
    const bool gOrientationPlayerStepRegistered =
        RegisterPlayerStep(kPlayerStopOrientationNotifications, &StopOrientationNotifications);
}
