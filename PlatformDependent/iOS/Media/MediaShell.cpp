/*
 * Answers where media views are shown and whether the context is ES 2.0, taking the test override
 * if one is set and asking the shell afresh on each call otherwise.
 */
#include "PlatformDependent/iOS/Media/MediaShell.h"

#include "Classes/Orvel/GlesHelper.h"
#include "Classes/OrvelAppController.h"

namespace
{
UIView* gTestView = nullptr;
UIViewController* gTestRoot = nullptr;
// Three states: -1 asks the main context, 0 answers false, 1 answers true.
int gTestGLES2 = -1;
} // namespace

UIView* MediaHostGLView() { return gTestView ? gTestView : GetAppGLView(); }
UIViewController* MediaHostRootViewController() { return gTestRoot ? gTestRoot : GetAppRootViewController(); }
bool MediaMainContextIsGLES2() { return gTestGLES2 >= 0 ? gTestGLES2 != 0 : IsMainContextGLES2(); }

void SetMediaHostForTesting(UIView* glView, UIViewController* rootViewController, int gles2)
{
    gTestView = glView;
    gTestRoot = rootViewController;
    gTestGLES2 = gles2;
}
