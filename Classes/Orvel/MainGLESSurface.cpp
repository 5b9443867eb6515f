// The main surface at engine start (kept apart from the rest of GlesHelper, which reaches no part
// of the application delegate).
#include "Classes/Orvel/GlesHelper.h"

#include "Classes/Orvel/DisplayManager.h"
#include "Classes/OrvelAppController.h"
#include "Classes/OrvelView.h"

// --- The main surface at engine start ------------------------------------------------------

namespace
{
    bool s_GLESInitialized = false;
}

bool IsGLESInitialized() { return s_GLESInitialized; }

void InitMainGLESSurface()
{
    QueryGLExtensions();
    s_GLESInitialized = true;
    if (OrvelView* view = static_cast<OrvelView*>(GetAppGLView()))
        view->recreateGLESSurface();
    OrvelRenderingSurface* main = GetMainDisplaySurface();
    if (!main)
        return;
    main->allowScreenshot = true;
    BindDefaultFramebuffer(*main);
    GLES_CALL(glViewport, 0, 0, static_cast<GLsizei>(main->targetW), static_cast<GLsizei>(main->targetH));
    CHECK_GL_ERROR();
}
