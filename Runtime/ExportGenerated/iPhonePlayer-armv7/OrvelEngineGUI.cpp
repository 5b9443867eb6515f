// Internal calls of the immediate-mode GUI classes: OrvelEngine.Event, GUI, GUIClip, GUIStyle,
// GUIStyleState, GUISettings and GUIUtility; every call works on the native GUI state.
//
// Records that managed objects hold (events, styles, standalone style states) follow one rule: a
// record is freed only when Init or InitCopy made it for that very holder, once. A holder may
// point at a record it does not own (the master event points at nothing of its own until the
// engine points it somewhere; a style's states point into the style), and freeing such an
// address would free memory someone else owns. The frees run on the main thread's release
// queue, since Cleanup is called by finalisers on the runtime's finaliser thread.

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/IMGUI/EventType.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// ---- owned records ---------------------------------------------------------------------------

enum RecordKind { kEventRecord, kStyleRecord, kStyleStateRecord };

// The value side of the ownership table. The key is the record's address as void*, so the entry
// has to carry what the address alone cannot tell: who may free it and as which type.
struct OwnedRecord
{
    // Used only for an identity comparison in ReleaseIfOwned; the table never reads the object
    // through it.
    MonoObject* holder;
    // Picks the matching Free function later. Deleting through the bare void* would run no
    // destructor, so a wrong kind here would destroy the record as another type.
    RecordKind kind;
};

// Guards the table below. Own and ReleaseIfOwned both take it, as one may run on a script thread
// while the other runs on the finaliser thread.
Mutex& OwnedRecordsMutex()
{
    // A function-local static is built at the first call, so the order in which static objects of
    // different files are initialised does not matter.
    static Mutex mutex;
    return mutex;
}

// Maps a record's address to its one owner. The reference is handed out without locking, so the
// caller must already hold OwnedRecordsMutex for as long as it uses the map or an iterator into
// it.
std::unordered_map<void*, OwnedRecord>& OwnedRecords()
{
    static std::unordered_map<void*, OwnedRecord> records;
    return records;
}

// Runs on the main thread: a record the GUI state still reads from is taken back first.
void FreeEventRecord(void* record)
{
    // The state may already be gone when a queued free runs, for instance after GUI clean-up; then
    // nothing can still be reading the event through it and the delete alone is enough.
    if (GUIState* state = GetGUIStatePointer())
        if (&state->GetCurrentEvent() == record)
            state->SetEvent(nullptr);
    // The detach above must come first. With the order reversed, the state would keep the address
    // of a freed event as its current event.
    delete static_cast<InputEvent*>(record);
}
// Unlike events, styles are not looked up in the GUI state before the delete; code that keeps a
// raw style pointer must keep its managed holder alive, as DeclareWindow does with a pinned
// handle.
void FreeStyleRecord(void* record) { delete static_cast<GUIStyle*>(record); }
// Reached only for states made by GUIStyleState_CUSTOM_Init. A state inside a style goes away with
// the style's own delete.
void FreeStyleStateRecord(void* record) { delete static_cast<GUIStyleState*>(record); }

// Makes the holder the owner of a freshly allocated record. The kind must name the type that was
// allocated, since it alone decides which delete runs later.
void Own(MonoObject* holder, void* record, RecordKind kind)
{
    {
        // The inner scope ends the lock before the holder is written; only the table needs the
        // mutex.
        Mutex::AutoLock lock(OwnedRecordsMutex());
        // The entry is made before the holder receives the address, so a holder that shows an
        // owned record already has its entry. A reused heap address finds no stale entry, because
        // ReleaseIfOwned erases before it queues the delete.
        OwnedRecords()[record] = OwnedRecord{holder, kind};
    }
    SetNativeValuePointer(holder, record);
}

// Frees the holder's record when the holder owns it; leaves borrowed records alone.
void ReleaseIfOwned(MonoObject* holder)
{
    // A null holder and a holder without a record both end quietly, so Cleanup can be called on an
    // object whose Init never completed.
    if (holder == nullptr)
        return;
    // Read without the mutex: the lock protects the table, not the pointer stored in the holder.
    void* record = NativeValuePointer(holder);
    if (record == nullptr)
        return;
    // Only a starting value. The switch is reached only when owned is true, and then kind has been
    // overwritten from the entry.
    RecordKind kind = kEventRecord;
    bool owned = false;
    {
        // Lookup, test and erase happen under one lock. If two calls race for the same record,
        // only the first still finds the entry, so the delete is queued once.
        Mutex::AutoLock lock(OwnedRecordsMutex());
        auto found = OwnedRecords().find(record);
        // Finding the address is not enough. Suppose event A owns record R and event B was pointed
        // at R by InitPtr: cleaning up B finds R's entry with holder A, so owned stays false and R
        // survives until A is cleaned up.
        owned = found != OwnedRecords().end() && found->second.holder == holder;
        if (owned)
        {
            // Copied out before the erase, which invalidates the iterator.
            kind = found->second.kind;
            OwnedRecords().erase(found);
        }
    }
    // A borrowed record leaves both the holder and the table untouched, so the holder keeps its
    // pointer.
    if (!owned)
        return;
    // Cleared before the delete is queued. From here a call through this holder raises a null
    // reference instead of reading a dying record, and a second Cleanup stops at the null test
    // above.
    SetNativeValuePointer(holder, nullptr);
    // The mutex is no longer held here. Only the function and the record's address go into the
    // queue, so the free does not need the managed holder, which may be collected by then.
    switch (kind)
    {
        case kEventRecord: ReleaseOnMainThread(&FreeEventRecord, record); break;
        case kStyleRecord: ReleaseOnMainThread(&FreeStyleRecord, record); break;
        case kStyleStateRecord: ReleaseOnMainThread(&FreeStyleStateRecord, record); break;
    }
}

// Fetches the native record behind a managed object for the accessors below. The cast from void*
// is unchecked: T must be the type that belongs to the managed class the entry point is registered
// for.
template<class T>
T& RecordOrRaise(MonoObject* holder)
{
    // A null object and an object with no native pointer are folded into one null, so both raise
    // the same exception.
    T* record = holder != nullptr ? static_cast<T*>(NativeValuePointer(holder)) : nullptr;
    // The raise must not come back here, since the next statement dereferences the pointer.
    if (record == nullptr)
        ThrowNullReferenceForWrapper();
    return *record;
}

// The counterpart of RecordOrRaise for calls that receive the native address itself, such as a
// style pointer, instead of the managed holder. Only null is detected; a stale or wrongly typed
// address passes through.
template<class T>
T& PointerOrRaise(void* pointer)
{
    if (pointer == nullptr)
        ThrowNullReferenceForWrapper();
    return *static_cast<T*>(pointer);
}

// Every GUI call runs on the global state, which exists between GUI start-up and clean-up.
GUIState& StateOrRaise()
{
    // Fetched anew at each call rather than cached, because the state can disappear at clean-up.
    // Calls that have a sensible answer without a GUI, such as Event's type getters, test the
    // pointer themselves instead of using this function.
    GUIState* state = GetGUIStatePointer();
    if (state == nullptr)
        ThrowNullReference("The GUI is not running");
    return *state;
}

// ---- strings and contents ------------------------------------------------------------------

std::u16string ManagedToU16(MonoString* text)
{
    // Null becomes an empty string, so callers need no case of their own for it.
    if (text == nullptr)
        return std::u16string();
    // The length is passed explicitly, so the copy does not stop at a zero character inside the
    // text. The characters are copied out of the managed string and the result does not depend on
    // it afterwards.
    return std::u16string(reinterpret_cast<const char16_t*>(mono_string_chars(text)), std::size_t(ManagedStringLength(text)));
}

