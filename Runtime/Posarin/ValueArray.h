#pragma once
// Value arrays: the typed pools (bools, integers, floats, vectors) that controller parameters,
// clip outputs and the values read by state machines and blend trees live in, addressed through a
// value-array constant that maps a value ID to its type and its slot in that type's pool.
//
// A constant from outside has passed CheckValueArrayConstant (PosarinConstantChecks.h), so every
// slot lies inside the pool CreateValueArray makes for it. The readers below still bound each
// slot by the pool of the array they are given, since arrays and constants are paired by the
// caller. Lookups by ID are linear scans: value lists are short. Nothing allocates outside create.

#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Animation/PosarinAllocator.h"
#include "Runtime/Posarin/Xform.h"

namespace posarin
{

enum ValueType
{
    kVectorType = 0,
    kFloatType = 1,
    kIntType = 3,
    kBoolType = 4,
};

struct ValueConstant
{
    UInt32 m_ID = 0;
    UInt32 m_TypeID = 0;
    UInt32 m_Type = 0;
    UInt32 m_Index = 0;
};

struct ValueArrayConstant
{
    UInt32 m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;
};

struct ValueArray
{
    UInt32 m_BoolCount = 0;
    OffsetPtr<UInt8> m_BoolValues;
    UInt32 m_IntCount = 0;
    OffsetPtr<SInt32> m_IntValues;
    UInt32 m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    UInt32 m_VectorCount = 0;
    OffsetPtr<float4> m_VectorValues;
};
static_assert(sizeof(ValueArray) == 48, "value-array header size");

// Null when an allocation fails or a pool cannot be linked (everything made so far is freed).
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator);

void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
SInt32 FindValueIndex(const ValueArrayConstant* constant, UInt32 id);

void ValueArrayCopyByID(const ValueArrayConstant* sourceConstant, const ValueArray* source, const SInt32* sourceIndices,
    UInt32 count, const ValueArrayConstant* destinationConstant, ValueArray* destination, float* destinationMask);
void ValueArrayBlendFloats(const ValueArrayConstant* const* constants, const ValueArray* const* values,
    const float* weights, UInt32 count, const ValueArrayConstant* destinationConstant, const ValueArray* defaults,
    ValueArray* destination, float* weightSums);
void ValueArrayLerpFloats(const ValueArrayConstant* constant, ValueArray* destination, const ValueArray* source,
    float weight, const float* valueWeights, const UInt8* mask);
void ValueArrayAddFloats(const ValueArrayConstant* constant, ValueArray* destination, const ValueArray* source,
    float weight, const float* valueWeights, const UInt8* mask);

// Typed access through one value constant; false (and nothing read or written) when the value is
// of another type or its slot lies outside the array's pool.
bool ValueArrayReadFloat(const ValueArray* values, const ValueConstant& value, float& out);
bool ValueArrayReadInt(const ValueArray* values, const ValueConstant& value, SInt32& out);
bool ValueArrayReadBool(const ValueArray* values, const ValueConstant& value, bool& out);
bool ValueArrayWriteFloat(ValueArray* values, const ValueConstant& value, float in);

// The float of the value with that ID, or 0 when the constant has no such float value.
float ValueArrayFloatByID(const ValueArrayConstant* constant, const ValueArray* values, UInt32 id);

} // namespace posarin
