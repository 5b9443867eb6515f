#pragma once
// Engine texture IDs to GL texture names, shared by the devices and the display-surface code.
// Main thread only.

#include <cstdint>

namespace TextureIdMap
{
// Builds the map once; later calls do nothing.
void Initialize();
// Inserts or overwrites the GL name of a texture ID.
void Update(std::int32_t textureID, std::uint32_t glName);
// The GL name of a texture ID, or 0 when it has none.
std::uint32_t Query(std::int32_t textureID);
void Remove(std::int32_t textureID);
// Empties the map without GL calls (the context that owned the names is gone), calling onEach
// with every texture ID first.
void ForgetAll(void (*onEach)(std::int32_t textureID));
std::size_t Count();
} // namespace TextureIdMap
