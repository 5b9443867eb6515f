// Internal calls of OrvelEngine.Font, and the engine's call into a font's managed rebuild
// callbacks.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontBindings.h"
#include "Runtime/Filters/Misc/FontUpperServices.h"
#include "Runtime/Filters/Misc/TextFormat.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
    // OrvelEngine.CharacterInfo as it lies in managed memory (52 bytes).
    struct ManagedCharacterInfo
    {
        // Field order and types are the contract with the managed struct: 4 + 16 + 16 + 4 + 4 + 4
        // + 1 make 49 bytes, padded to 52 by the 4-byte alignment.
        SInt32 index;
        Rectf uv;
        Rectf vert;
        float width;
        SInt32 size;
        SInt32 style;
        std::uint8_t flipped;
    };
    // Catches a change in size only. Swapping two fields of equal size, such as uv and vert, would
    // still compile and mix up the values scripts see.
    static_assert(sizeof(ManagedCharacterInfo) == 52, "CharacterInfo crosses as 52 bytes");

    Font& SelfFont(MonoObject* self) { return *WrapperToNativeOrRaise<Font>(self); }

    // Takes a pointer to member so that one helper serves every common class. The result is null
    // without a Mono manager or when that class is not set, so callers have to test it.
    MonoClass* CommonClass(MonoClass* CommonScriptingClasses::*member)
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? manager->GetCommonClasses().*member : nullptr;
    }
}

// Fills in a managed object that already exists, unlike the AudioClip constructor, which returns a
// new wrapper. The font is registered, reset and named before it is attached, so the script object
// is never tied to a half-made font.
static void Font_CUSTOM_Internal_CreateFont(MonoObject* self, MonoString* name)
{
    Font* font = NewObjectWithLabel<Font>(kMemBaseObject);
    AllocateAndRegisterInstanceID(font);
    ResetAndAwakeObject(*font);
    // A null name becomes an empty one. The converted string is a temporary that lasts to the end
    // of the statement, long enough for SetName to read it.
    font->SetName(name != nullptr ? ManagedStringToStdString(name).c_str() : "");
    AttachManagedWrapper(self, font);
}

static MonoObject* Font_Get_Custom_PropMaterial(MonoObject* self)
{
    return GetManagedWrapper(SelfFont(self).m_DefaultMaterial.GetObject());
}

static void Font_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value)
{
    Font& font = SelfFont(self);
    // The font keeps an instance ID, not a pointer to the material, and the getter resolves it on
    // each read. Assigning null stores ID 0.
    font.m_DefaultMaterial = PPtr<Object>(value != nullptr ? WrapperInstanceID(value) : 0, 0);
}

static bool Font_CUSTOM_HasCharacter(MonoObject* self, std::uint16_t c)
{
    return SelfFont(self).HasCharacter(c, 0, 0);
}

static MonoArray* Font_Get_Custom_PropFontNames(MonoObject* self)
{
    const std::vector<std::string>& names = SelfFont(self).GetFontNames();
    MonoClass* stringClass = CommonClass(&CommonScriptingClasses::string);
    // Falls back to the runtime's own string class, so the names can be returned even without the
    // Mono manager.
    MonoArray* array = NewManagedArray(stringClass != nullptr ? stringClass : mono_get_string_class(), names.size());
    if (array == nullptr)
        return nullptr;
    // References have to be stored through mono_array_setref, which tells the garbage collector
    // about the write; a plain assignment into the array could go unnoticed by it.
    for (std::size_t i = 0; i < names.size(); ++i)
        mono_array_setref(array, i, StdStringToManagedString(names[i]));
    return array;
}

static void Font_Set_Custom_PropFontNames(MonoObject* self, MonoArray* value)
{
    Font& font = SelfFont(self);
    std::vector<std::string> names;
    // A null array counts as empty, so assigning null replaces the names with an empty list
    // instead of raising.
    const std::size_t count = value != nullptr ? mono_array_length(value) : 0;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(ManagedStringToStdString(mono_array_get(value, MonoString*, i)));
    font.SetFontNames(names);
}

static MonoArray* Font_Get_Custom_PropCharacterInfo(MonoObject* self)
{
    const dynamic_array<CharacterInfo>& rects = SelfFont(self).GetCharacterRects();
    MonoClass* klass = CommonClass(&CommonScriptingClasses::characterInfo);
    // CharacterInfo has no built-in class to fall back on as strings do, so the script gets null,
    // not an empty array.
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = NewManagedArray(klass, rects.size());
    if (array == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        const CharacterInfo& info = rects[i];
        // The elements are value types lying side by side in the array, so each is written in
        // place without boxing: element 2 starts 104 bytes after element 0. This is why the struct
        // size must match the managed one.
        ManagedCharacterInfo& out = *mono_array_addr(array, ManagedCharacterInfo, i);
        out.index = SInt32(info.index);
        out.uv = info.uv;
        out.vert = info.vert;
        out.width = info.width;
        out.size = info.size;
        out.style = info.style;
        out.flipped = info.flipped ? 1 : 0;
    }
    return array;
}