// A stored tooltip reaches scripts as null when there is none or it is empty.
MonoString* U16ToManaged(const std::u16string* text)
{
    // This makes an empty string and a missing one look the same to scripts: a tooltip set to null
    // is stored as an empty string by GUI_CUSTOM_Internal_SetTooltip and read back as null.
    if (text == nullptr || text->empty())
        return nullptr;
    return UTF16ToManagedString(reinterpret_cast<const std::uint16_t*>(text->data()), int(text->size()));
}

// Caches the field lookups by name, which would otherwise be repeated for every control drawn.
struct ContentFields
{
    // The class the three handles belong to. It starts as null, so the first conversion always
    // does the lookup.
    MonoClass* klass = nullptr;
    // Any of the three handles may be null if the class has no such field; the conversion then
    // treats the value as missing.
    MonoClassField* text = nullptr;
    MonoClassField* image = nullptr;
    MonoClassField* tooltip = nullptr;
};

// The one temporary content every call converts into.
GUIContent& TemporaryContent()
{
    // One object lives for the whole process, so its strings are overwritten by each conversion. A
    // reference to it describes the current control only until the next call of
    // ContentFromManaged.
    static GUIContent content;
    return content;
}

// Converts a managed content object into the shared temporary one and returns a reference to it.
// Callers must finish with the result before converting again, and conversions must not overlap on
// two threads, as neither the content nor the field cache is locked.
const GUIContent& ContentFromManaged(MonoObject* managed)
{
    static ContentFields fields;
    GUIContent& content = TemporaryContent();
    if (managed == nullptr)
    {
        // Null is tolerated with a warning instead of an exception, so the control is still
        // processed, with nothing in it.
        WarningString("GUIContent is null. Use GUIContent.none.");
        // All three members are reset because the object still holds the previous control's
        // content, which would otherwise appear in this one.
        content.text = UTF16String();
        content.tooltip = UTF16String();
        content.image = 0;
        return content;
    }
    MonoClass* klass = mono_object_get_class(managed);
    // A derived content class differs from the cached one and triggers a new lookup. Alternating
    // between two classes stays correct but repeats the lookup at each switch.
    if (klass != fields.klass)
    {
        fields.klass = klass;
        fields.text = mono_class_get_field_from_name(klass, "m_Text");
        fields.image = mono_class_get_field_from_name(klass, "m_Image");
        fields.tooltip = mono_class_get_field_from_name(klass, "m_Tooltip");
    }
    // Reads one string field into one member. It captures only the object, so text and tooltip
    // share the code and differ in the arguments.
    auto readString = [managed](MonoClassField* field, UTF16String& out) {
        MonoString* value = nullptr;
        // For a reference field Mono writes the object pointer into the variable whose address is
        // given, hence the pointer to a pointer.
        if (field != nullptr)
            mono_field_get_value(managed, field, &value);
        // Covers both a missing field and a null string. The member must be emptied rather than
        // skipped, for it still holds the text of the last conversion.
        if (value == nullptr)
        {
            out = UTF16String();
            return;
        }
        out = UTF16String(reinterpret_cast<const std::uint16_t*>(mono_string_chars(value)), ManagedStringLength(value));
    };
    readString(fields.text, content.text);
    readString(fields.tooltip, content.tooltip);
    // Stays null when the class has no image field, which ends as id 0 below.
    MonoObject* image = nullptr;
    if (fields.image != nullptr)
        mono_field_get_value(managed, fields.image, &image);
    // The cast checks the native class, so an object that is not a texture is treated as no image.
    Texture* texture = image != nullptr ? DynamicCastByClassID<Texture>(WrapperToObject(image)) : nullptr;
    // The content keeps an instance ID instead of a pointer, so the long-lived temporary object
    // does not hold the address of a texture that may be destroyed between calls. Zero means no
    // image.
    content.image = texture != nullptr ? texture->GetInstanceID() : 0;
    return content;
}

// The argument records of the drawing calls (the managed structs' layout).
struct DrawArguments
{
    // A raw address that comes straight from managed memory; Internal_Draw passes it through
    // PointerOrRaise before use.
    GUIStyle* target;
    Rectf position;
    // Four-byte integers rather than bool, to match the width on the managed side. They are tested
    // against zero, so any other value counts as true.
    SInt32 isHover, isActive, on, hasKeyboardFocus;
};

// Read in place through a pointer, with no conversion step. Order and width of the fields are
// therefore a contract with the managed struct: moving one here without the same change there
// would shift every value after it.
struct DrawWithTextSelectionArguments
{
    GUIStyle* target;
    Rectf position;
    SInt32 firstPos, lastPos;
    ColorRGBAf cursorColor, selectionColor;
    // The composition flag comes last in this layout but is passed before the selection range in
    // the draw call, so the two orders must not be assumed to be equal.
    SInt32 isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};

// Lets an index from a script be used directly as a subscript. Index 7 is returned unchanged,
// while -1 and 8 raise an ArgumentException before an address is formed.
int StateIndexOrRaise(SInt32 index)
{
    // The limit is the constant, but the message spells the range out as text; a change to
    // kStateCount needs the message changed with it.
    if (index < 0 || index >= GUIStyle::kStateCount)
        ThrowSystemException("ArgumentException", "GUIStyle state index %d is not one of 0 to 7", index);
    return index;
}

// The same check for a style's rect offsets: 0 to 3 pass, 4 and negative values raise.
int OffsetIndexOrRaise(SInt32 index)
{
    if (index < 0 || index >= GUIStyle::kOffsetCount)
        ThrowSystemException("ArgumentException", "GUIStyle offset index %d is not one of 0 to 3", index);
    return index;
}

// The three built-in skins (one per skin mode; only mode 0 is ever filled).
PPtr<Object> gSkins[3];
}  // namespace

// ---- OrvelEngine.Event -------------------------------------------------------------------------

static void Event_CUSTOM_Init(MonoObject* self) { Own(self, new InputEvent(), kEventRecord); }

// Gives self an independent event with its own table entry, so self and other are released
// separately.
static void Event_CUSTOM_InitCopy(MonoObject* self, MonoObject* other)
{
    // Only a null object gets this message. An event object that exists but points at no record
    // goes on to the next statement and raises a null reference there.
    if (other == nullptr)
        ThrowSystemException("ArgumentException", "Cannot copy a null Event");
    const InputEvent& source = RecordOrRaise<InputEvent>(other);
    // The source is resolved before anything is allocated, so a raise above leaves no unowned
    // event behind.
    Own(self, new InputEvent(source), kEventRecord);
}

// Makes self a borrower: no table entry is written, so its Cleanup will not free the address. A
// null pointer is accepted here, and the accessors then raise when they are used.
static void Event_CUSTOM_InitPtr(MonoObject* self, void* pointer) { SetNativeValuePointer(self, pointer); }
static void Event_CUSTOM_Cleanup(MonoObject* self) { ReleaseIfOwned(self); }

