/*
 * Draws 16-bit indexed meshes through ES 1.1 client arrays, in two forms: meshes with a lasting
 * CPU copy, usually mirrored in a GL buffer, and short-lived chunks written straight into client
 * memory. Both work out which bound channels their data lacks, hand addresses and strides to the
 * shared array setup, let the device prepare the draw, then issue it and add to the frame
 * counters. The device's `clientArrays` mask ties them together: it shadows which arrays GL has
 * on, so setup toggles just the differences. Chunks go through GetChunk, ReleaseChunk and
 * DrawChunk in that order.
 */
#include "Runtime/GfxDevice/opengles/VBOGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// Chunk-layout component count and GL type per channel.
const std::int32_t kDynamicComponents[kVertexChannelCount] = { 3, 3, 4, 2, 2, 4 };
const GLenum kDynamicTypes[kVertexChannelCount] = { GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT };
// The largest vertex or index area a chunk may ask for.
const std::uint64_t kMaxChunkBytes = 0x40000000u;

// Both the capability flag and the loaded entry point are needed, because callers go straight
// through the `gGLExtensions` pointers once this returns true.
bool HasVertexArrayObjects()
{
    return GetGraphicsCaps().hasVertexArrayObject && gGLExtensions.bindVertexArray != nullptr;
}

void CountDraw(GfxDeviceGLES& device, std::int32_t primitives, std::uint32_t vertices, std::uint64_t ticks)
{
    GfxDeviceStats::Counters& c = device.GetFrameStats().counters;
    c.drawCalls += 1;
    c.triangles += primitives;
    c.primitives += primitives;
    c.vertices += std::int32_t(vertices);
    c.drawTime += ticks;
}

// The channel feeding a slot, or -1.
int SourceOf(const VertexChannelBindings& bindings, int slot)
{
    // Unbound becomes -1 so that callers can test the sign before they use the result as an array
    // index or a shift count.
    const std::uint8_t source = bindings.GetSourceForSlot(VertexInputSlot(slot));
    return source == VertexChannelBindings::kUnbound ? -1 : int(source);
}

