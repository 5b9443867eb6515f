/*
 * Creates, copies, looks up and blends typed value pools. Operations that take a constant go from
 * a value's position in its list to the value's type, then to a slot in that type's pool. Position
 * and slot are different numbers, and masks and per-value weights follow the position.
 * ValueArrayCopyByID and ValueArrayBlendFloats match two layouts through FindValueIndex, while the
 * plain copy, the lerp and the add pair equal slots and so need both arrays laid out alike.
 */
#include "Runtime/Posarin/ValueArray.h"

#include "Runtime/Posarin/RecordAllocation.h"

#include <algorithm>
#include <cstring>

namespace posarin
{

namespace
{
// Copies only the slots both pools have: with 5 source and 3 destination values, 3 are copied.
// Surplus destination slots keep their old values.
template<class T>
void CopyPool(const OffsetPtr<T>& source, UInt32 sourceCount, OffsetPtr<T>& destination, UInt32 destinationCount)
{
    const UInt32 count = std::min(sourceCount, destinationCount);
    for (UInt32 i = 0; i < count; ++i)
        destination[i] = source[i];
}

// Copies one value between two arrays by type; false when a slot lies outside its pool.
bool CopyValue(const ValueArray* source, const ValueConstant& from, ValueArray* destination, const ValueConstant& to)
{
    // Only the source's type is looked at, and it also picks the destination pool that to.m_Index
    // is checked against. The caller must therefore have compared the two types first, as
    // ValueArrayCopyByID does.
    switch (from.m_Type)
    {
        case kVectorType:
            if (from.m_Index >= source->m_VectorCount || to.m_Index >= destination->m_VectorCount)
                return false;
            destination->m_VectorValues[to.m_Index] = source->m_VectorValues[from.m_Index];
            return true;
        case kFloatType:
            if (from.m_Index >= source->m_FloatCount || to.m_Index >= destination->m_FloatCount)
                return false;
            destination->m_FloatValues[to.m_Index] = source->m_FloatValues[from.m_Index];
            return true;
        case kIntType:
            if (from.m_Index >= source->m_IntCount || to.m_Index >= destination->m_IntCount)
                return false;
            destination->m_IntValues[to.m_Index] = source->m_IntValues[from.m_Index];
            return true;
        case kBoolType:
            if (from.m_Index >= source->m_BoolCount || to.m_Index >= destination->m_BoolCount)
                return false;
            destination->m_BoolValues[to.m_Index] = source->m_BoolValues[from.m_Index] & 1;
            return true;
        default:
            return false;
    }
}

// Shared selection of the float lerp and add: values whose mask byte is absent or set, of type float.
template<class Operation>
void ForSelectedFloats(const ValueArrayConstant* constant, ValueArray* destination, const ValueArray* source,
    const float* valueWeights, const UInt8* mask, Operation operation)
{
    for (UInt32 i = 0; i < constant->m_Count; ++i)
    {
        const ValueConstant& value = constant->m_ValueArray[i];
        // mask and valueWeights are indexed by list position, the pools by m_Index. With a bool at
        // position 0 and the first float at position 1, that float uses mask[1] and
        // valueWeights[1] but float slot 0.
        if ((mask && !(mask[i] & 1)) || value.m_Type != kFloatType)
            continue;
        if (value.m_Index >= destination->m_FloatCount || value.m_Index >= source->m_FloatCount)
            continue;
        const float valueWeight = valueWeights ? valueWeights[i] : 1.f;
        float& out = destination->m_FloatValues[value.m_Index];
        out = operation(out, source->m_FloatValues[value.m_Index], valueWeight);
    }
}
}

ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArray* values = allocator.Construct<ValueArray>(4);
    if (values == nullptr)
        return nullptr;
    // A null constant gives a valid array with four empty pools, not a null result.
    const UInt32 count = constant ? constant->m_Count : 0;
    for (UInt32 i = 0; i < count; ++i)
    {
        // Each pool gets one slot per value of its type, so the types float, bool, float give 2
        // float slots and 1 bool slot. A value of an unknown type gets no slot.
        switch (constant->m_ValueArray[i].m_Type)
        {
            case kVectorType: ++values->m_VectorCount; break;
            case kFloatType: ++values->m_FloatCount; break;
            case kIntType: ++values->m_IntCount; break;
            case kBoolType: ++values->m_BoolCount; break;
            default: break;
        }
    }
    if (!AllocateLinkedArray(values->m_BoolValues, values->m_BoolCount, 1, allocator, true) ||
        !AllocateLinkedArray(values->m_IntValues, values->m_IntCount, 4, allocator, true) ||
        !AllocateLinkedArray(values->m_FloatValues, values->m_FloatCount, 4, allocator, true) ||
        !AllocateLinkedArray(values->m_VectorValues, values->m_VectorCount, 16, allocator, true))
    {
        DestroyValueArray(values, allocator);
        return nullptr;
    }
    return values;
}

