// Internal calls of the screen-space GUI elements (OrvelEngine.GUIElement, GUILayer and
// GUITexture) and of the GUI's texture drawing (OrvelEngine.Graphics). The elements and the
// drawing live in the rendering library; these calls convert and forward.
//
// Graphics.DrawTexture hands a record holding object references: its fields are read at the
// offsets the runtime reports for them by name, and a record whose fields cannot all be found
// draws nothing, with an error.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingValueTypeLayouts.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    typedef std::uint8_t ScriptingBool;

    // Offsets of the fields of OrvelEngine.InternalDrawTextureArguments, in declaration order.
    enum
    {
        // The values index both kDrawTextureFields and the offsets array, so the two lists must
        // keep the same order: kMaterial is 8 and names "mat". A new field goes before
        // kDrawTextureFieldCount, which sizes both arrays.
        kScreenRect,
        kTexture,
        kSourceRect,
        kLeftBorder,
        kRightBorder,
        kTopBorder,
        kBottomBorder,
        kColor,
        kMaterial,
        kDrawTextureFieldCount
    };
    const char* const kDrawTextureFields[kDrawTextureFieldCount] = { "screenRect", "texture", "sourceRect", "leftBorder",
        "rightBorder", "topBorder", "bottomBorder", "color", "mat" };

    // False (with an error naming the field) when a field is missing.
    bool DrawTextureFieldOffsets(int (&offsets)[kDrawTextureFieldCount])
    {
        // The class is looked up again on each call; no offset is kept between draws.
        MonoClass* klass = EngineValueTypeClass("InternalDrawTextureArguments");
        for (int i = 0; i < kDrawTextureFieldCount; ++i)
        {
            // A missing class gives -1 for the first field, so the error then names screenRect
            // even though the whole record type was not found.
            offsets[i] = klass != nullptr ? ManagedRecordFieldOffset(klass, kDrawTextureFields[i]) : -1;
            if (offsets[i] < 0)
            {
                ErrorString(std::string("Graphics.DrawTexture: the argument record has no field ") + kDrawTextureFields[i]);
                return false;
            }
        }
        return true;
    }

    // Copies a field out by bytes, which avoids alignment and aliasing trouble when reading
    // through an untyped pointer. T must be trivially copyable and as wide as the managed field,
    // since nothing here checks the size.
    template<class T>
    T FieldAt(const void* record, int offset)
    {
        T value;
        std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof(T));
        return value;
    }
}

static void Graphics_CUSTOM_DrawTexture(void* arguments)
{
    int offsets[kDrawTextureFieldCount];
    // The null test comes first, so a null record returns silently without a lookup. The offsets
    // are all set only when the lookup returns true; after a false result some of them are
    // uninitialised.
    if (arguments == nullptr || !DrawTextureFieldOffsets(offsets))
        return;
    // The texture and the material are stored in the record as managed references, so they are
    // read as MonoObject pointers and then converted to native objects. The other fields are plain
    // values and are copied as they are.
    DrawGUITextureForScript(FieldAt<Rectf>(arguments, offsets[kScreenRect]),
        WrapperToObject(FieldAt<MonoObject*>(arguments, offsets[kTexture])), FieldAt<Rectf>(arguments, offsets[kSourceRect]),
        FieldAt<std::int32_t>(arguments, offsets[kLeftBorder]), FieldAt<std::int32_t>(arguments, offsets[kRightBorder]),
        FieldAt<std::int32_t>(arguments, offsets[kTopBorder]), FieldAt<std::int32_t>(arguments, offsets[kBottomBorder]),
        FieldAt<ColorRGBA>(arguments, offsets[kColor]), WrapperToObject(FieldAt<MonoObject*>(arguments, offsets[kMaterial])));
}

// Only x and y of the position take part; z is ignored. The element goes through the raising
// conversion, the camera through the plain one.
static ScriptingBool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition, MonoObject* camera)
{
    Object& element = *WrapperToNativeOrRaise<Object>(self);
    return GUIElementHitTest(element, screenPosition->x, screenPosition->y, WrapperToObject(camera)) ? 1 : 0;
}

static MonoObject* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition)
{
    Object& layer = *WrapperToNativeOrRaise<Object>(self);
    // The native hit is turned back into its managed object, so the script receives the element
    // itself and not a flag.
    return GetManagedWrapper(GUILayerHitTest(layer, screenPosition->x, screenPosition->y));
}

static void GUITexture_Set_Custom_PropTexture(MonoObject* self, MonoObject* texture)
{
    Object& element = *WrapperToNativeOrRaise<Object>(self);
    // Only the element is converted with the raising call; the texture reference uses the plain
    // conversion.
    GUITextureSetTexture(element, WrapperToObject(texture));
}

// The rectangle goes back through the caller's pointer instead of the return value, and the setter
// takes it by pointer in the same way. The element is converted first, so a raise leaves the
// output unwritten.
static void GUITexture_CUSTOM_INTERNAL_get_pixelInset(MonoObject* self, Rectf* value)
{
    Object& element = *WrapperToNativeOrRaise<Object>(self);
    *value = GUITextureGetPixelInset(element);
}

static void GUITexture_CUSTOM_INTERNAL_set_pixelInset(MonoObject* self, const Rectf* value)
{
    Object& element = *WrapperToNativeOrRaise<Object>(self);
    GUITextureSetPixelInset(element, *value);
}

// Each row ties a managed method's full name to its function. The functions are static, so the
// table is how code outside reaches them.
static const InternalCallEntry kOrvelEngineGUIElements_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Graphics::DrawTexture", Graphics_CUSTOM_DrawTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIElement::INTERNAL_CALL_HitTest", GUIElement_CUSTOM_INTERNAL_CALL_HitTest),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUILayer::INTERNAL_CALL_HitTest", GUILayer_CUSTOM_INTERNAL_CALL_HitTest),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUITexture::set_texture", GUITexture_Set_Custom_PropTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUITexture::INTERNAL_get_pixelInset", GUITexture_CUSTOM_INTERNAL_get_pixelInset),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUITexture::INTERNAL_set_pixelInset", GUITexture_CUSTOM_INTERNAL_set_pixelInset),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineGUIElements, kOrvelEngineGUIElements_Calls);
