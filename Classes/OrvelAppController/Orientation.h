#pragma once
// The shell's orientation bookkeeping: the orientation the content is shown in, an orientation a
// movie's rotation left for the next frame, and the orientation questions the platform asks the
// shell's view controllers (methods added to their classes at run time, once per class).
//
// Scripts ask for a fixed orientation or for auto-rotation within allowed orientations (the screen
// manager); each frame CheckOrientationChange either lets the platform rotate (auto-rotation) or
// rotates the content by hand. Main thread only.

#include <string>

class UIView;
class UIViewController;

// Stops the device-orientation notifications (player clean-up).
void StopOrientationNotifications();

// Fixed conversions between the platform's interface orientations and the engine's values.
int EngineOrientationFromInterface(int interfaceOrientation); // 1-4 kept, else 1
int OrientationBitFromInterface(int interfaceOrientation);    // 1, 2, 4, 8, else 1
int InterfaceOrientationFromEngine(int orientation);          // 1-4 kept, else 1
unsigned OrientationMaskFromEngine(int orientation);          // 2, 4, 8, 16, else 2

void SetContentOrientation(int orientation);
int GetContentOrientation();
// The screen manager's allowed orientations changed: under auto-rotation the next frame asks the
// platform to re-evaluate.
void RequestOrientationRefresh();
void SetPendingOrientation(int orientation);

// Rotates the content by hand (the keyboard's reorientation around it, the delegate's forced
// orientation, the status bar) and stores the orientation.
void OrientView(int orientation);
// Once per frame: applies a pending or a newly requested orientation.
void CheckOrientationChange();
void OrientFromViewController(UIViewController* controller);
// The view's transform and bounds for an engine orientation (landscape exchanges the bounds).
void RotateViewToOrientation(UIView* view, int orientation);

// The answers of the shell's controllers (the methods added to their classes).
unsigned SupportedOrientationsForRequest();
bool ShouldAutorotateForRequest();
bool ShouldAutorotateToOrientationForRequest(int interfaceOrientation);
bool StatusBarHiddenFromInfo();
int StatusBarStyleFromInfo();

// Adds the orientation and status-bar methods to the class once ("shouldAutorotateToInterface-
// Orientation:" only below system 6.0). False when the class had them already.
bool AddOrientationMethods(const std::string& className);

// Tests: the orientation state back to launch.
void ResetOrientationStateForTesting();
