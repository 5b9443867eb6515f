#pragma once
// The order in which the forward and vertex-lit loops draw the passes of one queue range, kept in
// one place so that the two loops cannot drift apart: render queue first; in a transparent range
// farthest first; an object's first pass before its others; then lightmap, static batch, material
// slot (outside static batches), material and pass, so that draws which can batch stand side by
// side; in an opaque range nearest first after those; the object's place in the range last, so the
// order is total and the same on every run. The loops differ in two places, named by
// `kForwardOrder`: the forward loop takes static batches in descending order and compares shaders
// before materials; the vertex-lit loop takes static batches ascending and compares no shaders.
//
// `Pass` is the loop's pass record: `objectIndex` into the range's entries, `flags` with
// `Pass::kFirstPassBit`, and `GetPassIndex()`.

#include "Runtime/Camera/RenderLoopTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

template <class Pass, bool kForwardOrder>
struct PassDrawOrder
{
    const dynamic_array<RenderQueueEntry>& entries;
    bool opaque;

    bool operator()(const Pass& pa, const Pass& pb) const
    {
        const RenderQueueEntry& a = entries[std::size_t(pa.objectIndex)];
        const RenderQueueEntry& b = entries[std::size_t(pb.objectIndex)];
        if (a.queue != b.queue)
            return a.queue < b.queue;
        if (!opaque && a.sortDistance != b.sortDistance)
            return a.sortDistance < b.sortDistance; // farthest first
        const bool firstA = (pa.flags & Pass::kFirstPassBit) != 0;
        const bool firstB = (pb.flags & Pass::kFirstPassBit) != 0;
        if (firstA != firstB)
            return firstA;
        if (a.lightmapIndex != b.lightmapIndex)
            return a.lightmapIndex < b.lightmapIndex;
        if (a.staticBatchIndex != b.staticBatchIndex)
            return kForwardOrder ? a.staticBatchIndex > b.staticBatchIndex : a.staticBatchIndex < b.staticBatchIndex;
        if (a.staticBatchIndex == 0 && a.materialSlot != b.materialSlot)
            return a.materialSlot < b.materialSlot;
        if (kForwardOrder)
        {
            const int shaderA = a.shader != nullptr ? a.shader->GetInstanceID() : 0;
            const int shaderB = b.shader != nullptr ? b.shader->GetInstanceID() : 0;
            if (shaderA != shaderB)
                return shaderA < shaderB;
        }
        const int materialA = a.material->GetInstanceID();
        const int materialB = b.material->GetInstanceID();
        if (materialA != materialB)
            return materialA < materialB;
        if (pa.GetPassIndex() != pb.GetPassIndex())
            return pa.GetPassIndex() < pb.GetPassIndex();
        if (opaque && a.sortDistance != b.sortDistance)
            return a.sortDistance > b.sortDistance; // nearest first
        return pa.objectIndex < pb.objectIndex;
    }
};