// Returns the stored field as it is, without consulting the GUI state as the type getter below
// does.
static SInt32 Event_Get_Custom_PropRawType(MonoObject* self) { return RecordOrRaise<InputEvent>(self).type; }
// Lets the GUI state decide how the event's type is reported, so the answer can differ from
// rawType.
static SInt32 Event_Get_Custom_PropType(MonoObject* self)
{
    const InputEvent& event = RecordOrRaise<InputEvent>(self);
    GUIState* state = GetGUIStatePointer();
    // Without a running GUI the stored type is returned instead of raising, so scripts can inspect
    // events outside GUI code.
    return state != nullptr ? state->GetEventType(event) : event.type;
}
// Writes the stored field that rawType reads. A read through the type property afterwards still
// goes through the GUI state.
static void Event_Set_Custom_PropType(MonoObject* self, SInt32 value) { RecordOrRaise<InputEvent>(self).type = value; }
// As the type getter, but the state also receives the control's ID, so the same event can be
// answered differently for different controls.
static SInt32 Event_CUSTOM_GetTypeForControl(MonoObject* self, SInt32 controlID)
{
    const InputEvent& event = RecordOrRaise<InputEvent>(self);
    GUIState* state = GetGUIStatePointer();
    return state != nullptr ? state->GetEventTypeForControl(event, controlID) : event.type;
}
static void Event_CUSTOM_Internal_GetMousePosition(MonoObject* self, Vector2f* value)
{
    *value = RecordOrRaise<InputEvent>(self).mousePosition;
}
// Value types cross the managed boundary by address: getters write through the pointer and setters
// read from it. The pointers are not tested, so the managed side must pass a valid one.
static void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(MonoObject* self, const Vector2f* value)
{
    RecordOrRaise<InputEvent>(self).mousePosition = *value;
}
static void Event_CUSTOM_Internal_GetMouseDelta(MonoObject* self, Vector2f* value)
{
    *value = RecordOrRaise<InputEvent>(self).delta;
}
// Stored independently of the mouse position; setting one does not recompute the other.
static void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(MonoObject* self, const Vector2f* value)
{
    RecordOrRaise<InputEvent>(self).delta = *value;
}
static SInt32 Event_Get_Custom_PropButton(MonoObject* self) { return RecordOrRaise<InputEvent>(self).button; }
static void Event_Set_Custom_PropButton(MonoObject* self, SInt32 value) { RecordOrRaise<InputEvent>(self).button = value; }
static SInt32 Event_Get_Custom_PropModifiers(MonoObject* self) { return RecordOrRaise<InputEvent>(self).modifiers; }
static void Event_Set_Custom_PropModifiers(MonoObject* self, SInt32 value) { RecordOrRaise<InputEvent>(self).modifiers = value; }
static float Event_Get_Custom_PropPressure(MonoObject* self) { return RecordOrRaise<InputEvent>(self).pressure; }
static void Event_Set_Custom_PropPressure(MonoObject* self, float value) { RecordOrRaise<InputEvent>(self).pressure = value; }
static SInt32 Event_Get_Custom_PropClickCount(MonoObject* self) { return RecordOrRaise<InputEvent>(self).clickCount; }
static void Event_Set_Custom_PropClickCount(MonoObject* self, SInt32 value) { RecordOrRaise<InputEvent>(self).clickCount = value; }
// One 16-bit unit, the width of a managed char, so a character outside the basic plane does not
// fit into a single event.
static std::uint16_t Event_Get_Custom_PropCharacter(MonoObject* self) { return RecordOrRaise<InputEvent>(self).character; }
static void Event_Set_Custom_PropCharacter(MonoObject* self, std::uint16_t value) { RecordOrRaise<InputEvent>(self).character = value; }
static MonoString* Event_Get_Custom_PropCommandName(MonoObject* self)
{
    return CStringToManagedString(RecordOrRaise<InputEvent>(self).GetCommandName());
}
static void Event_Set_Custom_PropCommandName(MonoObject* self, MonoString* value)
{
    InputEvent& event = RecordOrRaise<InputEvent>(self);
    // Null takes its own path to the native setter, so the string conversion below is reached only
    // with a real string.
    if (value == nullptr)
    {
        event.SetCommandName(nullptr);
        return;
    }
    // The converted string is a temporary that lives until the end of this statement, so the
    // pointer must not be used after the call.
    event.SetCommandName(ManagedStringToStdString(value).c_str());
}
static SInt32 Event_Get_Custom_PropKeyCode(MonoObject* self) { return RecordOrRaise<InputEvent>(self).keyCode; }
static void Event_Set_Custom_PropKeyCode(MonoObject* self, SInt32 value)
{
    // Only the low 16 bits are kept: 65537 is stored as 1, and -1 as 65535.
    RecordOrRaise<InputEvent>(self).keyCode = std::uint16_t(value);
}
static void Event_CUSTOM_Use(MonoObject* self) { RecordOrRaise<InputEvent>(self).Use(); }
// Points the GUI state at an event by address. Ownership does not change, which is why
// FreeEventRecord compares the state's current event with the record it is about to delete.
static void Event_CUSTOM_Internal_SetNativeEvent(void* pointer)
{
    // With no state the call does nothing, and a null pointer is passed on, the same request
    // FreeEventRecord makes to detach an event.
    if (GUIState* state = GetGUIStatePointer())
        state->SetEvent(static_cast<InputEvent*>(pointer));
}

// ---- OrvelEngine.GUI ---------------------------------------------------------------------------

static void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value) { *value = StateOrRaise().color; }
// Colours are stored as given, with no range check. The main, background and content colours are
// separate fields, so setting one leaves the other two alone.
static void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value) { StateOrRaise().color = *value; }
static void GUI_CUSTOM_INTERNAL_get_backgroundColor(ColorRGBAf* value) { *value = StateOrRaise().backgroundColor; }
static void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf* value) { StateOrRaise().backgroundColor = *value; }
static void GUI_CUSTOM_INTERNAL_get_contentColor(ColorRGBAf* value) { *value = StateOrRaise().contentColor; }
static void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf* value) { StateOrRaise().contentColor = *value; }
static ScriptingBool GUI_Get_Custom_PropChanged() { return StateOrRaise().changed != 0; }
// Stores exactly 1 or 0 whatever non-zero value the managed side used for true; the getter in turn
// accepts any non-zero value.
static void GUI_Set_Custom_PropChanged(ScriptingBool value) { StateOrRaise().changed = value ? 1 : 0; }
static ScriptingBool GUI_Get_Custom_PropEnabled() { return StateOrRaise().enabled != 0; }
static void GUI_Set_Custom_PropEnabled(ScriptingBool value) { StateOrRaise().enabled = value ? 1 : 0; }
static SInt32 GUI_Get_Custom_PropDepth() { return StateOrRaise().depth; }
static void GUI_Set_Custom_PropDepth(SInt32 value) { StateOrRaise().depth = value; }
// Sets both tooltips to the same text. Null is stored as an empty string, not as an absent one, so
// the pointers are non-null after this call in every case.
static void GUI_CUSTOM_Internal_SetTooltip(MonoString* text)
{
    GUIState& state = StateOrRaise();
    const std::u16string value = ManagedToU16(text);
    // Each pointer owns its own copy, so either tooltip can be replaced or dropped later without
    // affecting the other.
    state.mouseTooltip = std::make_unique<std::u16string>(value);
    state.tooltip = std::make_unique<std::u16string>(value);
}
static MonoString* GUI_CUSTOM_Internal_GetTooltip()
{
    GUIState& state = StateOrRaise();
    // The test is whether a mouse tooltip exists, not whether it has text. After a tooltip is set
    // to null, this branch is taken with an empty string and the script receives null; the plain
    // tooltip is consulted only when there is no mouse tooltip at all.
    if (state.mouseTooltip)
        return U16ToManaged(state.mouseTooltip.get());
    return U16ToManaged(state.tooltip.get());
}
// Unlike the getter above, this one does not fall back to the plain tooltip.
static MonoString* GUI_CUSTOM_Internal_GetMouseTooltip() { return U16ToManaged(StateOrRaise().mouseTooltip.get()); }