// Replaces the whole set of character rectangles. The list is built completely before it is handed
// over, and a null array gives an empty set.
static void Font_Set_Custom_PropCharacterInfo(MonoObject* self, MonoArray* value)
{
    Font& font = SelfFont(self);
    dynamic_array<CharacterInfo> rects;
    const std::size_t count = value != nullptr ? mono_array_length(value) : 0;
    rects.resize_initialized(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const ManagedCharacterInfo& in = *mono_array_addr(value, ManagedCharacterInfo, i);
        CharacterInfo& info = rects[i];
        // Reverses the cast in the getter, so an index survives a round trip even if its top bit
        // is set.
        info.index = UInt32(in.index);
        info.uv = in.uv;
        info.vert = in.vert;
        info.width = in.width;
        info.size = in.size;
        info.style = in.style;
        // Any non-zero byte counts as true, while the getter writes only 0 or 1.
        info.flipped = in.flipped != 0;
    }
    font.SetCharacterRects(rects);
}

static void Font_CUSTOM_RequestCharactersInTexture(MonoObject* self, MonoString* characters, int size, int style)
{
    Font& font = SelfFont(self);
    const int length = ManagedStringLength(characters);
    // An empty request ends here, before the characters are read and before the font is asked to
    // cache anything.
    if (length == 0)
        return;
    const std::uint16_t* units = reinterpret_cast<const std::uint16_t*>(mono_string_chars(characters));
    // A copy: the rebuild callbacks run managed code, which may move nothing pinned here.
    const std::vector<std::uint16_t> text(units, units + length);
    // The length counts UTF-16 units, so a character outside the basic plane counts as two. The
    // empty list of format changes means one size and style apply to the whole text.
    font.CacheFontForText(text.data(), length, size, unsigned(style), std::vector<FormatChange>());
}

static bool Font_CUSTOM_GetCharacterInfo(MonoObject* self, std::uint16_t ch, ManagedCharacterInfo* info, int size, int style)
{
    Font& font = SelfFont(self);
    // Succeeds only for a character that is in the texture at this very size and style, so
    // RequestCharactersInTexture normally comes first. On false, info is left untouched and its
    // contents must not be relied on.
    if (info == nullptr || !font.HasCharacterInTexture(ch, size, unsigned(style)))
        return false;
    info->index = ch;
    info->size = size;
    info->style = style;
    // A separate bool is needed because the managed field is a byte and GetCharacterInfo fills a
    // bool. Note that vert is passed before uv, the reverse of their order in the struct.
    bool flipped = false;
    font.GetCharacterInfo(ch, size, unsigned(style), info->vert, info->uv, flipped);
    info->flipped = flipped ? 1 : 0;
    info->width = font.GetCharacterWidth(ch, size, unsigned(style));
    return true;
}

static const InternalCallEntry kOrvelEngineFont_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::Internal_CreateFont", Font_CUSTOM_Internal_CreateFont),
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::get_material", Font_Get_Custom_PropMaterial),
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::set_material", Font_Set_Custom_PropMaterial),
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::HasCharacter", Font_CUSTOM_HasCharacter),
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::get_fontNames", Font_Get_Custom_PropFontNames),
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::set_fontNames", Font_Set_Custom_PropFontNames),
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::get_characterInfo", Font_Get_Custom_PropCharacterInfo),
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::set_characterInfo", Font_Set_Custom_PropCharacterInfo),
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::RequestCharactersInTexture", Font_CUSTOM_RequestCharactersInTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.Font::GetCharacterInfo", Font_CUSTOM_GetCharacterInfo),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineFont, kOrvelEngineFont_Calls);

// Gives up quietly when the manager, the managed method or the font's wrapper is missing, so a
// rebuild can finish without any script being told.
void InvokeFontTextureRebuildCallback(Font& font)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    ScriptingMethod* method = manager->GetCommonClasses().font_InvokeFontTextureRebuildCallback_Internal;
    if (method == nullptr)
        return;
    MonoObject* wrapper = GetManagedWrapper(&font);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = wrapper;
    invocation.logContext = &font;
    invocation.Invoke();
}

namespace
{
    // Scripts hear of an outermost rebuild of a dynamic font's texture.
    const bool gFontServicesFilled = [] {
        // The flag exists only to have an initialiser: running it during static initialisation
        // installs the callback, so the font code can reach scripts through a function pointer
        // without calling this file directly.
        GetFontUpperServices().invokeTextureRebuildCallback = &InvokeFontTextureRebuildCallback;
        return true;
    }();
}