// `glClientActiveTexture` picks the unit that the next array calls act on, and that unit stays
// selected on return. When `enable` is false the layout arguments are ignored.
void SetTexCoordArray(int unit, bool enable, bool alreadyOn, GLint components, GLenum type, GLsizei stride,
    const void* address)
{
    GLES_CALL(glClientActiveTexture, GL_TEXTURE0 + GLenum(unit));
    if (enable)
    {
        // The enable is skipped when the array is already on, but the pointer is set regardless,
        // since the address can differ from one draw to the next.
        if (!alreadyOn)
            GLES_CALL(glEnableClientState, GL_TEXTURE_COORD_ARRAY);
        GLES_CALL(glTexCoordPointer, components, type, stride, address);
    }
    else
    {
        GLES_CALL(glDisableClientState, GL_TEXTURE_COORD_ARRAY);
    }
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Client arrays

void SetupClientArraysGLES(GfxDeviceGLES& device, const VertexChannelBindings& bindings,
    const void* const addresses[kVertexChannelCount], const std::int32_t strides[kVertexChannelCount],
    const std::int32_t components[kVertexChannelCount], const GLenum types[kVertexChannelCount],
    std::uint32_t missingChannels)
{
    // One bit per vertex input slot, held by reference: what is written here is what the next draw
    // compares against. It has to match GL's real state, or a needed enable or disable gets
    // skipped.
    std::uint32_t& record = device.GetState().clientArrays;
    // Every slot whose bound source is missing stays off: with client arrays a missing channel
    // would be read at address 0.
    std::uint32_t wanted = bindings.GetTargetMask();
    for (int slot = kVertexInputVertex; slot <= kVertexInputTexCoord7; ++slot)
    {
        const int source = SourceOf(bindings, slot);
        if (source >= 0 && (missingChannels & (1u << source)) != 0)
            wanted &= ~(1u << slot);
    }
    const int units = std::clamp(GetGraphicsCaps().maxTexUnits, 1, kMaxTextureUnitsGLES);
    // Bits that differ between what this draw needs and what GL has on. With wanted 0b011 and
    // record 0b110 the change is 0b101: slot 0 must go on, slot 2 must go off, and slot 1 just
    // gets a new pointer.
    const std::uint32_t change = wanted ^ record;
    auto wants = [&](int slot) { return (wanted & (1u << slot)) != 0; };
    auto had = [&](int slot) { return (record & (1u << slot)) != 0; };
    auto channelFor = [&](int slot) { return SourceOf(bindings, slot); };

    if (wants(kVertexInputVertex) && channelFor(kVertexInputVertex) >= 0)
    {
        const int c = channelFor(kVertexInputVertex);
        if (!had(kVertexInputVertex))
            GLES_CALL(glEnableClientState, GL_VERTEX_ARRAY);
        // GL ties the pointer to the buffer bound to `GL_ARRAY_BUFFER` at this moment. With a
        // buffer bound the address is an offset into it, with none it is client memory, so the
        // caller binds the right one before setup.
        GLES_CALL(glVertexPointer, components[c], types[c], strides[c], addresses[c]);
    }
    else if (change & (1u << kVertexInputVertex))
        GLES_CALL(glDisableClientState, GL_VERTEX_ARRAY);

    if (wants(kVertexInputColor) && channelFor(kVertexInputColor) >= 0)
    {
        const int c = channelFor(kVertexInputColor);
        if (!had(kVertexInputColor))
            GLES_CALL(glEnableClientState, GL_COLOR_ARRAY);
        GLES_CALL(glColorPointer, components[c], types[c], strides[c], addresses[c]);
    }
    else if (change & (1u << kVertexInputColor))
        GLES_CALL(glDisableClientState, GL_COLOR_ARRAY);

    if (wants(kVertexInputNormal) && channelFor(kVertexInputNormal) >= 0)
    {
        const int c = channelFor(kVertexInputNormal);
        if (!had(kVertexInputNormal))
            GLES_CALL(glEnableClientState, GL_NORMAL_ARRAY);
        // `glNormalPointer` takes no component count, because a GL normal has three components by
        // definition.
        GLES_CALL(glNormalPointer, types[c], strides[c], addresses[c]);
    }
    else if (change & (1u << kVertexInputNormal))
        GLES_CALL(glDisableClientState, GL_NORMAL_ARRAY);

    // The loop bound comes out as `units`: one unit gives min(2, 1) = 1 and four give min(4, 4) =
    // 4.
    const int texCoordUnits = units > 2 ? units : 2;
    for (int unit = 0; unit < std::min(texCoordUnits, units); ++unit)
    {
        const int slot = kVertexInputTexCoord0 + unit;
        const int c = channelFor(slot);
        if (wants(slot) && c >= 0)
            SetTexCoordArray(unit, true, had(slot), components[c], types[c], strides[c], addresses[c]);
        else if (change & (1u << slot))
            SetTexCoordArray(unit, false, true, 0, 0, 0, nullptr);
        else
            continue;
    }
    // This has to be stored before the coordinate passes below. They read the record to see
    // whether a unit's array is already on, and add their own bits to it; storing `wanted`
    // afterwards would wipe those bits.
    record = wanted;

    // ES 1.1 generates no coordinates: units that need positions or normals read those channels
    // as their texture coordinates.
    const std::uint32_t sources = bindings.GetSourceMask();
    const DeviceStateGLES& s = device.GetState();
    // Pass 0 feeds positions and pass 1 normals. A unit set in both masks ends up with normals, as
    // the later pointer replaces the earlier one.
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::uint32_t units = pass == 0 ? s.needsPositionMask : s.needsNormalMask;
        const int channel = pass == 0 ? kVertexChannelVertex : kVertexChannelNormal;
        // The channel must be both bound and present in the vertex data; otherwise the units keep
        // whatever the slot loop gave them.
        if (units == 0 || (sources & (1u << channel)) == 0 || (missingChannels & (1u << channel)) != 0)
            continue;
        for (int unit = 0; unit < kMaxTextureUnitsGLES; ++unit)
        {
            if ((units & (1u << unit)) == 0)
                continue;
            const int slot = kVertexInputTexCoord0 + unit;
            SetTexCoordArray(unit, true, (record & (1u << slot)) != 0, 3, types[channel], strides[channel],
                addresses[channel]);
            // Marks an array that `wanted` may not contain. If the next draw does not want this
            // slot, the bit shows up in `change` and the array is switched off again.
            record |= 1u << slot;
        }
    }
}