// Sets the pattern for the control calls: check the state, check the style, and convert the
// content last, inside the call that uses it, so the shared temporary content cannot be
// overwritten in between.
static void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf* position, MonoObject* content, void* style)
{
    GUIState& state = StateOrRaise();
    GUIStyle& native = PointerOrRaise<GUIStyle>(style);
    GUIControls::DoLabel(state, *position, ContentFromManaged(content), native);
}
static ScriptingBool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf* position, MonoObject* content, void* style)
{
    GUIState& state = StateOrRaise();
    GUIStyle& native = PointerOrRaise<GUIStyle>(style);
    return GUIControls::DoButton(state, *position, ContentFromManaged(content), native);
}
// The caller supplies the control ID here, while DoButton has no such parameter. The value passed
// in is the toggle's current setting, and the result goes back to the script, which has to keep
// it.
static ScriptingBool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf* position, SInt32 id, ScriptingBool value,
    MonoObject* content, void* style)
{
    GUIState& state = StateOrRaise();
    GUIStyle& native = PointerOrRaise<GUIStyle>(style);
    return GUIControls::DoToggle(state, *position, id, value != 0, ContentFromManaged(content), native);
}
static void GUI_CUSTOM_InitializeGUIClipTexture() { InitializeGUIClipTexture(); }
static MonoObject* GUI_Get_Custom_PropBlendMaterial() { return GetManagedWrapper(GetGUIBlendMaterial()); }
static MonoObject* GUI_Get_Custom_PropBlitMaterial() { return GetManagedWrapper(GetGUIBlitMaterial()); }
// Control names are held as byte strings, unlike tooltips, which stay UTF-16. Setting, reading and
// focusing by name use the matching conversions, so names compare in the same form.
static void GUI_CUSTOM_SetNextControlName(MonoString* name)
{
    StateOrRaise().SetNextControlName(ManagedStringToStdString(name));
}
static MonoString* GUI_CUSTOM_GetNameOfFocusedControl()
{
    return StdStringToManagedString(StateOrRaise().GetNameOfFocusedControl());
}
static void GUI_CUSTOM_FocusControl(MonoString* name) { StateOrRaise().FocusKeyboardControl(ManagedStringToStdString(name)); }
// A fixed answer that needs no GUI state, so it can be read at any time.
static ScriptingBool GUI_Get_Custom_PropUsePageScrollbars() { return true; }
// Does nothing in this build, but the managed declaration still needs an entry to bind to.
static void GUI_CUSTOM_InternalRepaintEditorWindow() {}

// Windows: a declaration pins its function, skin and style until the end of the event (the
// window code frees the handles it replaces).
static Rectf DeclareWindow(SInt32 id, const Rectf* clientRect, MonoObject* function, MonoObject* title,
    MonoObject* style, MonoObject* skin, bool forceRect, bool isModal)
{
    // Fetched before any handle is made: if the GUI is not running, the raise leaves no pinned
    // handle behind.
    GUIState& state = StateOrRaise();
    GUIWindowScript script;
    // The handles keep the three managed objects from being collected after this call returns,
    // since the window's function may be called later in the event.
    script.function = NewPinnedHandle(function);
    script.skin = NewPinnedHandle(skin);
    script.style = NewPinnedHandle(style);
    // A raw pointer beside the pinned holder. The pin keeps the style's finaliser from running,
    // and with it the Cleanup that would free this record while the window still reads it. A null
    // style is allowed and gives a null pointer.
    script.nativeStyle = style != nullptr ? static_cast<GUIStyle*>(NativeValuePointer(style)) : nullptr;
    // One NaN or infinite component rejects the whole rect: x 10, y 10, NaN width and height 50
    // becomes 0, 0, 0, 0, not a rect with only its width repaired.
    const Rectf rect = IsFiniteRect(*clientRect) ? *clientRect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    // The title is converted as the call is made and lives in the shared temporary content, so it
    // is valid only until the next conversion, for example by a control drawn inside a window.
    return GUIWindows::DoWindow(state, id, rect, script, ContentFromManaged(title), forceRect, isModal);
}
static void GUI_CUSTOM_INTERNAL_CALL_DoModalWindow(SInt32 id, const Rectf* clientRect, MonoObject* function,
    MonoObject* title, MonoObject* style, MonoObject* skin, Rectf* value)
{
    *value = DeclareWindow(id, clientRect, function, title, style, skin, true, true);
}
static void GUI_CUSTOM_INTERNAL_CALL_DoWindow(SInt32 id, const Rectf* clientRect, MonoObject* function,
    MonoObject* title, MonoObject* style, MonoObject* skin, ScriptingBool forceRectOnLayout, Rectf* value)
{
    *value = DeclareWindow(id, clientRect, function, title, style, skin, forceRectOnLayout != 0, false);
}
static void GUI_CUSTOM_INTERNAL_CALL_DragWindow(const Rectf* position) { GUIWindows::DragWindow(StateOrRaise(), *position); }
static void GUI_CUSTOM_BringWindowToFront(SInt32 windowID) { GUIWindows::BringWindowToFront(StateOrRaise(), windowID); }
static void GUI_CUSTOM_BringWindowToBack(SInt32 windowID) { GUIWindows::BringWindowToBack(StateOrRaise(), windowID); }
static void GUI_CUSTOM_FocusWindow(SInt32 windowID) { GUIWindows::FocusWindow(StateOrRaise(), windowID); }
// Uses the ordinary focus call with -1 in place of a window's ID, so there is no separate path for
// removing the focus.
static void GUI_CUSTOM_UnfocusWindow() { GUIWindows::FocusWindow(StateOrRaise(), -1); }
// The flags are fixed here and scripts cannot choose them. Each begin needs the matching end
// below; this layer does not check the pairing.
static void GUI_CUSTOM_Internal_BeginWindows() { GUIWindows::BeginWindows(StateOrRaise(), false, true); }
static void GUI_CUSTOM_Internal_EndWindows() { GUIWindows::EndWindows(StateOrRaise(), true); }

// ---- OrvelEngine.GUIClip -----------------------------------------------------------------------

static void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf* rect, const Vector2f* scrollOffset,
    const Vector2f* renderOffset, ScriptingBool resetOffset)
{
    // Push, Pop and SetMatrix hand over the current event along with the change, while the point
    // and rect conversions below need only the clip state.
    GUIState& state = StateOrRaise();
    state.GetClipState().Push(state.GetCurrentEvent(), *rect, *scrollOffset, *renderOffset, resetOffset != 0);
}
// Takes no argument that says which clip is meant, so scripts must pop in the reverse order of
// their pushes.
static void GUIClip_CUSTOM_Pop()
{
    GUIState& state = StateOrRaise();
    state.GetClipState().Pop(state.GetCurrentEvent());
}
// The pointer is both input and output: the point is read, converted and written back to the same
// place, so the caller's original value is lost. The rect and clip versions work the same way.
static void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f* point) { *point = StateOrRaise().GetClipState().UnclipPoint(*point); }
static void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(Rectf* rect) { *rect = StateOrRaise().GetClipState().UnclipRect(*rect); }
static void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f* point) { *point = StateOrRaise().GetClipState().ClipPoint(*point); }
static void GUIClip_CUSTOM_GetMatrix(Matrix4x4f* value) { *value = StateOrRaise().GetClipState().GetMatrix(); }
// Goes through the clip state with the current event instead of assigning a field, so the matrix
// has to be changed by this call for the event to be taken into account.
static void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    GUIState& state = StateOrRaise();
    state.GetClipState().SetMatrix(state.GetCurrentEvent(), *matrix);
}

// ---- OrvelEngine.GUILayoutUtility --------------------------------------------------------------

