// Internal calls of the GUI's value holders. Each managed holder keeps the address of its native
// record in its first field. This file holds OrvelEngine.RectOffset; the style and style-state
// calls join it with the native GUI style.
//
// Only records made by Init are ever freed. A holder may also point at a rect offset inside
// another object's record (a style's margins): freeing that address would free an interior
// pointer, so Cleanup frees an address only when Init made it, once, and clears the holder's
// field. The free itself runs on the main thread's release queue, since Cleanup runs from the
// managed finaliser on the runtime's finaliser thread.

#include <unordered_map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
    struct RectOffsetRecord
    {
        SInt32 left, right, top, bottom;
    };

    // Records made by Init and not yet released, with the holder each was made for (holders do
    // not move: the collector is not a moving one). Init runs on the main thread, Cleanup on the
    // finaliser thread.
    Mutex& StyleOwnedRecordsMutex()
    {
        static Mutex mutex;
        return mutex;
    }

    std::unordered_map<void*, MonoObject*>& StyleOwnedRecords()
    {
        static std::unordered_map<void*, MonoObject*> records;
        return records;
    }

    void FreeRectOffsetRecord(void* record)
    {
        ORVEL_FREE(kMemDefault, record);
    }

    RectOffsetRecord& RecordOrRaise(MonoObject* self)
    {
        RectOffsetRecord* record = self ? static_cast<RectOffsetRecord*>(NativeValuePointer(self)) : nullptr;
        if (record == nullptr)
            ThrowNullReferenceForWrapper();
        return *record;
    }
}

static void RectOffset_CUSTOM_Init(MonoObject* self)
{
    RectOffsetRecord* record = static_cast<RectOffsetRecord*>(ORVEL_MALLOC(kMemDefault, sizeof(RectOffsetRecord)));
    *record = RectOffsetRecord{ 0, 0, 0, 0 };
    {
        Mutex::AutoLock lock(StyleOwnedRecordsMutex());
        StyleOwnedRecords()[record] = self;
    }
    SetNativeValuePointer(self, record);
}

// A null holder or field does nothing; so does an address Init did not make for this holder (a
// record inside another object, or another holder's record that this one borrows).
static void RectOffset_CUSTOM_Cleanup(MonoObject* self)
{
    if (self == nullptr)
        return;
    void* record = NativeValuePointer(self);
    if (record == nullptr)
        return;
    bool owned;
    {
        Mutex::AutoLock lock(StyleOwnedRecordsMutex());
        auto found = StyleOwnedRecords().find(record);
        owned = found != StyleOwnedRecords().end() && found->second == self;
        if (owned)
            StyleOwnedRecords().erase(found);
    }
    if (!owned)
        return;
    SetNativeValuePointer(self, nullptr);
    ReleaseOnMainThread(&FreeRectOffsetRecord, record);
}

static SInt32 RectOffset_Get_Custom_PropLeft(MonoObject* self) { return RecordOrRaise(self).left; }
static void RectOffset_Set_Custom_PropLeft(MonoObject* self, SInt32 value) { RecordOrRaise(self).left = value; }
static SInt32 RectOffset_Get_Custom_PropRight(MonoObject* self) { return RecordOrRaise(self).right; }
static void RectOffset_Set_Custom_PropRight(MonoObject* self, SInt32 value) { RecordOrRaise(self).right = value; }
static SInt32 RectOffset_Get_Custom_PropTop(MonoObject* self) { return RecordOrRaise(self).top; }
static void RectOffset_Set_Custom_PropTop(MonoObject* self, SInt32 value) { RecordOrRaise(self).top = value; }
static SInt32 RectOffset_Get_Custom_PropBottom(MonoObject* self) { return RecordOrRaise(self).bottom; }
static void RectOffset_Set_Custom_PropBottom(MonoObject* self, SInt32 value) { RecordOrRaise(self).bottom = value; }

static SInt32 RectOffset_Get_Custom_PropHorizontal(MonoObject* self)
{
    const RectOffsetRecord& record = RecordOrRaise(self);
    return record.left + record.right;
}

static SInt32 RectOffset_Get_Custom_PropVertical(MonoObject* self)
{
    const RectOffsetRecord& record = RecordOrRaise(self);
    return record.top + record.bottom;
}

static void RectOffset_CUSTOM_INTERNAL_CALL_Add(MonoObject* self, const Rectf* rect, Rectf* value)
{
    const RectOffsetRecord& record = RecordOrRaise(self);
    *value = Rectf(rect->x - (float)record.left, rect->y - (float)record.top,
        rect->width + (float)record.left + (float)record.right, rect->height + (float)record.top + (float)record.bottom);
}

static void RectOffset_CUSTOM_INTERNAL_CALL_Remove(MonoObject* self, const Rectf* rect, Rectf* value)
{
    const RectOffsetRecord& record = RecordOrRaise(self);
    *value = Rectf(rect->x + (float)record.left, rect->y + (float)record.top,
        rect->width - (float)record.left - (float)record.right, rect->height - (float)record.top - (float)record.bottom);
}

static const InternalCallEntry kOrvelEngineGUIStyle_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::Init", RectOffset_CUSTOM_Init),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::Cleanup", RectOffset_CUSTOM_Cleanup),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::get_left", RectOffset_Get_Custom_PropLeft),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::set_left", RectOffset_Set_Custom_PropLeft),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::get_right", RectOffset_Get_Custom_PropRight),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::set_right", RectOffset_Set_Custom_PropRight),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::get_top", RectOffset_Get_Custom_PropTop),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::set_top", RectOffset_Set_Custom_PropTop),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::get_bottom", RectOffset_Get_Custom_PropBottom),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::set_bottom", RectOffset_Set_Custom_PropBottom),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::get_horizontal", RectOffset_Get_Custom_PropHorizontal),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::get_vertical", RectOffset_Get_Custom_PropVertical),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::INTERNAL_CALL_Add", RectOffset_CUSTOM_INTERNAL_CALL_Add),
    ORVEL_INTERNAL_CALL("OrvelEngine.RectOffset::INTERNAL_CALL_Remove", RectOffset_CUSTOM_INTERNAL_CALL_Remove),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineGUIStyle, kOrvelEngineGUIStyle_Calls);