// Turns the arrays off without consulting the record, so GL and the record agree afterwards
// whatever state they were in before. Vertex array object 0 is bound first because enables belong
// to the bound object, and a cached one would otherwise lose its arrays.
void DisableClientArraysGLES(GfxDeviceGLES& device)
{
    if (HasVertexArrayObjects())
        GLES_CALL(gGLExtensions.bindVertexArray, 0);
    GLES_CALL(glDisableClientState, GL_VERTEX_ARRAY);
    GLES_CALL(glDisableClientState, GL_COLOR_ARRAY);
    GLES_CALL(glDisableClientState, GL_NORMAL_ARRAY);
    const int units = std::clamp(GetGraphicsCaps().maxTexUnits, 1, kMaxTextureUnitsGLES);
    for (int unit = 0; unit < units; ++unit)
    {
        GLES_CALL(glClientActiveTexture, GL_TEXTURE0 + GLenum(unit));
        GLES_CALL(glDisableClientState, GL_TEXTURE_COORD_ARRAY);
    }
    GLES_CALL(glClientActiveTexture, GL_TEXTURE0);
    device.GetState().clientArrays = 0;
}

// ------------------------------------------------------------------------------------------------
// GLESVBO

GLESVBO::GLESVBO(GfxDeviceGLES& device)
    : m_Device(device), m_Indices(nullptr), m_IndexCount(0), m_TopologyMask(0), m_VertexBuffer(0)
{
}

GLESVBO::~GLESVBO()
{
    Cleanup();
}

// A mesh with a dynamic stream is drawn from client memory, except on Adreno, where it gets a GL
// buffer as well.
bool GLESVBO::WantsGLBuffer() const
{
    return !HasStreamWithMode(kStreamModeDynamic) || GetGraphicsCaps().isAdreno;
}

// Sends the whole CPU copy, replacing the buffer's previous contents. Needs a non-zero
// `m_VertexBuffer`. The old allocation is unregistered first so that the new size replaces it in
// the memory records, and the binding returns to 0 so that later client pointers are not taken as
// offsets.
void GLESVBO::UploadCpuCopy()
{
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, m_VertexBuffer);
    UnregisterGpuAllocation(GetGLBufferMemoryID(m_VertexBuffer));
    GLES_CALL(glBufferData, GL_ARRAY_BUFFER, m_UsedSize, m_Data, GL_STATIC_DRAW);
    RegisterGpuAllocation(GetGLBufferMemoryID(m_VertexBuffer), m_UsedSize, nullptr, __FILE__, __LINE__);
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, 0);
    GfxDeviceStats::Counters& c = m_Device.GetFrameStats().counters;
    c.vertexUploads += 1;
    c.vertexUploadBytes += m_UsedSize;
}

// Deletes the cached objects and empties the map. The names must still belong to the live context;
// after a context loss the map is cleared directly instead, as Recreate does.
void GLESVBO::ClearVertexArrayObjects()
{
    if (!HasVertexArrayObjects())
    {
        m_VertexArrays.clear();
        return;
    }
    GLES_CALL(gGLExtensions.bindVertexArray, 0);
    for (const auto& entry : m_VertexArrays)
        GLES_CALL(gGLExtensions.deleteVertexArrays, 1, &entry.second);
    m_VertexArrays.clear();
}