// The layout step reads a laid-out window's rect and moves the window to what its content needs.
// The rect crosses by reference, as every value type does.
static void GUILayoutUtility_CUSTOM_Internal_GetWindowRect(SInt32 windowID, Rectf* value)
{
    *value = GUIWindows::GetWindowRect(StateOrRaise(), windowID);
}
// The rect is only read; the position the window ends up with is obtained through
// Internal_GetWindowRect.
static void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(SInt32 windowID, const Rectf* rect)
{
    GUIWindows::MoveWindowFromLayout(StateOrRaise(), windowID, *rect);
}

// ---- OrvelEngine.GUISettings -------------------------------------------------------------------

static float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed() { return 2.0f; }

// ---- OrvelEngine.GUIStyle ----------------------------------------------------------------------

static void GUIStyle_CUSTOM_Init(MonoObject* self) { Own(self, new GUIStyle(), kStyleRecord); }
// Frees only a style made by Init for this same object. State and offset pointers taken from the
// style point into the record and become invalid with it.
static void GUIStyle_CUSTOM_Cleanup(MonoObject* self) { ReleaseIfOwned(self); }
static MonoString* GUIStyle_Get_Custom_PropName(MonoObject* self) { return StdStringToManagedString(RecordOrRaise<GUIStyle>(self).m_Name); }
static void GUIStyle_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    RecordOrRaise<GUIStyle>(self).m_Name = ManagedStringToStdString(value);
}
// Returns an address inside the style's own record. It has no entry in the ownership table, so a
// GUIStyleState object pointed at it will not free it, and it must not be used after the style is
// released.
static void* GUIStyle_CUSTOM_GetStyleStatePtr(MonoObject* self, SInt32 index)
{
    GUIStyle& style = RecordOrRaise<GUIStyle>(self);
    // The style is resolved first, so an object without a record raises a null reference even when
    // the index is wrong too.
    return &style.m_States[StateIndexOrRaise(index)];
}
// Also an interior address: writing through it changes the style directly, and it lives only as
// long as the style does.
static void* GUIStyle_CUSTOM_GetRectOffsetPtr(MonoObject* self, SInt32 index)
{
    GUIStyle& style = RecordOrRaise<GUIStyle>(self);
    return &style.m_Offsets[OffsetIndexOrRaise(index)];
}
// Copies the offset's values into the style. The source stays with its owner and later changes to
// it do not reach this style.
static void GUIStyle_CUSTOM_AssignRectOffset(MonoObject* self, SInt32 index, void* source)
{
    GUIStyle& style = RecordOrRaise<GUIStyle>(self);
    // The index is checked before the source, and both before the assignment, so a raise leaves
    // the style unchanged.
    const int at = OffsetIndexOrRaise(index);
    style.m_Offsets[at] = PointerOrRaise<GUIRectOffset>(source);
}
static SInt32 GUIStyle_Get_Custom_PropImagePosition(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_ImagePosition; }
// Enumeration values cross as plain integers and are stored unchecked; alignment and clipping
// below are treated the same way.
static void GUIStyle_Set_Custom_PropImagePosition(MonoObject* self, SInt32 value) { RecordOrRaise<GUIStyle>(self).m_ImagePosition = value; }
static SInt32 GUIStyle_Get_Custom_PropAlignment(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_Alignment; }
static void GUIStyle_Set_Custom_PropAlignment(MonoObject* self, SInt32 value) { RecordOrRaise<GUIStyle>(self).m_Alignment = value; }
static ScriptingBool GUIStyle_Get_Custom_PropWordWrap(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_WordWrap; }
// The comparison turns any non-zero managed value into a proper bool. The stretch and rich text
// setters do the same.
static void GUIStyle_Set_Custom_PropWordWrap(MonoObject* self, ScriptingBool value) { RecordOrRaise<GUIStyle>(self).m_WordWrap = value != 0; }
static SInt32 GUIStyle_Get_Custom_PropClipping(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_TextClipping; }
static void GUIStyle_Set_Custom_PropClipping(MonoObject* self, SInt32 value) { RecordOrRaise<GUIStyle>(self).m_TextClipping = value; }
static void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(MonoObject* self, Vector2f* value) { *value = RecordOrRaise<GUIStyle>(self).m_ContentOffset; }
static void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(MonoObject* self, const Vector2f* value) { RecordOrRaise<GUIStyle>(self).m_ContentOffset = *value; }
// Scripts can set this offset but not read it back: the table at the end has no getter for it.
static void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(MonoObject* self, const Vector2f* value) { RecordOrRaise<GUIStyle>(self).clipOffset = *value; }
static float GUIStyle_Get_Custom_PropFixedWidth(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_FixedWidth; }
static void GUIStyle_Set_Custom_PropFixedWidth(MonoObject* self, float value) { RecordOrRaise<GUIStyle>(self).m_FixedWidth = value; }
static float GUIStyle_Get_Custom_PropFixedHeight(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_FixedHeight; }
static void GUIStyle_Set_Custom_PropFixedHeight(MonoObject* self, float value) { RecordOrRaise<GUIStyle>(self).m_FixedHeight = value; }
static ScriptingBool GUIStyle_Get_Custom_PropStretchWidth(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_StretchWidth; }
static void GUIStyle_Set_Custom_PropStretchWidth(MonoObject* self, ScriptingBool value) { RecordOrRaise<GUIStyle>(self).m_StretchWidth = value != 0; }
static ScriptingBool GUIStyle_Get_Custom_PropStretchHeight(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_StretchHeight; }
static void GUIStyle_Set_Custom_PropStretchHeight(MonoObject* self, ScriptingBool value) { RecordOrRaise<GUIStyle>(self).m_StretchHeight = value != 0; }
static SInt32 GUIStyle_Get_Custom_PropFontStyle(MonoObject* self)
{
    // Only 0 to 3 are reported. A stored 4 or -1 reads as 0, and the field itself is not
    // corrected.
    const SInt32 value = RecordOrRaise<GUIStyle>(self).m_FontStyle;
    return value >= 0 && value <= 3 ? value : 0;
}
// Stores any value as given; the range is applied when the property is read, so a script that sets
// 7 reads back 0.
static void GUIStyle_Set_Custom_PropFontStyle(MonoObject* self, SInt32 value) { RecordOrRaise<GUIStyle>(self).m_FontStyle = value; }
static SInt32 GUIStyle_Get_Custom_PropFontSize(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_FontSize; }
static void GUIStyle_Set_Custom_PropFontSize(MonoObject* self, SInt32 value) { RecordOrRaise<GUIStyle>(self).m_FontSize = value; }
static ScriptingBool GUIStyle_Get_Custom_PropRichText(MonoObject* self) { return RecordOrRaise<GUIStyle>(self).m_RichText; }
static void GUIStyle_Set_Custom_PropRichText(MonoObject* self, ScriptingBool value) { RecordOrRaise<GUIStyle>(self).m_RichText = value != 0; }
// Takes the style's native address instead of the managed object, as the drawing and measuring
// calls below do, but needs no GUI state and so also works when the GUI is not running.
static float GUIStyle_CUSTOM_Internal_GetLineHeight(void* target)
{
    return PointerOrRaise<GUIStyle>(target).GetLineHeight();
}
static MonoObject* GUIStyle_CUSTOM_GetFontInternal(MonoObject* self)
{
    // The style stores a reference that is resolved at each call, so the answer follows the font
    // object as it exists now.
    return GetManagedWrapper(RecordOrRaise<GUIStyle>(self).m_Font.GetObject());
}
static void GUIStyle_CUSTOM_SetFontInternal(MonoObject* self, MonoObject* font)
{
    // The cast lets only a Font through; an object of another native class leaves the style with
    // no font of its own.
    RecordOrRaise<GUIStyle>(self).m_Font = DynamicCastByClassID<Font>(WrapperToObject(font));
}
// Takes no style because the default font is a static setting shared by the styles.
static void GUIStyle_CUSTOM_SetDefaultFont(MonoObject* font)
{
    GUIStyle::SetDefaultFont(DynamicCastByClassID<Font>(WrapperToObject(font)));
}
static void GUIStyle_CUSTOM_Internal_Draw(MonoObject* content, const DrawArguments* arguments)
{
    GUIState& state = StateOrRaise();
    // The target travels inside the argument struct, so this is the first place where it can be
    // checked for null.
    GUIStyle& style = PointerOrRaise<GUIStyle>(arguments->target);
    // Here the script states hover, active, on and focus itself. Internal_Draw2 passes a control
    // ID instead and takes only the on flag from the caller.
    style.Draw(state, arguments->position, ContentFromManaged(content), arguments->isHover != 0,
        arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0);
}
static void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(void* target, const Rectf* position, MonoObject* content,
    SInt32 controlID, ScriptingBool on)
{
    GUIState& state = StateOrRaise();
    // The content is converted in the argument list and used by this one call, which keeps to the
    // one-conversion-at-a-time rule of ContentFromManaged.
    PointerOrRaise<GUIStyle>(target).DrawWithContent(state, *position, ContentFromManaged(content), controlID, on != 0);
}
static void GUIStyle_CUSTOM_Internal_CalcSize(void* target, MonoObject* content, Vector2f* size)
{
    // Measuring needs the GUI state as drawing does, so the size, height and width calls raise
    // when the GUI is not running.
    GUIState& state = StateOrRaise();
    *size = PointerOrRaise<GUIStyle>(target).CalcSize(state, ContentFromManaged(content));
}
static float GUIStyle_CUSTOM_Internal_CalcHeight(void* target, MonoObject* content, float width)
{
    GUIState& state = StateOrRaise();
    return PointerOrRaise<GUIStyle>(target).CalcHeight(state, ContentFromManaged(content), width);
}
// Two results are needed, so both go out through pointers. They are turned into references without
// a test and must not be null.
static void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* target, MonoObject* content, float* minWidth, float* maxWidth)
{
    GUIState& state = StateOrRaise();
    PointerOrRaise<GUIStyle>(target).CalcMinMaxWidth(state, ContentFromManaged(content), *minWidth, *maxWidth);
}
// Goes from a character index to a position; the string index call below goes the other way, from
// a point to an index. Both must get the same rect and content for their answers to fit together.
static void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, const Rectf* position,
    MonoObject* content, SInt32 index, Vector2f* result)
{
    GUIState& state = StateOrRaise();
    *result = PointerOrRaise<GUIStyle>(target).GetCursorPixelPosition(state, *position, ContentFromManaged(content), index);
}
static SInt32 GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(void* target, const Rectf* position,
    MonoObject* content, const Vector2f* point)
{
    GUIState& state = StateOrRaise();
    // The content is converted afresh at each call, so the index refers to the text the managed
    // object holds at that moment.
    return PointerOrRaise<GUIStyle>(target).GetCursorStringIndex(state, *position, ContentFromManaged(content), *point);
}
static void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(void* target, const Rectf* position, MonoObject* content,
    SInt32 index, const ColorRGBAf* cursorColor)
{
    GUIState& state = StateOrRaise();
    PointerOrRaise<GUIStyle>(target).DrawCursor(state, *position, ContentFromManaged(content), index, *cursorColor);
}
static void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(MonoObject* content, const DrawWithTextSelectionArguments* a)
{
    GUIState& state = StateOrRaise();
    // The arguments are not in struct order: drawSelectionAsComposition moves ahead of the two
    // positions. Both the flags and the positions convert silently between integer and bool, so a
    // mix-up here would still compile.
    PointerOrRaise<GUIStyle>(a->target).DrawWithTextSelection(state, a->position, ContentFromManaged(content),
        a->isHover != 0, a->isActive != 0, a->on != 0, a->hasKeyboardFocus != 0, a->drawSelectionAsComposition != 0,
        a->firstPos, a->lastPos, a->cursorColor, a->selectionColor);
}
static float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    GUIManager* manager = GetGUIManagerPointer();
    // Reports the time of the last input event, or 0 when there is no manager, so this call does
    // not raise outside a running GUI.
    return manager != nullptr ? manager->GetLastInputEventTime() : 0.0f;
}

