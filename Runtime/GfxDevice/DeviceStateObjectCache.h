/*
 * Keeps one map per kind of state, keyed by the state description, and hands out constant device
 * objects built from it. Each method passes its map, the description and a small builder function
 * to FindOrCreateStateObject. Blend and raster builders only copy the description, while depth and
 * stencil builders also store translated GL values.
 */
#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"

#include <map>

// Every state object a GL device has handed out, one cache per kind. Only the translation of
// compare functions and stencil operations into GL values differs between GL versions, so the
// device passes those in.
class DeviceStateObjectCache
{
public:
    const DeviceBlendState* Blend(const GfxBlendState& state)
    {
        return FindOrCreateStateObject(m_Blend, state, [](const GfxBlendState& desc) {
            DeviceBlendState object;
            object.sourceState = desc;
            return object;
        });
    }

    // depthFuncToGL: the value kept in glDepthFunc for a CompareFunction code.
    template <class DepthFuncToGL>
    const DeviceDepthState* Depth(const GfxDepthState& state, DepthFuncToGL depthFuncToGL)
    {
        // The key is the description alone, without the translator. All calls on one cache must
        // therefore pass translators that give equal results, or an object could hold values from
        // another mapping.
        return FindOrCreateStateObject(m_Depth, state, [&](const GfxDepthState& desc) {
            DeviceDepthState object;
            object.sourceState = desc;
            object.glDepthFunc = depthFuncToGL(desc.depthFunc);
            return object;
        });
    }

    template <class CompareToGL, class StencilOpToGL>
    const DeviceStencilState* Stencil(const GfxStencilState& state, CompareToGL compareToGL, StencilOpToGL stencilOpToGL)
    {
        return FindOrCreateStateObject(m_Stencil, state, [&](const GfxStencilState& desc) {
            DeviceStencilState object;
            object.sourceState = desc;
            // Entries 0 to 3 are the front face and 4 to 7 the back face, each in the order
            // compare function, stencil fail, depth fail, pass. Code reading glValues depends on
            // these positions.
            object.glValues[0] = compareToGL(desc.stencilFuncFront);
            object.glValues[1] = stencilOpToGL(desc.stencilFailOpFront);
            object.glValues[2] = stencilOpToGL(desc.stencilZFailOpFront);
            object.glValues[3] = stencilOpToGL(desc.stencilPassOpFront);
            object.glValues[4] = compareToGL(desc.stencilFuncBack);
            object.glValues[5] = stencilOpToGL(desc.stencilFailOpBack);
            object.glValues[6] = stencilOpToGL(desc.stencilZFailOpBack);
            object.glValues[7] = stencilOpToGL(desc.stencilPassOpBack);
            return object;
        });
    }

    const DeviceRasterState* Raster(const GfxRasterState& state)
    {
        return FindOrCreateStateObject(m_Raster, state, [](const GfxRasterState& desc) {
            DeviceRasterState object;
            object.sourceState = desc;
            return object;
        });
    }

private:
    // Inserting into a std::map does not move its existing elements, so pointers to them stay
    // valid as the cache grows.
    std::map<GfxBlendState, DeviceBlendState, GfxStateDescLess<GfxBlendState>> m_Blend;
    std::map<GfxDepthState, DeviceDepthState, GfxStateDescLess<GfxDepthState>> m_Depth;
    std::map<GfxStencilState, DeviceStencilState, GfxStateDescLess<GfxStencilState>> m_Stencil;
    std::map<GfxRasterState, DeviceRasterState, GfxStateDescLess<GfxRasterState>> m_Raster;
};