void GLESVBO::UpdateVertexData(const VertexBufferData& data)
{
    BufferAllVertexData(data);
    std::memcpy(m_Streams, data.streams, sizeof(m_Streams));
    const bool wanted = WantsGLBuffer();
    // A mesh that has turned dynamic gives its buffer up. With the name at 0, DrawInternal binds
    // no buffer and reads the CPU copy.
    if (!wanted && m_VertexBuffer != 0)
    {
        UnregisterGpuAllocation(GetGLBufferMemoryID(m_VertexBuffer));
        GLES_CALL(glDeleteBuffers, 1, &m_VertexBuffer);
        m_VertexBuffer = 0;
    }
    if (wanted && m_VertexBuffer == 0)
        GLES_CALL(glGenBuffers, 1, &m_VertexBuffer);
    if (m_VertexBuffer != 0)
        UploadCpuCopy();
    // Cached objects hold pointers and strides recorded for the previous data, so they are rebuilt
    // at the next draw.
    ClearVertexArrayObjects();
}

void GLESVBO::UpdateIndexData(const IndexBufferData& data)
{
    // Just the pointer is kept. The index array belongs to the caller and has to stay alive and in
    // place for as long as Draw may read it.
    m_Indices = data.indices;
    m_IndexCount = data.count;
    m_TopologyMask = data.topologyMask;
}

// Draws a range of the mesh's own indices. The start is in bytes and an index takes two: start 12
// with 6 indices covers indices 6 to 11 and needs `m_IndexCount` of at least 12. The sum is made
// in 64 bits so that a huge count cannot wrap past the check.
void GLESVBO::Draw(const VertexChannelBindings& bindings, std::uint32_t firstIndexByte, std::uint32_t indexCount,
    std::int32_t topology, std::uint32_t, std::uint32_t vertexCount)
{
    if (m_Indices == nullptr)
        return;
    // Ranges come from sub-mesh records in asset files: one outside the indices draws nothing.
    if ((firstIndexByte & 1u) != 0 || std::uint64_t(firstIndexByte) / 2 + indexCount > m_IndexCount)
    {
        ErrorString("Sub-mesh index range lies outside the mesh's indices; nothing is drawn");
        return;
    }
    const std::uint16_t* indices = m_Indices + firstIndexByte / 2;
    if (topology == kPrimitiveQuads)
    {
        // Four quad indices become six triangle indices, 12 bytes. Ten indices give 2 quads, with
        // the last two left over, and the extra 2 bytes keep the request non-zero when there are
        // no quads.
        const std::uint32_t quads = indexCount / 4;
        std::uint16_t* triangles = static_cast<std::uint16_t*>(ORVEL_MALLOC(kMemVertexData, std::size_t(quads) * 12 + 2));
        ConvertQuadsToTriangles(indices, quads, triangles, quads);
        // The topology stays `kPrimitiveQuads` although the indices are triangles by now;
        // DrawInternal relies on that pairing when it counts primitives. The list can be freed
        // right after, as GL has read client indices by the time the draw call returns.
        DrawInternal(bindings, triangles, quads * 6, kPrimitiveQuads, vertexCount, true);
        ORVEL_FREE(kMemVertexData, triangles);
        return;
    }
    DrawInternal(bindings, indices, indexCount, topology, vertexCount, true);
}

// Indices go on as given: the range check and the quad conversion are done in Draw alone, so the
// caller's count must fit its array.
void GLESVBO::DrawWithIndices(const VertexChannelBindings& bindings, const std::uint16_t* indices,
    std::uint32_t indexCount, std::int32_t topology, std::uint32_t, std::uint32_t, std::uint32_t vertexCount)
{
    if (indices == nullptr)
        return;
    DrawInternal(bindings, indices, indexCount, topology, vertexCount, true);
}