// ---- OrvelEngine.GUIStyleState -----------------------------------------------------------------

static void GUIStyleState_CUSTOM_Init(MonoObject* self) { Own(self, new GUIStyleState(), kStyleStateRecord); }
// Frees a standalone state made by Init. For an object that points into a style the lookup finds
// no entry under its name, and the style's memory is left alone.
static void GUIStyleState_CUSTOM_Cleanup(MonoObject* self) { ReleaseIfOwned(self); }
static MonoObject* GUIStyleState_CUSTOM_GetBackgroundInternal(MonoObject* self)
{
    return GetManagedWrapper(RecordOrRaise<GUIStyleState>(self).GetBackground());
}
static void GUIStyleState_CUSTOM_SetBackgroundInternal(MonoObject* self, MonoObject* texture)
{
    // Accepts only a Texture2D; a texture of another class is stored as null, which removes the
    // background.
    RecordOrRaise<GUIStyleState>(self).background = DynamicCastByClassID<Texture2D>(WrapperToObject(texture));
}
static void GUIStyleState_CUSTOM_INTERNAL_get_textColor(MonoObject* self, ColorRGBAf* value)
{
    *value = RecordOrRaise<GUIStyleState>(self).textColor;
}
static void GUIStyleState_CUSTOM_INTERNAL_set_textColor(MonoObject* self, const ColorRGBAf* value)
{
    // If this object borrows a state from a style, the write lands in the style's own record and
    // shows in everything drawn with that style.
    RecordOrRaise<GUIStyleState>(self).textColor = *value;
}

// ---- OrvelEngine.GUIUtility --------------------------------------------------------------------

