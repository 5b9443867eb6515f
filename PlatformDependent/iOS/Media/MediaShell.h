#pragma once
// What the media views need of the shell: the engine's GL view and the root view controller
// (which present and host them), whether the main context is OpenGL ES 2.0, and the player's pause.
// Tests without a launched shell give their own view and controller.

class UIView;
class UIViewController;

UIView* MediaHostGLView();
UIViewController* MediaHostRootViewController();
bool MediaMainContextIsGLES2();

// Null restores the shell's own; `gles2` below 0 restores the main context's answer.
void SetMediaHostForTesting(UIView* glView, UIViewController* rootViewController, int gles2 = -1);