// Common path of both mesh draws. It either binds a vertex array object that already holds the
// array setup, or does the setup itself, then draws and puts the array record back.
void GLESVBO::DrawInternal(const VertexChannelBindings& bindings, const std::uint16_t* indices, std::uint32_t indexCount,
    std::int32_t topology, std::uint32_t vertexCount, bool useCache)
{
    std::uint32_t present = 0;
    for (const StreamInfo& stream : m_CopyStreams)
        present |= stream.channelMask;
    // Channels the bindings read but no stream supplies. Setup keeps their arrays off.
    const std::uint32_t missing = bindings.GetSourceMask() & ~present;

    std::uint32_t& record = m_Device.GetState().clientArrays;
    // The record describes vertex array object 0. While another object is bound it is borrowed for
    // that object's setup, so the value is saved here and restored after the draw.
    const std::uint32_t recordBefore = record;
    bool vertexArrayBound = false;
    bool skipSetup = false;
    if (HasVertexArrayObjects())
    {
        // The cache key is the source mask alone, so whatever else changes the setup rules caching
        // out: custom bindings, units that take positions or normals as coordinates, and data in
        // client memory instead of a buffer.
        const bool usable = useCache && m_VertexBuffer != 0 && bindings.IsDefault() &&
            !m_Device.AnyTexGenNeedsPosition() && !m_Device.AnyTexGenNeedsNormal();
        if (usable)
        {
            const std::uint32_t key = bindings.GetSourceMask();
            auto found = m_VertexArrays.find(key);
            if (found != m_VertexArrays.end())
            {
                // The object brings back its enables, pointers and buffer in one call, so the
                // setup below is skipped.
                GLES_CALL(gGLExtensions.bindVertexArray, found->second);
                skipSetup = true;
            }
            else
            {
                GLES_CALL(gGLExtensions.bindVertexArray, 0);
                GLuint name = 0;
                GLES_CALL(gGLExtensions.genVertexArrays, 1, &name);
                m_VertexArrays[key] = name;
                record = 0; // a new object starts with every array off
                GLES_CALL(gGLExtensions.bindVertexArray, name);
            }
            vertexArrayBound = true;
        }
        else
        {
            GLES_CALL(gGLExtensions.bindVertexArray, 0);
        }
    }

    if (!skipSetup)
    {
        // Binds 0 when the mesh has no buffer, which makes the pointers client addresses. The
        // binding is left in place after the draw.
        GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, m_VertexBuffer);
        const void* addresses[kVertexChannelCount];
        std::int32_t strides[kVertexChannelCount];
        GetChannelAddresses(m_VertexBuffer != 0, addresses, strides);
        std::int32_t components[kVertexChannelCount];
        GLenum types[kVertexChannelCount];
        static const GLenum kFormatTypes[kChannelFormatCount] = { GL_FLOAT, GL_HALF_FLOAT_OES, GL_UNSIGNED_BYTE, GL_BYTE };
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            const ChannelInfo& channel = m_Channels[c];
            // A colour is four unsigned bytes whatever its dimension says; other formats use their
            // dimension as the component count.
            components[c] = channel.format == kChannelFormatColor ? 4 : channel.dimension;
            if (channel.format < kChannelFormatCount)
                types[c] = kFormatTypes[channel.format];
            else
            {
                types[c] = GL_FLOAT;
                // A channel of dimension 0 is not in use, so its format is not worth an error.
                if (channel.dimension != 0)
                    ErrorString("Vertex channel has invalid type for GLES");
            }
        }
        SetupClientArraysGLES(m_Device, bindings, addresses, strides, components, types, missing);
    }

    m_Device.PrepareDrawCall(false);
    // Timed from here, so `drawTime` gets the CPU time spent in the draw call, without the array
    // setup or the device's preparation.
    const std::uint64_t start = ReadHostClockTicks();
    // `indices` is a client address, which holds as long as no buffer is bound to
    // `GL_ELEMENT_ARRAY_BUFFER`; with one bound GL would take it as an offset.
    GLES_CALL(glDrawElements, TopologyToGL(topology), GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
    const std::uint64_t end = ReadHostClockTicks();
    // Quads arrive already converted, so they count as triangles: 2 quads are 12 indices and 4
    // primitives.
    const std::int32_t primitives =
        topology == kPrimitiveQuads ? std::int32_t(indexCount / 3) : GetPrimitiveCount(topology, std::int32_t(indexCount));
    CountDraw(m_Device, primitives, vertexCount, end - start);

    if (vertexArrayBound)
    {
        GLES_CALL(gGLExtensions.bindVertexArray, 0);
        record = recordBefore;
    }
}

