/*
 * Keeps an asset's name in a ConstantString, changes it only when the text differs, and moves it
 * through the transfer families as the field "m_Name".
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"

NamedObject::NamedObject(MemLabelId label) : EditorExtension(label)
{
}

NamedObject::~NamedObject()
{
    // Releases the name's text before the base destructors run.
    m_Name.Release();
}

void NamedObject::SetName(const char* name)
{
    // Null counts as the empty name, because strcmp below needs a valid string.
    if (name == nullptr)
        name = "";
    // Also makes SetName(GetName()) harmless: the equal text returns before Assign could touch the
    // buffer that name points into.
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A name holds no object references, so the remap pass skips it.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        // The field travels as a std::string copy; only reading stores it back.
        std::string name(m_Name.c_str());
        transfer.Transfer(name, "m_Name", kHiddenField);
        if constexpr (TransferFunction::IsReading())
            m_Name.Assign(name.c_str(), GetMemoryLabel());
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)

// Derived assets run the NamedObject part of their bodies through these.
template void NamedObject::Transfer<BinaryWriteTransfer>(BinaryWriteTransfer&);
template void NamedObject::Transfer<BinaryReadTransfer>(BinaryReadTransfer&);
template void NamedObject::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void NamedObject::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);

Object* NamedObject::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)label;
    (void)mode;
    return nullptr;
}

void NamedObject::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(NamedObject), sizeof(NamedObject), &NamedObject::CreateInstance);
}

void RegisterClass_NamedObject()
{
    RegisterClassCallbacks(ClassID(NamedObject), &NamedObject::RegisterClassRecord, nullptr, nullptr, nullptr);
}
