// The device's two batch kinds, implemented once for every device.
//
// A static batch joins the index lists of several sub-meshes of one combined mesh (whose vertices
// already sit in world space in one vertex buffer) and draws them as one custom index list. A
// dynamic batch transforms the vertices of small meshes into world space on the CPU, writes them
// into a chunk of the dynamic buffer with their indices rebased onto the chunk, and draws the
// chunk once. Triangle strips are joined with degenerate triangles, keeping every strip's winding.
//
// Appends check capacity up front: a mesh that would not fit (the fixed static index store, the
// vertices and indices the dynamic chunk was granted) or whose ranges lie outside its data is
// refused with an error before anything is written, so a batch never runs past its storage. The
// mesh renderer's run accounting stays within these limits; the checks guard every other caller.

#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace
{
    // Indices a strip append writes: the join into the previous strip (two), the strip, and one
    // more for an odd count so that the next strip starts with the same winding.
    std::uint32_t StripIndicesWritten(bool joinsPrevious, std::uint32_t indexCount)
    {
        return (joinsPrevious ? 2u : 0u) + indexCount + (indexCount & 1u);
    }

    std::uint32_t IndicesWritten(std::int32_t topology, bool joinsPrevious, std::uint32_t indexCount)
    {
        return topology == kPrimitiveTriangleStrip ? StripIndicesWritten(joinsPrevious, indexCount) : indexCount;
    }

    // The indices [indexByteOffset, +indexCount) lie inside the index data (16-bit aligned).
    const std::uint16_t* SourceIndices(const IndexBufferData& data, std::uint32_t indexByteOffset, std::uint32_t indexCount)
    {
        if (indexCount == 0)
            return data.indices;
        if (data.indices == nullptr || (indexByteOffset & 1u) != 0)
            return nullptr;
        const std::uint64_t first = indexByteOffset / 2u;
        if (first + indexCount > data.count)
            return nullptr;
        return data.indices + first;
    }

    void ReportRefusal(const char* batch, const char* reason, std::uint32_t indexCount, std::uint32_t vertexCount)
    {
        char message[256];
        std::snprintf(message, sizeof(message), "%s batch: mesh of %u indices and %u vertices refused (%s)", batch,
            indexCount, vertexCount, reason);
        ErrorString(message);
    }

    // Component count and format each channel must have to be copied into the chunk layout.
    struct ChunkChannelLayout
    {
        std::uint8_t format;
        std::uint8_t dimension;
    };
    const ChunkChannelLayout kChunkLayout[kVertexChannelCount] = {
        { kChannelFormatFloat, 3 }, { kChannelFormatFloat, 3 }, { kChannelFormatColor, 1 },
        { kChannelFormatFloat, 2 }, { kChannelFormatFloat, 2 }, { kChannelFormatFloat, 4 },
    };
}

bool HasDynamicBatchLayout(const ChannelInfo* channels, std::uint32_t channelMask)
{
    if ((channelMask & kVertexChannelMaskVertex) == 0)
        return false;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& info = channels[c];
        if (info.format != kChunkLayout[c].format || info.dimension != kChunkLayout[c].dimension)
            return false;
    }
    return true;
}

void GfxDevice::CountBatch(std::uint64_t startTime, std::int32_t meshCount, std::int32_t topology, std::int32_t indexCount,
    std::int32_t vertexCount)
{
    CountBatchedDraws(GetPrimitiveCount(topology, indexCount), vertexCount, meshCount);
    m_Stats.counters.batchTime += ReadHostClockTicks() - startTime;
}

void GfxDevice::CountBatchedDraws(std::int32_t triangles, std::int32_t vertices, std::int32_t drawCalls)
{
    GfxDeviceStats::Counters& counters = m_Stats.counters;
    counters.batches += 1;
    counters.batchedTriangles += triangles;
    counters.batchedVertices += vertices;
    counters.batchedDrawCalls += drawCalls;
}

// --- Static batches ------------------------------------------------------------------------------

bool GfxDevice::StartStaticBatch(const VertexChannelBindings& bindings, std::int32_t topology)
{
    StaticBatchRecord& batch = m_StaticBatch;
    if (batch.indices == nullptr)
        batch.indices = static_cast<std::uint16_t*>(
            ORVEL_MALLOC_ALIGNED(kMemGfxDevice, sizeof(std::uint16_t) * kStaticBatchIndexCapacity, 32));
    batch.startTime = ReadHostClockTicks();
    batch.bindings = bindings;
    batch.indexCount = 0;
    batch.vertexCount = 0;
    batch.meshCount = 0;
    batch.topology = topology;
    batch.minVertex = 0xFFFFFFFFu;
    batch.maxVertex = 0;
    batch.active = true;
    return true;
}