// Rebuilds the GL side from the CPU copy after the context was lost. Old names are forgotten
// without being deleted, since the new context may have given the same numbers to other objects.
void GLESVBO::Recreate()
{
    if (!WantsGLBuffer())
    {
        m_VertexArrays.clear(); // the old objects died with the context
        return;
    }
    m_VertexBuffer = 0; // the old name died with the context
    GLES_CALL(glGenBuffers, 1, &m_VertexBuffer);
    UploadCpuCopy();
    m_VertexArrays.clear();
}

// Any one stream's change uploads the whole buffer again. Cached vertex array objects stay valid,
// as the buffer keeps its name and the layout is not touched.
void GLESVBO::UnmapVertexStream(std::uint32_t stream)
{
    BufferedVBO::UnmapVertexStream(stream);
    if (m_VertexBuffer != 0)
        UploadCpuCopy();
}

// Having no buffer is normal for a mesh with a dynamic stream, so that case does not count as
// lost.
bool GLESVBO::IsVertexBufferLost() const
{
    return m_VertexBuffer == 0 && !HasStreamWithMode(kStreamModeDynamic);
}

// Can run more than once: the name is zeroed and the map emptied, so the destructor's call finds
// nothing left to delete.
void GLESVBO::Cleanup()
{
    if (m_VertexBuffer != 0)
    {
        UnregisterGpuAllocation(GetGLBufferMemoryID(m_VertexBuffer));
        GLES_CALL(glDeleteBuffers, 1, &m_VertexBuffer);
        m_VertexBuffer = 0;
    }
    ClearVertexArrayObjects();
}

// ------------------------------------------------------------------------------------------------
// DynamicGLESVBO

DynamicGLESVBO::DynamicGLESVBO(GfxDeviceGLES& device)
    : m_Device(device)
    , m_RenderMode(kDrawIndexedTriangles)
    , m_VertexArea(nullptr)
    , m_VertexCapacity(0)
    , m_IndexArea(nullptr)
    , m_IndexCapacity(0)
    , m_QuadIndices(nullptr)
    , m_GrantedVertices(0)
    , m_GrantedIndices(0)
{
    std::memset(m_ChannelAddresses, 0, sizeof(m_ChannelAddresses));
    // A failed allocation is tolerated here: the capacity stays 0 and the next GetChunk tries
    // again through GrowArea.
    m_VertexArea = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED_NULL(kMemVertexData, 32768, 32));
    m_VertexCapacity = m_VertexArea ? 32768 : 0;
    m_IndexArea = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED_NULL(kMemVertexData, 8096, 4));
    m_IndexCapacity = m_IndexArea ? 8096 : 0;
}

DynamicGLESVBO::~DynamicGLESVBO()
{
    if (m_VertexArea)
        ORVEL_FREE(kMemVertexData, m_VertexArea);
    if (m_IndexArea)
        ORVEL_FREE(kMemVertexData, m_IndexArea);
    if (m_QuadIndices)
        ORVEL_FREE(kMemVertexData, m_QuadIndices);
}

// Forgets the current chunk but keeps the allocated areas and the quad indices for reuse. With the
// mask at 0, DrawChunk does nothing.
void DynamicGLESVBO::ResetChunkState()
{
    m_ChunkInProgress = false;
    m_ChannelMask = 0;
    m_LastVertexCount = 0;
    m_LastIndexCount = 0;
    m_GrantedVertices = 0;
    m_GrantedIndices = 0;
}

namespace
{
// Grows an area to exactly the bytes asked for; false (area unchanged) when that fails.
bool GrowArea(std::uint8_t*& area, std::uint32_t& capacity, std::uint64_t bytes, std::size_t alignment)
{
    if (bytes <= capacity)
        return true;
    // The new block is allocated before the old one is freed, so a failure leaves the area usable.
    // Old contents are not copied, because a chunk is written from the start each time.
    std::uint8_t* grown = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED_NULL(kMemVertexData, std::size_t(bytes), alignment));
    if (grown == nullptr)
        return false;
    if (area)
        ORVEL_FREE(kMemVertexData, area);
    area = grown;
    capacity = std::uint32_t(bytes);
    return true;
}
} // namespace