static SInt32 GUIUtility_CUSTOM_GetControlID(SInt32 hint, SInt32 focus) { return StateOrRaise().GetControlID(hint, focus); }
static SInt32 GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(SInt32 hint, SInt32 focus, const Rectf* rect)
{
    // A rect with a NaN or infinite component is replaced as a whole by four times -1, not by the
    // zero rect DeclareWindow uses, so the substitute also differs from an ordinary empty rect at
    // the origin.
    return StateOrRaise().GetNextControlID2(hint, focus, IsFiniteRect(*rect) ? *rect : Rectf(-1.0f, -1.0f, -1.0f, -1.0f));
}
// Returns the counter and then advances it: at 50 the caller gets 50 and the next caller 51. The
// counter is in the global state, so IDs can be taken without a running GUI, and this call never
// hands one back.
static SInt32 GUIUtility_CUSTOM_GetPermanentControlID() { return GetGUIGlobalState().nextControlID++; }
static SInt32 GUIUtility_CUSTOM_Internal_GetHotControl() { return GetGUIGlobalState().hotControl; }
// The hot control is in the global state, whereas the keyboard control below belongs to the GUI
// state and raises when there is none.
static void GUIUtility_CUSTOM_Internal_SetHotControl(SInt32 value) { GetGUIGlobalState().hotControl = value; }
static SInt32 GUIUtility_Get_Custom_PropKeyboardControl() { return StateOrRaise().keyboardControl; }
static void GUIUtility_Set_Custom_PropKeyboardControl(SInt32 value) { StateOrRaise().keyboardControl = value; }
static ScriptingBool GUIUtility_Get_Custom_PropMouseUsed() { return StateOrRaise().mouseUsed != 0; }
static void GUIUtility_Set_Custom_PropMouseUsed(ScriptingBool value) { StateOrRaise().mouseUsed = value ? 1 : 0; }
static ScriptingBool GUIUtility_Get_Custom_PropHasModalWindow()
{
    GUIState* state = GetGUIStatePointer();
    // The null test must stand first, as the state is dereferenced on the right. No GUI simply
    // means no modal window.
    return state != nullptr && GUIWindows::HasModalWindow(*state);
}
static ScriptingBool GUIUtility_Get_Custom_PropTextFieldInput()
{
    InputManager* input = GetInputManager();
    // Without an input manager the answer is false, and the setter below ignores the request.
    return input != nullptr && input->GetTextFieldInput();
}
static void GUIUtility_Set_Custom_PropTextFieldInput(ScriptingBool value)
{
    if (InputManager* input = GetInputManager())
        input->SetTextFieldInput(value != 0);
}
// Returns a reference so that the setter can assign through it. The text lives in this process
// only: neither accessor touches the device's pasteboard, so text copied in another application
// does not appear here.
static std::string& CopyBuffer()
{
    static std::string buffer;
    return buffer;
}
// Before the first write the buffer is an empty string, so there is no unset case to handle.
static MonoString* GUIUtility_Get_Custom_PropSystemCopyBuffer() { return StdStringToManagedString(CopyBuffer()); }
static void GUIUtility_Set_Custom_PropSystemCopyBuffer(MonoString* value) { CopyBuffer() = ManagedStringToStdString(value); }
static void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(ScriptingBool value)
{
    // The flag belongs to the manager, not to the GUI state, so it can be set without a state and
    // is dropped when there is no manager.
    if (GUIManager* manager = GetGUIManagerPointer())
        manager->SetDidGUIWindowsEatLastEvent(value != 0);
}
static void GUIUtility_CUSTOM_UpdateUndoName() {}
static SInt32 GUIUtility_CUSTOM_Internal_GetGUIDepth()
{
    GUIState* state = GetGUIStatePointer();
    // Zero means that no GUI code is running, which is also the truthful answer when the state
    // does not exist.
    return state != nullptr ? state->onGUIDepth : 0;
}
// Has no native work to do; it is present so that the managed call can be bound.
static void GUIUtility_CUSTOM_Internal_ExitGUI() {}
// Mode 0 is the built-in skin; modes 1 and 2 are never filled and, like any other mode, give null.
static MonoObject* GUIUtility_CUSTOM_Internal_LoadSkin(SInt32 skinMode, MonoReflectionType*)
{
    // Must come before any use of gSkins[skinMode], since the array has three elements: -1 and 3
    // leave here with null.
    if (skinMode < 0 || skinMode > 2)
        return nullptr;
    // Loaded on the first request and kept. The test is on the resolved object, so the skin is
    // also fetched again if the object behind the reference has gone away.
    if (skinMode == 0 && gSkins[0].GetObject() == nullptr)
        gSkins[0] = GetBuiltinResourceManager().GetResource(ClassID(MonoBehaviour), "GameSkin/GameSkin.guiskin");
    // For modes 1 and 2 the slot still holds an empty reference, so the wrapper is requested for a
    // null object.
    return GetManagedWrapper(gSkins[skinMode].GetObject());
}

