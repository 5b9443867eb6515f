// Internal calls of OrvelEngine.TextAsset: its text and its bytes.

#include <cstring>

#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"

// The text up to its first zero byte.
static MonoString* TextAsset_Get_Custom_PropText(MonoObject* self)
{
    TextAsset& asset = *WrapperToNativeOrRaise<TextAsset>(self);
    return CStringToManagedString(asset.GetScriptText().c_str());
}

// Every byte, zero bytes included.
static MonoArray* TextAsset_Get_Custom_PropBytes(MonoObject* self)
{
    TextAsset& asset = *WrapperToNativeOrRaise<TextAsset>(self);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* byteClass = manager && manager->GetCommonClasses().byte ? manager->GetCommonClasses().byte : mono_get_byte_class();
    const EngineString& text = asset.GetScriptText();
    MonoArray* bytes = NewManagedArray(byteClass, text.size());
    if (bytes != nullptr && !text.empty())
        std::memcpy(mono_array_addr(bytes, char, 0), text.data(), text.size());
    return bytes;
}

static const InternalCallEntry kOrvelEngineTextAsset_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.TextAsset::get_text", TextAsset_Get_Custom_PropText),
    ORVEL_INTERNAL_CALL("OrvelEngine.TextAsset::get_bytes", TextAsset_Get_Custom_PropBytes),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineTextAsset, kOrvelEngineTextAsset_Calls);