// Hands out room for one chunk; the caller writes interleaved vertices, then calls ReleaseChunk
// and DrawChunk. The memory is reused by the next chunk and may move when it grows, so the
// pointers must not be kept beyond that.
bool DynamicGLESVBO::GetChunk(std::uint32_t channelMask, std::uint32_t maxVertices, std::uint32_t maxIndices,
    DynamicRenderMode renderMode, void** outVertices, void** outIndices)
{
    m_ChunkInProgress = true;
    m_RenderMode = renderMode;
    m_ChannelMask = channelMask;
    m_Stride = GetDynamicVertexStride(channelMask);
    m_GrantedVertices = 0;
    m_GrantedIndices = 0;

    // A refused chunk leaves the grants and the mask at 0, so a ReleaseChunk and DrawChunk that
    // follow anyway do nothing.
    auto refuse = [this](const char* message) {
        ErrorString(message);
        m_ChunkInProgress = false;
        m_ChannelMask = 0;
        return false;
    };
    // The shared quad index table covers `kQuadCount` quads, and its 16-bit indices could not
    // address vertices beyond 65535.
    if (renderMode == kDrawQuads && maxVertices > kQuadCount * 4)
        return refuse("A dynamic quad chunk takes at most 65520 vertices; nothing is drawn");
    // A request for 0 vertices still gets room for 8, though the grant stays 0. Sizes are rounded
    // up by 4 when not a multiple of 8: 3 vertices of 12 bytes are 36 and become 40.
    std::uint64_t vertexBytes = std::uint64_t(m_Stride) * (maxVertices == 0 ? 8u : maxVertices);
    if (vertexBytes % 8 != 0)
        vertexBytes += 4;
    const bool indexed = maxIndices > 0 && (renderMode == kDrawIndexedTriangles || renderMode == kDrawIndexedTriangleStrip);
    const std::uint64_t indexBytes = indexed ? std::uint64_t(maxIndices) * 2 : 0;
    if (vertexBytes > kMaxChunkBytes || indexBytes > kMaxChunkBytes)
        return refuse("A dynamic chunk asked for more memory than a chunk may hold; nothing is drawn");
    if (!GrowArea(m_VertexArea, m_VertexCapacity, vertexBytes, 32))
        return refuse("Could not allocate the vertex area of a dynamic chunk");
    if (outVertices)
        *outVertices = m_VertexArea;
    if (indexed)
    {
        // When this fails `outVertices` has already been filled in, so callers must go by the
        // return value and not by the pointer.
        if (!GrowArea(m_IndexArea, m_IndexCapacity, indexBytes, 4))
            return refuse("Could not allocate the index area of a dynamic chunk");
        if (outIndices)
            *outIndices = m_IndexArea;
    }
    else if (outIndices)
        *outIndices = nullptr;
    m_GrantedVertices = maxVertices;
    m_GrantedIndices = indexed ? maxIndices : 0;
    return true;
}

// Closes the chunk and decides whether it can be drawn, with a zero mask meaning no. Counts above
// the grant are refused, since the writer would have run past the room it was given.
void DynamicGLESVBO::ReleaseChunk(std::uint32_t actualVertices, std::uint32_t actualIndices)
{
    const bool wasInProgress = m_ChunkInProgress;
    m_ChunkInProgress = false;
    m_LastVertexCount = actualVertices;
    m_LastIndexCount = actualIndices;
    if (!wasInProgress || actualVertices > m_GrantedVertices || actualIndices > m_GrantedIndices)
    {
        if (wasInProgress)
            ErrorString("A dynamic chunk was released with more vertices or indices than it was given; nothing is drawn");
        m_ChannelMask = 0;
        return;
    }
    const bool indexed = m_RenderMode == kDrawIndexedTriangles || m_RenderMode == kDrawIndexedTriangleStrip;
    if (actualVertices > 0 && (!indexed || actualIndices > 0))
    {
        const std::uint8_t* address = m_VertexArea;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if (m_ChannelMask & (1u << c))
            {
                // Channels lie one after another inside each vertex, in channel order. With
                // channels 0 and 2 in the mask, channel 0 is at the start of the area and channel
                // 2 follows at `kVertexChannelByteSize[0]`, as channel 1 takes no room.
                m_ChannelAddresses[c] = address;
                address += kVertexChannelByteSize[c];
            }
            else
                m_ChannelAddresses[c] = nullptr;
        }
    }
    else
        m_ChannelMask = 0;
}