// Also the failure path of CreateValueArray, where the later pools may not have been made yet. The
// header goes last because it holds the pool pointers.
void DestroyValueArray(ValueArray* values, memory::Allocator& allocator)
{
    if (values == nullptr)
        return;
    allocator.Free(values->m_BoolValues);
    allocator.Free(values->m_IntValues);
    allocator.Free(values->m_FloatValues);
    allocator.Free(values->m_VectorValues);
    allocator.Deallocate(values);
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    const UInt32 bools = std::min(source->m_BoolCount, destination->m_BoolCount);
    // Bools do not go through CopyPool because only their low bit counts: a stored 3 arrives as 1,
    // a stored 2 as 0.
    for (UInt32 i = 0; i < bools; ++i)
        destination->m_BoolValues[i] = source->m_BoolValues[i] & 1;
    CopyPool(source->m_IntValues, source->m_IntCount, destination->m_IntValues, destination->m_IntCount);
    CopyPool(source->m_FloatValues, source->m_FloatCount, destination->m_FloatValues, destination->m_FloatCount);
    CopyPool(source->m_VectorValues, source->m_VectorCount, destination->m_VectorValues, destination->m_VectorCount);
}

// Returns the position in the value list, not the pool slot. When an ID occurs twice, the first
// entry wins.
SInt32 FindValueIndex(const ValueArrayConstant* constant, UInt32 id)
{
    if (constant == nullptr)
        return -1;
    for (UInt32 i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return static_cast<SInt32>(i);
    return -1;
}

void ValueArrayCopyByID(const ValueArrayConstant* sourceConstant, const ValueArray* source, const SInt32* sourceIndices,
    UInt32 count, const ValueArrayConstant* destinationConstant, ValueArray* destination, float* destinationMask)
{
    // Clears the mask for the whole destination, so that afterwards a 1 marks just the values
    // written by this call.
    if (destinationMask)
        for (UInt32 j = 0; j < destinationConstant->m_Count; ++j)
            destinationMask[j] = 0;
    for (UInt32 i = 0; i < count; ++i)
    {
        // Without an index list, the first count source values are taken in order. A negative
        // entry means no source and is skipped.
        const SInt32 sourceIndex = sourceIndices ? sourceIndices[i] : static_cast<SInt32>(i);
        if (sourceIndex < 0 || static_cast<UInt32>(sourceIndex) >= sourceConstant->m_Count)
            continue;
        const ValueConstant& from = sourceConstant->m_ValueArray[sourceIndex];
        const SInt32 j = FindValueIndex(destinationConstant, from.m_ID);
        if (j < 0)
            continue;
        const ValueConstant& to = destinationConstant->m_ValueArray[j];
        if (to.m_Type != from.m_Type)
            continue;
        // The copy stands first in the condition so that it also runs when no mask was passed.
        if (CopyValue(source, from, destination, to) && destinationMask)
            destinationMask[j] = 1;
    }
}

void ValueArrayBlendFloats(const ValueArrayConstant* const* constants, const ValueArray* const* values,
    const float* weights, UInt32 count, const ValueArrayConstant* destinationConstant, const ValueArray* defaults,
    ValueArray* destination, float* weightSums)
{
    for (UInt32 j = 0; j < destinationConstant->m_Count; ++j)
        weightSums[j] = 0;
    // Zeroes every float slot, including those no value refers to; the other pools are left alone.
    // The destination must not also be one of the inputs or the defaults, since it is cleared
    // before they are read.
    for (UInt32 i = 0; i < destination->m_FloatCount; ++i)
        destination->m_FloatValues[i] = 0;

    for (UInt32 j = 0; j < destinationConstant->m_Count; ++j)
    {
        const ValueConstant& value = destinationConstant->m_ValueArray[j];
        if (value.m_Type != kFloatType || value.m_Index >= destination->m_FloatCount)
            continue;
        float fallback = 0;
        // The defaults are read with the destination's slot, so they must share its layout. If the
        // read fails, the fallback stays 0.
        ValueArrayReadFloat(defaults, value, fallback);
        float sum = 0;
        for (UInt32 k = 0; k < count; ++k)
        {
            // An input that lacks the value contributes the default at its full weight. With
            // weights 0.75 and 0.25, a first input of 8, a second without the value and a default
            // of 2, the sum is 8 * 0.75 + 2 * 0.25 = 6.5 and the weight sum is 1. The result is
            // not divided by that sum.
            float contribution = fallback;
            const SInt32 found = FindValueIndex(constants[k], value.m_ID);
            if (found >= 0)
                ValueArrayReadFloat(values[k], constants[k]->m_ValueArray[found], contribution);
            sum += contribution * weights[k];
            weightSums[j] += weights[k];
        }
        destination->m_FloatValues[value.m_Index] = sum;
    }
}

void ValueArrayLerpFloats(const ValueArrayConstant* constant, ValueArray* destination, const ValueArray* source,
    float weight, const float* valueWeights, const UInt8* mask)
{
    // The two weights multiply into one factor, which is not clamped: 0.5 and 0.5 give h = 0.25,
    // so out 4 and in 8 become 5.
    ForSelectedFloats(constant, destination, source, valueWeights, mask, [weight](float out, float in, float valueWeight) {
        const float h = weight * valueWeight;
        return h * in + (1 - h) * out;
    });
}

void ValueArrayAddFloats(const ValueArrayConstant* constant, ValueArray* destination, const ValueArray* source,
    float weight, const float* valueWeights, const UInt8* mask)
{
    // Adds on top without fading the old value: out 10, in 4, weight 0.5 and no per-value weights
    // give 12.
    ForSelectedFloats(constant, destination, source, valueWeights, mask, [weight](float out, float in, float valueWeight) {
        return out + weight * in * valueWeight;
    });
}

// Leaves out untouched on failure. ValueArrayBlendFloats and ValueArrayFloatByID rely on this by
// storing their fallback in it beforehand.
bool ValueArrayReadFloat(const ValueArray* values, const ValueConstant& value, float& out)
{
    if (values == nullptr || value.m_Type != kFloatType || value.m_Index >= values->m_FloatCount)
        return false;
    out = values->m_FloatValues[value.m_Index];
    return true;
}

// No conversion between types: a float or bool value fails here rather than being read as an
// integer.
bool ValueArrayReadInt(const ValueArray* values, const ValueConstant& value, SInt32& out)
{
    if (values == nullptr || value.m_Type != kIntType || value.m_Index >= values->m_IntCount)
        return false;
    out = values->m_IntValues[value.m_Index];
    return true;
}

bool ValueArrayReadBool(const ValueArray* values, const ValueConstant& value, bool& out)
{
    if (values == nullptr || value.m_Type != kBoolType || value.m_Index >= values->m_BoolCount)
        return false;
    out = (values->m_BoolValues[value.m_Index] & 1) != 0;
    return true;
}

bool ValueArrayWriteFloat(ValueArray* values, const ValueConstant& value, float in)
{
    if (values == nullptr || value.m_Type != kFloatType || value.m_Index >= values->m_FloatCount)
        return false;
    values->m_FloatValues[value.m_Index] = in;
    return true;
}

float ValueArrayFloatByID(const ValueArrayConstant* constant, const ValueArray* values, UInt32 id)
{
    const SInt32 index = FindValueIndex(constant, id);
    float result = 0;
    // An index of 0 or more also proves that constant is not null, since FindValueIndex gives -1
    // for a null one.
    if (index >= 0)
        ValueArrayReadFloat(values, constant->m_ValueArray[index], result);
    return result;
}

} // namespace posarin
