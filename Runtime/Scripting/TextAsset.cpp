#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <string>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingThreads.h"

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

namespace
{
    // Well-formed UTF-8: no stray continuation bytes, no lead byte without all its continuation
    // bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
    bool IsWellFormedUTF8(std::string_view text)
    {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned char* end = p + text.size();
        while (p < end)
        {
            const unsigned lead = *p++;
            if (lead < 0x80)
                continue;
            int count;
            unsigned lowest;
            unsigned value;
            if ((lead & 0xE0) == 0xC0) { count = 1; lowest = 0x80; value = lead & 0x1F; }
            else if ((lead & 0xF0) == 0xE0) { count = 2; lowest = 0x800; value = lead & 0x0F; }
            else if ((lead & 0xF8) == 0xF0) { count = 3; lowest = 0x10000; value = lead & 0x07; }
            else
                return false;
            if (end - p < count)
                return false;
            for (int i = 0; i < count; ++i, ++p)
            {
                if ((*p & 0xC0) != 0x80)
                    return false;
                value = (value << 6) | (*p & 0x3F);
            }
            if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return false;
        }
        return true;
    }
}

bool IsTextAcceptedAsManagedString(std::string_view text)
{
    if (text.empty())
        return true;
    // The runtime's own decoder lets a lead byte swallow whatever bytes follow it, so a stray
    // Latin-1 byte inside a text would become a wrong character instead of being refused.
    if (!IsWellFormedUTF8(text))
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