// Binds each managed method name to its native function. The name must match the managed
// declaration exactly and the parameters must agree in order and width, since arguments cross
// without conversion. Overloads are told apart by a suffix, as with Unclip_Vector2 and
// Unclip_Rect.
static const InternalCallEntry kOrvelEngineGUI_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::Init", Event_CUSTOM_Init),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::InitCopy", Event_CUSTOM_InitCopy),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::InitPtr", Event_CUSTOM_InitPtr),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::Cleanup", Event_CUSTOM_Cleanup),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::get_rawType", Event_Get_Custom_PropRawType),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::get_type", Event_Get_Custom_PropType),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::set_type", Event_Set_Custom_PropType),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::GetTypeForControl", Event_CUSTOM_GetTypeForControl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::Internal_GetMousePosition", Event_CUSTOM_Internal_GetMousePosition),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::INTERNAL_CALL_Internal_SetMousePosition", Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::Internal_GetMouseDelta", Event_CUSTOM_Internal_GetMouseDelta),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::INTERNAL_CALL_Internal_SetMouseDelta", Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::get_button", Event_Get_Custom_PropButton),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::set_button", Event_Set_Custom_PropButton),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::get_modifiers", Event_Get_Custom_PropModifiers),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::set_modifiers", Event_Set_Custom_PropModifiers),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::get_pressure", Event_Get_Custom_PropPressure),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::set_pressure", Event_Set_Custom_PropPressure),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::get_clickCount", Event_Get_Custom_PropClickCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::set_clickCount", Event_Set_Custom_PropClickCount),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::get_character", Event_Get_Custom_PropCharacter),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::set_character", Event_Set_Custom_PropCharacter),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::get_commandName", Event_Get_Custom_PropCommandName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::set_commandName", Event_Set_Custom_PropCommandName),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::get_keyCode", Event_Get_Custom_PropKeyCode),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::set_keyCode", Event_Set_Custom_PropKeyCode),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::Use", Event_CUSTOM_Use),
    ORVEL_INTERNAL_CALL("OrvelEngine.Event::Internal_SetNativeEvent", Event_CUSTOM_Internal_SetNativeEvent),

    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_get_color", GUI_CUSTOM_INTERNAL_get_color),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_set_color", GUI_CUSTOM_INTERNAL_set_color),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_get_backgroundColor", GUI_CUSTOM_INTERNAL_get_backgroundColor),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_set_backgroundColor", GUI_CUSTOM_INTERNAL_set_backgroundColor),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_get_contentColor", GUI_CUSTOM_INTERNAL_get_contentColor),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_set_contentColor", GUI_CUSTOM_INTERNAL_set_contentColor),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::get_changed", GUI_Get_Custom_PropChanged),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::set_changed", GUI_Set_Custom_PropChanged),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::get_enabled", GUI_Get_Custom_PropEnabled),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::set_enabled", GUI_Set_Custom_PropEnabled),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::get_depth", GUI_Get_Custom_PropDepth),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::set_depth", GUI_Set_Custom_PropDepth),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::Internal_SetTooltip", GUI_CUSTOM_Internal_SetTooltip),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::Internal_GetTooltip", GUI_CUSTOM_Internal_GetTooltip),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::Internal_GetMouseTooltip", GUI_CUSTOM_Internal_GetMouseTooltip),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_CALL_DoLabel", GUI_CUSTOM_INTERNAL_CALL_DoLabel),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_CALL_DoButton", GUI_CUSTOM_INTERNAL_CALL_DoButton),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_CALL_DoToggle", GUI_CUSTOM_INTERNAL_CALL_DoToggle),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::InitializeGUIClipTexture", GUI_CUSTOM_InitializeGUIClipTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::get_blendMaterial", GUI_Get_Custom_PropBlendMaterial),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::get_blitMaterial", GUI_Get_Custom_PropBlitMaterial),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::SetNextControlName", GUI_CUSTOM_SetNextControlName),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::GetNameOfFocusedControl", GUI_CUSTOM_GetNameOfFocusedControl),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::FocusControl", GUI_CUSTOM_FocusControl),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::get_usePageScrollbars", GUI_Get_Custom_PropUsePageScrollbars),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::InternalRepaintEditorWindow", GUI_CUSTOM_InternalRepaintEditorWindow),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_CALL_DoModalWindow", GUI_CUSTOM_INTERNAL_CALL_DoModalWindow),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_CALL_DoWindow", GUI_CUSTOM_INTERNAL_CALL_DoWindow),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::INTERNAL_CALL_DragWindow", GUI_CUSTOM_INTERNAL_CALL_DragWindow),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::BringWindowToFront", GUI_CUSTOM_BringWindowToFront),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::BringWindowToBack", GUI_CUSTOM_BringWindowToBack),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::FocusWindow", GUI_CUSTOM_FocusWindow),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::UnfocusWindow", GUI_CUSTOM_UnfocusWindow),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::Internal_BeginWindows", GUI_CUSTOM_Internal_BeginWindows),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUI::Internal_EndWindows", GUI_CUSTOM_Internal_EndWindows),

    ORVEL_INTERNAL_CALL("OrvelEngine.GUIClip::INTERNAL_CALL_Push", GUIClip_CUSTOM_INTERNAL_CALL_Push),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIClip::Pop", GUIClip_CUSTOM_Pop),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIClip::INTERNAL_CALL_Unclip_Vector2", GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIClip::INTERNAL_CALL_Unclip_Rect", GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIClip::INTERNAL_CALL_Clip_Vector2", GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIClip::GetMatrix", GUIClip_CUSTOM_GetMatrix),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIClip::INTERNAL_CALL_SetMatrix", GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix),

    ORVEL_INTERNAL_CALL("OrvelEngine.GUILayoutUtility::Internal_GetWindowRect", GUILayoutUtility_CUSTOM_Internal_GetWindowRect),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow", GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow),

    ORVEL_INTERNAL_CALL("OrvelEngine.GUISettings::Internal_GetCursorFlashSpeed", GUISettings_CUSTOM_Internal_GetCursorFlashSpeed),

    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::Init", GUIStyle_CUSTOM_Init),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::Cleanup", GUIStyle_CUSTOM_Cleanup),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_name", GUIStyle_Get_Custom_PropName),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_name", GUIStyle_Set_Custom_PropName),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::GetStyleStatePtr", GUIStyle_CUSTOM_GetStyleStatePtr),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::GetRectOffsetPtr", GUIStyle_CUSTOM_GetRectOffsetPtr),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::AssignRectOffset", GUIStyle_CUSTOM_AssignRectOffset),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_imagePosition", GUIStyle_Get_Custom_PropImagePosition),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_imagePosition", GUIStyle_Set_Custom_PropImagePosition),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_alignment", GUIStyle_Get_Custom_PropAlignment),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_alignment", GUIStyle_Set_Custom_PropAlignment),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_wordWrap", GUIStyle_Get_Custom_PropWordWrap),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_wordWrap", GUIStyle_Set_Custom_PropWordWrap),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_clipping", GUIStyle_Get_Custom_PropClipping),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_clipping", GUIStyle_Set_Custom_PropClipping),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::INTERNAL_get_contentOffset", GUIStyle_CUSTOM_INTERNAL_get_contentOffset),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::INTERNAL_set_contentOffset", GUIStyle_CUSTOM_INTERNAL_set_contentOffset),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::INTERNAL_set_Internal_clipOffset", GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_fixedWidth", GUIStyle_Get_Custom_PropFixedWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_fixedWidth", GUIStyle_Set_Custom_PropFixedWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_fixedHeight", GUIStyle_Get_Custom_PropFixedHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_fixedHeight", GUIStyle_Set_Custom_PropFixedHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_stretchWidth", GUIStyle_Get_Custom_PropStretchWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_stretchWidth", GUIStyle_Set_Custom_PropStretchWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_stretchHeight", GUIStyle_Get_Custom_PropStretchHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_stretchHeight", GUIStyle_Set_Custom_PropStretchHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_fontStyle", GUIStyle_Get_Custom_PropFontStyle),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_fontStyle", GUIStyle_Set_Custom_PropFontStyle),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_fontSize", GUIStyle_Get_Custom_PropFontSize),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_fontSize", GUIStyle_Set_Custom_PropFontSize),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::get_richText", GUIStyle_Get_Custom_PropRichText),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::set_richText", GUIStyle_Set_Custom_PropRichText),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::Internal_GetLineHeight", GUIStyle_CUSTOM_Internal_GetLineHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::GetFontInternal", GUIStyle_CUSTOM_GetFontInternal),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::SetFontInternal", GUIStyle_CUSTOM_SetFontInternal),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::SetDefaultFont", GUIStyle_CUSTOM_SetDefaultFont),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::Internal_Draw", GUIStyle_CUSTOM_Internal_Draw),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2", GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::Internal_CalcSize", GUIStyle_CUSTOM_Internal_CalcSize),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::Internal_CalcHeight", GUIStyle_CUSTOM_Internal_CalcHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::Internal_CalcMinMaxWidth", GUIStyle_CUSTOM_Internal_CalcMinMaxWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition", GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex", GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor", GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::Internal_DrawWithTextSelection", GUIStyle_CUSTOM_Internal_DrawWithTextSelection),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyle::Internal_GetCursorFlashOffset", GUIStyle_CUSTOM_Internal_GetCursorFlashOffset),

    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyleState::Init", GUIStyleState_CUSTOM_Init),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyleState::Cleanup", GUIStyleState_CUSTOM_Cleanup),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyleState::GetBackgroundInternal", GUIStyleState_CUSTOM_GetBackgroundInternal),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyleState::SetBackgroundInternal", GUIStyleState_CUSTOM_SetBackgroundInternal),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyleState::INTERNAL_get_textColor", GUIStyleState_CUSTOM_INTERNAL_get_textColor),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIStyleState::INTERNAL_set_textColor", GUIStyleState_CUSTOM_INTERNAL_set_textColor),

    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::GetControlID", GUIUtility_CUSTOM_GetControlID),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2", GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::GetPermanentControlID", GUIUtility_CUSTOM_GetPermanentControlID),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::Internal_GetHotControl", GUIUtility_CUSTOM_Internal_GetHotControl),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::Internal_SetHotControl", GUIUtility_CUSTOM_Internal_SetHotControl),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::get_keyboardControl", GUIUtility_Get_Custom_PropKeyboardControl),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::set_keyboardControl", GUIUtility_Set_Custom_PropKeyboardControl),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::get_mouseUsed", GUIUtility_Get_Custom_PropMouseUsed),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::set_mouseUsed", GUIUtility_Set_Custom_PropMouseUsed),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::get_hasModalWindow", GUIUtility_Get_Custom_PropHasModalWindow),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::get_textFieldInput", GUIUtility_Get_Custom_PropTextFieldInput),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::set_textFieldInput", GUIUtility_Set_Custom_PropTextFieldInput),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::get_systemCopyBuffer", GUIUtility_Get_Custom_PropSystemCopyBuffer),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::set_systemCopyBuffer", GUIUtility_Set_Custom_PropSystemCopyBuffer),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::SetDidGUIWindowsEatLastEvent", GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::UpdateUndoName", GUIUtility_CUSTOM_UpdateUndoName),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::Internal_GetGUIDepth", GUIUtility_CUSTOM_Internal_GetGUIDepth),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::Internal_ExitGUI", GUIUtility_CUSTOM_Internal_ExitGUI),
    ORVEL_INTERNAL_CALL("OrvelEngine.GUIUtility::Internal_LoadSkin", GUIUtility_CUSTOM_Internal_LoadSkin),
};
// Publishes the table as one group. The functions above are static, so a new one can be reached
// from scripts only after it has a row in the table.
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineGUI, kOrvelEngineGUI_Calls);