// Draws the last released chunk. The mask is left set, so the same chunk can be drawn again, with
// other bindings for instance, until the next GetChunk.
void DynamicGLESVBO::DrawChunk(const VertexChannelBindings& bindings)
{
    if (m_ChannelMask == 0)
        return;
    // Mesh draws leave their buffer bound, and with it bound the chunk's client addresses would be
    // read as offsets.
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, 0);
    if (HasVertexArrayObjects())
        GLES_CALL(gGLExtensions.bindVertexArray, 0);
    std::int32_t strides[kVertexChannelCount];
    // The channels are interleaved, so they share the full vertex size as stride and differ in
    // start address alone.
    for (std::int32_t& stride : strides)
        stride = std::int32_t(m_Stride);
    SetupClientArraysGLES(m_Device, bindings, m_ChannelAddresses, strides, kDynamicComponents, kDynamicTypes,
        bindings.GetSourceMask() & ~m_ChannelMask);
    m_Device.PrepareDrawCall(false);

    const std::uint64_t start = ReadHostClockTicks();
    std::int32_t primitives = 0;
    const std::uint32_t vertices = m_LastVertexCount;
    const std::uint32_t indices = m_LastIndexCount;
    switch (m_RenderMode)
    {
    case kDrawIndexedTriangles:
        GLES_CALL(glDrawElements, GL_TRIANGLES, GLsizei(indices), GL_UNSIGNED_SHORT, m_IndexArea);
        primitives = std::int32_t(indices / 3);
        break;
    case kDrawTriangleStrip:
        GLES_CALL(glDrawArrays, GL_TRIANGLE_STRIP, 0, GLsizei(vertices));
        // A strip of n vertices makes n - 2 triangles. The test keeps the unsigned subtraction
        // from wrapping for fewer than two vertices.
        primitives = vertices > 2 ? std::int32_t(vertices - 2) : 0;
        break;
    case kDrawQuads:
        // Built at the first quad chunk and kept until destruction, since the index pattern is the
        // same for every chunk. If the allocation fails the draw is dropped and the next quad
        // chunk tries again.
        if (m_QuadIndices == nullptr)
        {
            m_QuadIndices = static_cast<std::uint16_t*>(ORVEL_MALLOC_NULL(kMemVertexData, kQuadCount * 12));
            if (m_QuadIndices == nullptr)
            {
                ErrorString("Could not allocate the quad indices of the dynamic buffer");
                return;
            }
            FillQuadIndices(m_QuadIndices, kQuadCount);
        }
        // Four vertices need six indices: 8 vertices give 12 indices and 4 triangles. The limit in
        // GetChunk keeps this inside the table, as 65520 vertices use exactly 6 indices for each
        // of its 16380 quads.
        GLES_CALL(glDrawElements, GL_TRIANGLES, GLsizei((vertices / 2) * 3), GL_UNSIGNED_SHORT, m_QuadIndices);
        primitives = std::int32_t(vertices / 2);
        break;
    case kDrawIndexedTriangleStrip:
        GLES_CALL(glDrawElements, GL_TRIANGLE_STRIP, GLsizei(indices), GL_UNSIGNED_SHORT, m_IndexArea);
        primitives = indices > 2 ? std::int32_t(indices - 2) : 0;
        break;
    }
    CountDraw(m_Device, primitives, vertices, ReadHostClockTicks() - start);
}
