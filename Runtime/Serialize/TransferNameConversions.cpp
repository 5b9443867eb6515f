#include "Runtime/Serialize/TransferNameConversions.h"

namespace
{
    TransferNameConversions* gNameConversions = nullptr;
}

TransferNameConversions& TransferNameConversions::Get()
{
    if (gNameConversions == nullptr)
        StaticInitialize();
    return *gNameConversions;
}

void TransferNameConversions::StaticInitialize()
{
    if (gNameConversions == nullptr)
        gNameConversions = ORVEL_NEW(TransferNameConversions, kMemSerialization)();
}

void TransferNameConversions::StaticDestroy()
{
    if (gNameConversions != nullptr)
        ORVEL_DELETE(gNameConversions, kMemSerialization);
    gNameConversions = nullptr;
}

void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName)
{
    TransferNameConversions::Get().m_AllowTypeNameConversions.insert(std::make_pair(oldTypeName, newTypeName));
}

void RegisterFieldRename(const char* typeName, const char* oldFieldName, const char* newFieldName)
{
    TransferNameConversions::Get().m_FieldRenames[TransferNameConversions::TypeAndFieldName(typeName, newFieldName)]
        .insert(oldFieldName);
}

void ClearNameConversions()
{
    TransferNameConversions& conversions = TransferNameConversions::Get();
    conversions.m_AllowTypeNameConversions.clear();
    conversions.m_FieldRenames.clear();
}