std::int32_t GfxDevice::AppendStaticBatchMesh(std::uint32_t firstVertex, std::uint32_t vertexCount,
    const IndexBufferData& indexData, std::uint32_t indexByteOffset, std::uint32_t indexCount)
{
    StaticBatchRecord& batch = m_StaticBatch;
    if (!batch.active)
    {
        ReportRefusal("Static", "no batch is open", indexCount, vertexCount);
        return batch.meshCount;
    }
    const std::uint16_t* source = SourceIndices(indexData, indexByteOffset, indexCount);
    if (source == nullptr && indexCount != 0)
    {
        ReportRefusal("Static", "its indices lie outside the index data", indexCount, vertexCount);
        return batch.meshCount;
    }
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    const bool joins = strip && batch.indexCount > 0 && indexCount > 0;
    const std::uint64_t needed = IndicesWritten(batch.topology, joins, indexCount);
    if (std::uint64_t(batch.indexCount) + needed > std::uint64_t(kStaticBatchIndexCapacity))
    {
        ReportRefusal("Static", "the batch's index storage is full", indexCount, vertexCount);
        return batch.meshCount;
    }

    batch.vertexCount += std::int32_t(vertexCount);
    if (firstVertex < batch.minVertex)
        batch.minVertex = firstVertex;
    if (firstVertex + vertexCount > batch.maxVertex)
        batch.maxVertex = firstVertex + vertexCount;

    std::uint16_t* out = batch.indices + batch.indexCount;
    if (joins)
    {
        *out++ = batch.indices[batch.indexCount - 1];
        *out++ = source[0];
    }
    if (indexCount != 0)
    {
        std::memcpy(out, source, sizeof(std::uint16_t) * indexCount);
        out += indexCount;
        if (strip && (indexCount & 1u) != 0)
        {
            *out = out[-1];
            ++out;
        }
    }
    batch.indexCount = std::int32_t(out - batch.indices);
    batch.meshCount += 1;
    return batch.meshCount;
}

void GfxDevice::DrawStaticBatch(VBO* vbo, const Matrix4x4f& matrix, std::int32_t transformType)
{
    StaticBatchRecord& batch = m_StaticBatch;
    if (!batch.active)
        return;
    SetModelTransform(matrix, transformType);
    if (vbo != nullptr && batch.indexCount > 0)
        vbo->DrawWithIndices(batch.bindings, batch.indices, std::uint32_t(batch.indexCount), batch.topology,
            batch.minVertex, batch.maxVertex, std::uint32_t(batch.vertexCount));
    CountBatch(batch.startTime, batch.meshCount, batch.topology, batch.indexCount, batch.vertexCount);
    batch.active = false;
}

// --- Dynamic batches -----------------------------------------------------------------------------

bool GfxDevice::StartDynamicBatch(const VertexChannelBindings& bindings, std::uint32_t channelMask,
    std::uint32_t maxVertices, std::uint32_t maxIndices, std::int32_t topology)
{
    DynamicBatchRecord& batch = m_DynamicBatch;
    batch.startTime = ReadHostClockTicks();
    batch.bindings = bindings;
    batch.channelMask = channelMask;
    batch.maxVertices = std::int32_t(maxVertices);
    batch.maxIndices = std::int32_t(maxIndices);
    batch.topology = topology;
    batch.vertexCount = 0;
    batch.indexCount = 0;
    batch.meshCount = 0;
    batch.stride = std::int32_t(GetDynamicVertexStride(channelMask));
    void* vertices = nullptr;
    void* indices = nullptr;
    const DynamicRenderMode mode = topology == kPrimitiveTriangleStrip ? kDrawIndexedTriangleStrip : kDrawIndexedTriangles;
    batch.active = GetDynamicVBO().GetChunk(channelMask, maxVertices, maxIndices, mode, &vertices, &indices) &&
        vertices != nullptr && (indices != nullptr || maxIndices == 0);
    batch.vertexWrite = batch.vertexStart = static_cast<std::uint8_t*>(vertices);
    batch.indexWrite = batch.indexStart = static_cast<std::uint16_t*>(indices);
    if (!batch.active && GetDynamicVBO().IsChunkInProgress())
        GetDynamicVBO().ReleaseChunk(0, 0);
    return batch.active;
}

