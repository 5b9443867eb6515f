// Drawing the collected shadow casters into the current shadow target: every part of a selected
// caster becomes one sort item, the items are ordered by the material's caster-pass state and then
// by mesh, transform kind and depth, and consecutive items that share the pass state and mesh are
// drawn with one pass application through the draw-call batcher.

#include "Runtime/Camera/Shadows.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowCasters.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>

namespace
{
    // Hash and key decide which draws may share a pass; the two indices lead back to the caster
    // and its part once sorting has moved the item. Indices instead of pointers keep the size at
    // 16 bytes on 64-bit builds too.
    struct CasterSortItem
    {
        std::uint32_t key;
        std::uint32_t hash;
        std::int32_t casterIndex;
        std::int32_t partIndex;
    };
    static_assert(sizeof(CasterSortItem) == 16, "sort items are 16 bytes");

    // Up to this many items stay on the stack (1984 bytes).
    const std::size_t kStackItems = 124;

    // Comparing the hash first makes equal pass states neighbours, which the draw loop relies on
    // to find runs. The two indices break ties, so no two items of a draw compare equal and the
    // unstable std::sort still gives one fixed order.
    bool ItemLess(const CasterSortItem& a, const CasterSortItem& b)
    {
        if (a.hash != b.hash)
            return a.hash < b.hash;
        if (a.key != b.key)
            return a.key < b.key;
        if (a.casterIndex != b.casterIndex)
            return a.casterIndex < b.casterIndex;
        return a.partIndex < b.partIndex;
    }

    // Clearing the flags after the update lets the second call, in the draw loop, do nothing
    // unless the renderer became dirty again in between.
    void RefreshTransform(BaseRenderer& renderer)
    {
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
        {
            renderer.UpdateTransformInfo();
            renderer.ClearDirtyFlags();
        }
    }
}

void RenderShadowCasters(int bit, ShadowCasterCollection& collection)
{
    GfxDevice& device = *GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetObjectScaleParam(1.0f);

    const ShadowCullData& data = *collection.cullData;
    // Masking with 31 keeps the shift inside the 32-bit mask; bit 2 gives the value 4.
    const std::uint32_t maskBit = 1u << (std::uint32_t(bit) & 31);
    // This must use the same mask test as the fill loop below, which writes without a bounds
    // check. Two selected casters with 3 parts and 1 part give 4 items.
    std::size_t itemCount = 0;
    for (const ShadowCaster& caster : collection.casters)
        if ((caster.cascadeMask & maskBit) != 0)
            itemCount += std::size_t(caster.endPart - caster.firstPart);

    CasterSortItem stackItems[kStackItems];
    CasterSortItem* items = stackItems;
    if (itemCount > kStackItems)
        items = static_cast<CasterSortItem*>(ORVEL_MALLOC_ALIGNED(kMemTempAlloc, itemCount * sizeof(CasterSortItem), 16));

    std::size_t count = 0;
    for (std::size_t c = 0; c < collection.casters.size(); ++c)
    {
        const ShadowCaster& caster = collection.casters[c];
        if ((caster.cascadeMask & maskBit) == 0)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        RefreshTransform(renderer);
        const TransformInfo& info = renderer.GetTransformInfo();
        const std::uint32_t depth = QuantizeShadowSortDepth(data.cullingWorldToClip, caster.worldAABB->GetCenter());
        // The mesh takes the bits from 16 up, the transform type bits 14 and 15, the depth the
        // bits below. Mesh 3, type 1 and depth 100 give 196608 + 16384 + 100 = 213092. A depth of
        // 16384 or more would spill into the type bits.
        const std::uint32_t key = (std::uint32_t(renderer.GetMeshID()) << 16) |
            ((std::uint32_t(info.transformType) << 14) & 0xFFFFu) | depth;
        for (std::int32_t p = caster.firstPart; p < caster.endPart; ++p)
        {
            Material& material = *collection.parts[std::size_t(p)].material;
            if (!material.HasPropertySheet())
                material.BuildPropertySheet();
            CasterSortItem& item = items[count++];
            item.key = key;
            item.hash = material.GetShadowCasterHash();
            item.casterIndex = std::int32_t(c);
            item.partIndex = p;
        }
    }
    std::sort(items, items + count, ItemLess);
    // The counter grows by parts, not casters: one caster with three drawable parts adds 3.
    device.GetFrameStats().counters.renderingCounters[GfxDeviceStats::kShadowCasterCounter] += std::int32_t(count);

    DrawCallBatcher batcher;
    const VertexChannelBindings* bindings = nullptr;
    bool needsPass = true;
    for (std::size_t i = 0; i < count; ++i)
    {
        const CasterSortItem& item = items[i];
        const ShadowCaster& caster = collection.casters[std::size_t(item.casterIndex)];
        ShadowCasterPart& part = collection.parts[std::size_t(item.partIndex)];
        BaseRenderer& renderer = *caster.node->renderer;
        RefreshTransform(renderer);
        const TransformInfo& info = renderer.GetTransformInfo();

        if (renderer.ApplyCustomProperties(*part.material, part.shader, part.subShaderIndex))
        {
            // The block holds for this draw only: never joined with others.
            batcher.Flush();
            const VertexChannelBindings* own = part.material->ApplyShadowCasterPass(*part.shader, part.subShaderIndex);
            if (own != nullptr)
            {
                device.SetModelTransform(info.worldMatrix, info.transformType);
                renderer.Render(part.subsetIndex, *own);
            }
            // The pass was applied with this renderer's own properties in effect, so the next item
            // must apply its pass again even if its hash and mesh match.
            needsPass = true;
            continue;
        }
        // needsPass starts out true, so items[i - 1] is not read for the first item. The shift
        // drops the depth: 213092 >> 14 is 13 for mesh 3 and type 1 at whatever depth, so depth
        // alone does not end a run.
        if (needsPass || item.hash != items[i - 1].hash || (item.key >> 14) != (items[i - 1].key >> 14))
        {
            // Draws gathered so far belong to the previous pass and must go out before the device
            // state changes.
            batcher.Flush();
            bindings = part.material->ApplyShadowCasterPass(*part.shader, part.subShaderIndex);
            needsPass = false;
        }
        // Null bindings leave needsPass false, so the rest of the run is skipped without trying
        // the pass again.
        if (bindings != nullptr)
            batcher.Add(renderer, part.subsetIndex, *bindings, info.worldMatrix, info.transformType);
    }
    // The last run has no following item to flush it.
    batcher.Flush();

    if (items != stackItems)
        ORVEL_FREE(kMemTempAlloc, items);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
