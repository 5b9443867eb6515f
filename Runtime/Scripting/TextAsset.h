#pragma once

// TextAsset (class 49): a stored text, or any bytes, with the path it was imported from. Script
// assets and shader assets derive from it and reuse its text slot.
//
// Stored form after the NamedObject fields: "m_Script" (the text), then "m_PathName", both
// strings aligned to 4 bytes. A loaded text asset keeps its bytes exactly as stored; the UTF-8
// check runs only when a text is set through SetScriptTextValidated or SetScriptTextChecked.

#include <string>
#include <string_view>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/EngineString.h"

class TextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit TextAsset(MemLabelId label);
    ~TextAsset() override;

    // Nothing to do after loading; derived classes call it first.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    bool HasNoObjectReferences() const override { return true; }

    // Stores the text. Unless skipCheck is set, a text that is not well-formed UTF-8 accepted by
    // the managed runtime is kept with only its bytes 0 to 126 (127 to 255 are dropped). Always true.
    virtual bool SetScriptTextValidated(std::string_view text, bool skipCheck);
    // SetScriptTextValidated with the check.
    virtual bool SetScriptTextChecked(std::string_view text);
    // The script class a derived asset names; a plain text asset names none ("").
    virtual const char* GetScriptClassName() const { return ""; }

    // Assigns without any check (shader sources).
    void SetScriptText(std::string_view text);
    const EngineString& GetScriptText() const { return m_Script; }

    void SetPathName(std::string_view path);
    const EngineString& GetPathName() const { return m_PathName; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    EngineString m_PathName;
    EngineString m_Script;
};

// The stored NamedObject part ("m_Name") of a text asset or a class derived from it. NamedObject's
// own body is instantiated only inside its source file, so derived assets outside the core run
// this one, which stores the same field through the public name accessors.
template<class TransferFunction>
void TransferNamedObjectPart(NamedObject& object, TransferFunction& transfer)
{
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        std::string name(object.GetName());
        transfer.Transfer(name, "m_Name", kHiddenField);
        if constexpr (TransferFunction::IsReading())
            object.SetName(name.c_str());
    }
}

// True when the bytes are well-formed UTF-8 that the managed runtime accepts as a string (the
// runtime is asked on a thread attached for the call; without it, or with every attachment
// slot taken, well-formed UTF-8 is accepted).
bool IsTextAcceptedAsManagedString(std::string_view text);

// The class-list entry of class 49.
void RegisterClass_TextAsset();
