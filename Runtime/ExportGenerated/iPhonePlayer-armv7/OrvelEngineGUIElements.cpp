// Internal calls of the screen-space GUI elements: OrvelEngine.GUIElement, GUILayer and
// GUITexture. The elements live in the rendering library above this one and are reached through
// its entry points; a program without it has no elements (hit tests answer nothing, the texture
// and inset calls change nothing).

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

ORVEL_ENTRY_POINT_WEAK_BINDING(GUILayerHitTest);
ORVEL_ENTRY_POINT_WEAK_BINDING(GUIElementHitTest);
ORVEL_ENTRY_POINT_WEAK_BINDING(GUITextureSetTexture);
ORVEL_ENTRY_POINT_WEAK_BINDING(GUITextureGetPixelInset);
ORVEL_ENTRY_POINT_WEAK_BINDING(GUITextureSetPixelInset);

namespace
{
    typedef std::uint8_t ScriptingBool;
}

static ScriptingBool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition, MonoObject* camera)
{
    Object& element = *WrapperToNativeOrRaise<Object>(self);
    if (!ORVEL_ENTRY_BOUND(GUIElementHitTest))
        return 0;
    return GUIElementHitTest(element, screenPosition->x, screenPosition->y, WrapperToObject(camera)) ? 1 : 0;
}

static MonoObject* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition)
{
    Object& layer = *WrapperToNativeOrRaise<Object>(self);
    if (!ORVEL_ENTRY_BOUND(GUILayerHitTest))
        return nullptr;
    return GetManagedWrapper(GUILayerHitTest(layer, screenPosition->x, screenPosition->y));
}

static void GUITexture_Set_Custom_PropTexture(MonoObject* self, MonoObject* texture)
{
    Object& element = *WrapperToNativeOrRaise<Object>(self);
    if (ORVEL_ENTRY_BOUND(GUITextureSetTexture))
        GUITextureSetTexture(element, WrapperToObject(texture));
}

static void GUITexture_CUSTOM_INTERNAL_get_pixelInset(MonoObject* self, Rectf* value)
{
    Object& element = *WrapperToNativeOrRaise<Object>(self);
    *value = ORVEL_ENTRY_BOUND(GUITextureGetPixelInset) ? GUITextureGetPixelInset(element) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

static void GUITexture_CUSTOM_INTERNAL_set_pixelInset(MonoObject* self, const Rectf* value)
{
    Object& element = *WrapperToNativeOrRaise<Object>(self);
    if (ORVEL_ENTRY_BOUND(GUITextureSetPixelInset))
        GUITextureSetPixelInset(element, *value);
}

static const InternalCallEntry kOrvelEngineGUIElements_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIElement::INTERNAL_CALL_HitTest", GUIElement_CUSTOM_INTERNAL_CALL_HitTest),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUILayer::INTERNAL_CALL_HitTest", GUILayer_CUSTOM_INTERNAL_CALL_HitTest),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUITexture::set_texture", GUITexture_Set_Custom_PropTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUITexture::INTERNAL_get_pixelInset", GUITexture_CUSTOM_INTERNAL_get_pixelInset),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUITexture::INTERNAL_set_pixelInset", GUITexture_CUSTOM_INTERNAL_set_pixelInset),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineGUIElements, kOrvelEngineGUIElements_Calls);
