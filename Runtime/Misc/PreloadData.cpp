#include "Runtime/Misc/PreloadData.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <string>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Serialize/TransferFlags.h"

PreloadData::PreloadData(MemLabelId label)
    : NamedObject(label)
{
}

PreloadData::~PreloadData()
{
}

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    // The NamedObject part ("m_Name"), through the public name accessors: the base's own body
    // is instantiated only inside the core.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        std::string name(GetName());
        transfer.Transfer(name, "m_Name", kHiddenField);
        if constexpr (TransferFunction::IsReading())
            SetName(name.c_str());
    }
    transfer.Transfer(m_Assets, "m_Assets");
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

Object* PreloadData::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<PreloadData>(label);
}

void PreloadData::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(PreloadData), sizeof(PreloadData), &PreloadData::CreateInstance);
}

void RegisterClass_PreloadData()
{
    RegisterClassCallbacks(ClassID(PreloadData), &PreloadData::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(PreloadData);
