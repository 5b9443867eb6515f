#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <string>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingThreads.h"
#include "Runtime/Utilities/UTF8.h"

TextAsset::TextAsset(MemLabelId label)
    : NamedObject(label), m_PathName(label), m_Script(label)
{
}

TextAsset::~TextAsset()
{
}

void TextAsset::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    (void)mode;
}

void TextAsset::SetScriptText(std::string_view text)
{
    m_Script.assign(text);
}

void TextAsset::SetPathName(std::string_view path)
{
    m_PathName.assign(path);
}

bool TextAsset::SetScriptTextValidated(std::string_view text, bool skipCheck)
{
    if (skipCheck || IsTextAcceptedAsManagedString(text))
    {
        m_Script.assign(text);
        return true;
    }

    // Keep the ASCII part: scripts can read it, and the stray bytes were never text.
    EngineString kept(GetMemoryLabel());
    kept.reserve(text.size());
    for (char c : text)
    {
        if ((unsigned char)c < 127)
            kept.push_back(c);
    }
    m_Script = kept;
    return true;
}

bool TextAsset::SetScriptTextChecked(std::string_view text)
{
    return SetScriptTextValidated(text, false);
}

bool IsTextAcceptedAsManagedString(std::string_view text)
{
    if (text.empty())
        return true;
    // The runtime's own decoder lets a lead byte swallow whatever bytes follow it, so a stray
    // Latin-1 byte inside a text would become a wrong character instead of being refused.
    if (!IsStrictUTF8(text))
        return false;

    // The runtime's conversion, on a thread attached to it for the call: the check must agree
    // with what scripts will be able to read.
    if (mono_get_root_domain() != nullptr)
    {
        ScriptingThreadAttachScope attach;
        if (attach.IsAttached())
            return mono_string_new_len(mono_domain_get(), text.data(), (unsigned)text.size()) != nullptr;
    }
    return true;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    TransferNamedObjectPart(*this, transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Script, "m_Script", kHiddenField);
        transfer.Transfer(m_PathName, "m_PathName", kHiddenField);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TextAsset)

Object* TextAsset::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<TextAsset>(label);
}

void TextAsset::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(TextAsset), sizeof(TextAsset), &TextAsset::CreateInstance);
}

void RegisterClass_TextAsset()
{
    RegisterClassCallbacks(ClassID(TextAsset), &TextAsset::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(TextAsset);
