/*
 * Records which vertex channel feeds each input slot, as a per-slot table plus bit masks of bound
 * slots and of channels bound so far. Bind and Unbind keep the table and the target mask in step,
 * and isDefault tells whether the bound slots take their usual channels. The two default mappings,
 * slot to channel and channel to slot, mirror each other and must be changed together.
 */
#include "Runtime/GfxDevice/VertexChannelBindings.h"

#include <cstring>

namespace
{
// The index in this table is the channel code that VertexChannelFromName returns, so the order
// must follow the VertexChannel values.
const char* const kChannelNames[kVertexChannelCount] = { "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT" };

// Default channel of each slot that has one.
std::int32_t DefaultChannelForSlot(std::int32_t slot)
{
    switch (slot)
    {
        case kVertexInputVertex: return kVertexChannelVertex;
        case kVertexInputNormal: return kVertexChannelNormal;
        case kVertexInputColor: return kVertexChannelColor;
        case kVertexInputTexCoord0: return kVertexChannelTexCoord0;
        case kVertexInputTexCoord1: return kVertexChannelTexCoord1;
        case kVertexInputTexCoord2: return kVertexChannelTangent;
        default: return kVertexChannelNone;
    }
}
} // namespace

VertexChannelBindings::VertexChannelBindings()
    : targetMask(0), sourceMask(0), isDefault(true)
{
    std::memset(sourceForSlot, kUnbound, sizeof(sourceForSlot));
}

VertexInputSlot VertexChannelBindings::DefaultSlotForChannel(VertexChannel channel)
{
    switch (channel)
    {
        case kVertexChannelVertex: return kVertexInputVertex;
        case kVertexChannelNormal: return kVertexInputNormal;
        case kVertexChannelColor: return kVertexInputColor;
        case kVertexChannelTexCoord0: return kVertexInputTexCoord0;
        case kVertexChannelTexCoord1: return kVertexInputTexCoord1;
        case kVertexChannelTangent: return kVertexInputTexCoord2;
        default: return kVertexInputNone;
    }
}

void VertexChannelBindings::Bind(VertexChannel source, VertexInputSlot slot)
{
    if (slot < 0 || slot >= kVertexInputCount || source < 0 || source >= kVertexChannelCount)
        return;
    sourceForSlot[slot] = static_cast<std::uint8_t>(source);
    targetMask |= 1u << slot;
    sourceMask |= 1u << source;
    // Bind can only clear the flag; putting a slot back to its default channel leaves it false
    // until UpdateDefaultFlag runs.
    if (isDefault)
        isDefault = DefaultChannelForSlot(slot) == source;
}

void VertexChannelBindings::Unbind(VertexInputSlot slot)
{
    if (slot < 0 || slot >= kVertexInputCount)
        return;
    targetMask &= ~(1u << slot);
    sourceForSlot[slot] = kUnbound;
    // Removing the one remapped slot can make the rest default again, so the flag is recomputed
    // from the remaining slots.
    UpdateDefaultFlag();
}

void VertexChannelBindings::UpdateDefaultFlag()
{
    isDefault = true;
    for (std::int32_t slot = 0; slot < kVertexInputCount; ++slot)
    {
        if ((targetMask & (1u << slot)) == 0)
            continue;
        if (DefaultChannelForSlot(slot) != sourceForSlot[slot])
        {
            isDefault = false;
            return;
        }
    }
}

std::int32_t VertexChannelFromName(const std::string& name)
{
    std::string upper = name;
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    for (std::int32_t code = 0; code < kVertexChannelCount; ++code)
    {
        // Whole names are compared: "texcoord1" becomes "TEXCOORD1" and returns 4, without
        // matching "TEXCOORD" at 3.
        if (upper == kChannelNames[code])
            return code;
    }
    return -1;
}
