#pragma once
// Which vertex channel feeds which vertex input slot of a program or fixed-function pass.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <string>

class VertexChannelBindings
{
public:
    static constexpr std::uint8_t kUnbound = 0xFF;

    VertexChannelBindings();

    void Bind(VertexChannel source, VertexInputSlot slot);
    void Unbind(VertexInputSlot slot);
    void UpdateDefaultFlag();

    std::uint32_t GetTargetMask() const { return targetMask; }
    std::uint32_t GetSourceMask() const { return sourceMask; }
    // The channel feeding the slot, or kUnbound.
    std::uint8_t GetSourceForSlot(VertexInputSlot slot) const { return sourceForSlot[slot]; }
    bool IsDefault() const { return isDefault; }

    // The slot a channel feeds when no remapping is needed.
    static VertexInputSlot DefaultSlotForChannel(VertexChannel channel);

    std::uint32_t targetMask;                      // bit s: slot s is bound
    std::uint32_t sourceMask;                      // bit c: channel c was bound to some slot
    std::uint8_t sourceForSlot[kVertexInputCount]; // channel per slot, kUnbound when none
    bool isDefault;                                // every bound slot holds its default channel
};

// Channel code for a channel name ("VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
// "TANGENT"; any letter case), or -1.
std::int32_t VertexChannelFromName(const std::string& name);
