#pragma once
// The fixed table of value names the engine itself defines, with their IDs (the CRC-32 of the
// name's characters). Built once, on the first call, under the one-time guard of a function-local
// static, so concurrent first calls from evaluation jobs build it once; it lives for the life of
// the program.

#include "Runtime/Animation/OffsetPtr.h"

namespace posarin
{

struct BuiltinValue
{
    UInt32 m_ID;
    const char* m_Name;
};

const UInt32 kBuiltinValueCount = 102;

// Table indices other code asks for.
enum BuiltinValueIndex
{
    kBuiltinStateTime = 53,
    kBuiltinPositionX = 92,
    kBuiltinScaleZ = 101,
};

// The whole table (kBuiltinValueCount entries), built on the first call.
const BuiltinValue* GetBuiltinValueTable();
// The ID of entry index (0 ... 101).
UInt32 GetBuiltinValueID(UInt32 index);
// The value ID of any name.
UInt32 ComputeValueID(const char* name);

} // namespace posarin
