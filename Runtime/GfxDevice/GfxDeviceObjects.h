#pragma once
// Render state objects handed out by a device: one per distinct description, owned by the device
// for its whole life. Callers keep the pointer and give it back at draw time.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct DeviceBlendState
{
    GfxBlendState sourceState;
};

struct DeviceDepthState
{
    GfxDepthState sourceState;
    std::uint32_t glDepthFunc; // translated GL compare function
};

struct DeviceStencilState
{
    GfxStencilState sourceState;
    // Translated GL values: front function, fail, depth-fail, pass; back function, fail, depth-fail, pass.
    std::uint32_t glValues[8];
};

struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// The state object of a description from a device's cache (an ordered map keyed bytewise by the
// description), made with `make` the first time the description is seen: equal descriptions give
// the same object, which lives as long as the cache.
template <class Cache, class Description, class Make>
const typename Cache::mapped_type* FindOrCreateStateObject(Cache& cache, const Description& description, Make make)
{
    typename Cache::iterator it = cache.find(description);
    if (it != cache.end())
        return &it->second;
    return &cache.emplace(description, make(description)).first->second;
}