std::int32_t GfxDevice::AppendDynamicBatchMesh(const VertexBufferData& vertexData, const Matrix4x4f& matrix,
    std::uint32_t firstVertex, std::uint32_t vertexCount, const IndexBufferData& indexData,
    std::uint32_t indexByteOffset, std::uint32_t indexCount)
{
    DynamicBatchRecord& batch = m_DynamicBatch;
    const char* refusal = nullptr;
    decltype(GfxDeviceUpperServices::transformVertexChannels) transform = nullptr;
    const std::uint16_t* source = SourceIndices(indexData, indexByteOffset, indexCount);
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    const bool joins = strip && batch.vertexCount > 0 && batch.indexCount > 0 && indexCount > 0;
    const std::uint64_t neededIndices = IndicesWritten(batch.topology, joins, indexCount);
    if (!batch.active)
        refusal = "no batch is open";
    else if ((transform = GFX_UPPER_SERVICE(transformVertexChannels)) == nullptr)
        refusal = "this program has no vertex transformation";
    else if (source == nullptr && indexCount != 0)
        refusal = "its indices lie outside the index data";
    else if (std::uint64_t(firstVertex) + vertexCount > vertexData.vertexCount || vertexData.buffer == nullptr)
        refusal = "its vertices lie outside the vertex data";
    else if (!HasDynamicBatchLayout(vertexData.channels, batch.channelMask))
        refusal = "its channels are not in the batch's vertex layout";
    else if (std::uint64_t(batch.vertexCount) + vertexCount > std::uint64_t(batch.maxVertices))
        refusal = "the chunk has no room for its vertices";
    else if (std::uint64_t(batch.indexCount) + neededIndices > std::uint64_t(batch.maxIndices))
        refusal = "the chunk has no room for its indices";
    if (refusal == nullptr)
    {
        // Every index must name one of the mesh's vertices, so the rebased index names one of its
        // copies in the chunk.
        for (std::uint32_t i = 0; i < indexCount; ++i)
            if (source[i] < firstVertex || source[i] >= firstVertex + vertexCount)
            {
                refusal = "an index lies outside its vertex range";
                break;
            }
    }
    if (refusal != nullptr)
    {
        ReportRefusal("Dynamic", refusal, indexCount, vertexCount);
        return batch.meshCount;
    }

    // Locate every channel's first vertex in the mesh's streams.
    const void* channelData[kVertexChannelCount] = {};
    int channelStrides[kVertexChannelCount] = {};
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((batch.channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& info = vertexData.channels[c];
        const StreamInfo& stream = vertexData.streams[info.stream < kMaxVertexStreams ? info.stream : 0];
        const std::uint64_t start = std::uint64_t(stream.offset) + std::uint64_t(firstVertex) * stream.stride + info.offset;
        const std::uint64_t end = start + (vertexCount == 0 ? 0 : std::uint64_t(vertexCount - 1) * stream.stride) +
            std::uint64_t(kVertexChannelByteSize[c]);
        if (info.stream >= kMaxVertexStreams || end > std::uint64_t(vertexData.bufferSize))
        {
            ReportRefusal("Dynamic", "its vertices lie outside the vertex data", indexCount, vertexCount);
            return batch.meshCount;
        }
        channelData[c] = vertexData.buffer + start;
        channelStrides[c] = stream.stride;
    }

    const std::int32_t offset = batch.vertexCount - std::int32_t(firstVertex);
    std::uint16_t* out = batch.indexWrite;
    if (joins)
    {
        *out = out[-1];
        ++out;
        *out++ = std::uint16_t(source[0] + offset);
    }
    for (std::uint32_t i = 0; i < indexCount; ++i)
        *out++ = std::uint16_t(source[i] + offset);
    if (strip && (indexCount & 1u) != 0)
    {
        *out = out[-1];
        ++out;
    }
    batch.indexCount += std::int32_t(out - batch.indexWrite);
    batch.indexWrite = out;

    transform(batch.vertexWrite, channelData, channelStrides, batch.channelMask, matrix, vertexCount);
    batch.vertexWrite += std::size_t(batch.stride) * vertexCount;
    batch.vertexCount += std::int32_t(vertexCount);
    batch.meshCount += 1;
    return batch.meshCount;
}

void GfxDevice::DrawDynamicBatch(std::int32_t transformType)
{
    DynamicBatchRecord& batch = m_DynamicBatch;
    if (!batch.active)
        return;
    DynamicVBO& dynamic = GetDynamicVBO();
    dynamic.ReleaseChunk(std::uint32_t(batch.vertexCount), std::uint32_t(batch.indexCount));
    Matrix4x4f identity;
    identity.SetIdentity();
    SetModelTransform(identity, transformType);
    dynamic.DrawChunk(batch.bindings);
    CountBatch(batch.startTime, batch.meshCount, batch.topology, batch.indexCount, batch.vertexCount);
    batch.active = false;
}
