// Internal calls of OrvelEngine.RenderTexture: its size (a dead or null texture raises the empty
// NullReferenceException).

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/RenderTexture.h"

// Hands scripts the width and height of a native render texture. Each call turns the managed
// wrapper into its native object first, so a failed lookup raises before a size is read, and the
// table at the end binds both functions to their managed names.
static int RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* texture)
{
    return WrapperToNativeOrRaise<RenderTexture>(texture)->GetWidth();
}

static int RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* texture)
{
    return WrapperToNativeOrRaise<RenderTexture>(texture)->GetHeight();
}

static const InternalCallEntry kOrvelEngineRenderTexture_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.RenderTexture::Internal_GetWidth", RenderTexture_CUSTOM_Internal_GetWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.RenderTexture::Internal_GetHeight", RenderTexture_CUSTOM_Internal_GetHeight),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineRenderTexture, kOrvelEngineRenderTexture_Calls);
