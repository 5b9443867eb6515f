/*
 * Keeps mesh vertices and indices as CPU copies, uploads them to GL buffers or leaves them in
 * client memory, and draws from either. Draw and DrawWithIndices settle where the indices come
 * from, then DrawInternal sets up the attributes and issues the call. Dynamic vertices rotate
 * through three GL buffers: m_CurrentBuffer is the one draws read, and the bits of
 * m_CurrentContentBuffers mark those written with current contents. Vertex array objects are
 * cached by source-channel mask and dropped when vertex data is updated. After a context loss,
 * Recreate uploads again from the CPU copies that still exist.
 */
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Slots with a GL attribute, in the order attributes are set.
const std::int32_t kAttributeSlots[] = {
    kVertexInputVertex, kVertexInputColor, kVertexInputNormal, kVertexInputTexCoord0, kVertexInputTexCoord1,
    kVertexInputTexCoord2, kVertexInputTexCoord3, kVertexInputTexCoord4, kVertexInputTexCoord5,
    kVertexInputTexCoord6, kVertexInputTexCoord7,
};

// The limit applies to vertices and indices alike, and the comparison is strict: 1024 bytes (512
// indices) stay in client memory, while 1026 go to a GL buffer.
const int kVertexUploadThreshold = 1024; // bytes that stay in client memory when streaming

// The mask mirrors GL's enable state and saves the call for a location that is already on. It must
// describe the vertex array object bound at the time, or a needed enable is skipped.
void EnableAttribute(std::uint32_t& enabled, std::uint32_t location)
{
    if ((enabled & (1u << location)) == 0)
    {
        GLES_CALL(glEnableVertexAttribArray, location);
        enabled |= 1u << location;
    }
}

// Storage can be specified repeatedly under one buffer name, so the earlier record is removed
// before the new size is entered.
void RegisterBuffer(GLuint name, std::int32_t size)
{
    UnregisterGpuAllocation(GetGLBufferMemoryID(name));
    RegisterGpuAllocation(GetGLBufferMemoryID(name), size, nullptr, __FILE__, __LINE__);
}

} // namespace

// Texture coordinates 0 to 7 take locations 3 to 10, so TexCoord2 gives 5. SetupVertexAttributes
// relies on the same numbering when it computes 3 + unit for generated coordinates. Slots without
// an attribute give -1; kAttributeSlots lists none of them, which makes the cast to unsigned there
// valid.
std::int32_t GetAttributeLocationForSlot(std::int32_t slot)
{
    switch (slot)
    {
        case kVertexInputVertex: return 0;
        case kVertexInputColor: return 1;
        case kVertexInputNormal: return 2;
        default:
            if (slot >= kVertexInputTexCoord0 && slot <= kVertexInputTexCoord7)
                return 3 + slot - kVertexInputTexCoord0;
            return -1;
    }
}

// The arrays are indexed by source channel, not by slot. The vertex buffer must already be bound
// to GL_ARRAY_BUFFER, because glVertexAttribPointer captures that binding: with a buffer bound the
// addresses are offsets into it, with 0 bound they are client pointers.
void SetupVertexAttributes(GfxDeviceGLES20& device, const VertexChannelBindings& bindings,
    const void* const addresses[kVertexChannelCount], const std::int32_t strides[kVertexChannelCount],
    const std::int32_t components[kVertexChannelCount], const GLenum types[kVertexChannelCount],
    std::uint32_t missingChannels)
{
    std::uint32_t& enabled = device.GetEnabledVertexAttribs();
    std::uint32_t wanted = 0;
    for (std::int32_t slot : kAttributeSlots)
    {
        const std::uint32_t location = std::uint32_t(GetAttributeLocationForSlot(slot));
        const std::uint8_t source = bindings.GetSourceForSlot(VertexInputSlot(slot));
        // A slot is fed only when its channel is really there: a slot whose source is missing
        // would read address 0 with stride 0.
        const bool bound = (bindings.GetTargetMask() & (1u << slot)) != 0 && source < kVertexChannelCount &&
            (missingChannels & (1u << source)) == 0;
        if (bound)
        {
            EnableAttribute(enabled, location);
            const GLenum type = types[source];
            // Normalizing maps a colour byte of 255 to 1.0 and a signed normal byte of 127 to 1.0,
            // while a position byte of 127 stays 127.0. Float types ignore the flag.
            const GLboolean normalized = slot == kVertexInputVertex ? GL_FALSE
                : slot == kVertexInputColor                         ? GL_TRUE
                                                                    : GLboolean(type == GL_BYTE);
            GLES_CALL(glVertexAttribPointer, location, components[source], type, normalized, strides[source],
                addresses[source]);
            wanted |= 1u << location;
        }
        else if (enabled & (1u << location))
        {
            // An attribute left on from an earlier draw would keep reading through its old
            // pointer, possibly into a deleted buffer or freed memory.
            GLES_CALL(glDisableVertexAttribArray, location);
            enabled &= ~(1u << location);
        }
    }
    enabled = wanted;

    // Texture-coordinate generation feeds positions or normals through the unit's coordinate.
    const std::uint32_t sourceMask = bindings.GetSourceMask() & ~missingChannels;
    // Each entry pairs a device-wide answer with the per-unit test, so the units are looped over
    // only when at least one of them needs the channel.
    const struct
    {
        bool any;
        VertexChannel channel;
        bool (GfxDeviceGLES20::*needs)(std::int32_t) const;
    } generated[2] = {
        { device.AnyTexGenNeedsPosition(), kVertexChannelVertex, &GfxDeviceGLES20::TexGenNeedsPosition },
        { device.AnyTexGenNeedsNormal(), kVertexChannelNormal, &GfxDeviceGLES20::TexGenNeedsNormal },
    };
    for (const auto& g : generated)
    {
        if (!g.any || (sourceMask & (1u << g.channel)) == 0)
            continue;
        for (int unit = 0; unit < 8; ++unit)
        {
            if (!(device.*g.needs)(unit))
                continue;
            // This overrides the pointer that the slot loop may have set for the unit: unit 2
            // reads positions or normals at location 5. EnableAttribute also marks the location in
            // the device's mask, so a later call switches it off when nothing feeds it.
            const std::uint32_t location = 3u + std::uint32_t(unit);
            EnableAttribute(enabled, location);
            GLES_CALL(glVertexAttribPointer, location, components[g.channel], types[g.channel], GL_FALSE,
                strides[g.channel], addresses[g.channel]);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// GLES2VBO

GLES2VBO::GLES2VBO(GfxDeviceGLES20& device)
    : m_Device(device)
    , m_CurrentBuffer(0)
    , m_IndexBuffer(0)
    , m_IndexBufferSize(0)
    , m_VertexUsage(GL_STATIC_DRAW)
    , m_IndexUsage(GL_STATIC_DRAW)
    , m_VAOAllowed(true)
    , m_VerticesInGLBuffers(false)
    , m_IndicesInGLBuffer(false)
{
    std::memset(m_DrawChannels, 0, sizeof(m_DrawChannels));
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    m_VertexBufferSizes[0] = m_VertexBufferSizes[1] = m_VertexBufferSizes[2] = 0;
    m_CurrentContentBuffers = 0;
}

GLES2VBO::~GLES2VBO()
{
    Cleanup();
}

int GLES2VBO::GetVertexBufferCount() const
{
    // Names 1 and 2 are made and deleted together, so testing the second name tells whether the
    // rotation exists. The answer is 1 even before any buffer has been made.
    return m_VertexBuffers[1] != 0 ? 3 : 1;
}

std::size_t GLES2VBO::GetCachedVertexArrayObjectCount() const
{
    std::size_t count = 0;
    for (const VertexArrayObjectCache& cache : m_VAOCaches)
        count += cache.size();
    return count;
}

void GLES2VBO::ClearVertexArrayObjectCaches()
{
    // Entries exist only where DrawInternal found the extension, so with empty caches no extension
    // pointer is called and this can run on any context.
    for (VertexArrayObjectCache& cache : m_VAOCaches)
    {
        for (auto& entry : cache)
        {
            // The element array binding is stored in the bound vertex array object, so it is
            // cleared while this object is bound. The default object is bound again before the
            // deletion.
            GLES_CALL(gGLExtensions.bindVertexArray, entry.second);
            GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, 0);
            GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, 0);
            GLES_CALL(gGLExtensions.bindVertexArray, 0);
            GLES_CALL(gGLExtensions.deleteVertexArrays, 1, &entry.second);
        }
        cache.clear();
    }
}

void GLES2VBO::UpdateVertexData(const VertexBufferData& data)
{
    // The old size is taken before BufferAllVertexData replaces it. Growth asks for new storage;
    // data of the same or a smaller size can overwrite what is there.
    const std::int32_t previousSize = m_UsedSize;
    BufferAllVertexData(data);
    // DrawInternal reads the present channels from m_Streams and their types and dimensions from
    // m_DrawChannels, so both must follow the new data.
    std::memcpy(m_Streams, data.streams, sizeof(m_Streams));
    std::memcpy(m_DrawChannels, data.channels, sizeof(m_DrawChannels));
    UploadVertices(m_UsedSize > previousSize);
    // Recorded objects still hold the old layout and may point at another buffer of the rotation.
    ClearVertexArrayObjectCaches();
}

// Works in three steps: match the number of GL buffers to the stream modes, decide between GL
// buffers and client memory, then pick the buffer to write and fill it.
void GLES2VBO::UploadVertices(bool recreateStorage)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool dynamic = HasStreamWithMode(kStreamModeDynamic);
    const int wantedBuffers = dynamic ? 3 : 1;
    bool freshBuffers = false;
    if (m_VertexBuffers[0] == 0)
    {
        // The names are not generated yet, because small streaming data may stay in client memory
        // and need none.
        recreateStorage = true;
        freshBuffers = true;
    }
    else if (dynamic && m_VertexBuffers[1] == 0)
    {
        GLES_CALL(glGenBuffers, 2, m_VertexBuffers + 1);
        // Every buffer specifies its storage again, with the streaming usage.
        m_VertexBufferSizes[0] = m_VertexBufferSizes[1] = m_VertexBufferSizes[2] = 0;
        recreateStorage = true;
    }
    else if (!dynamic && m_VertexBuffers[1] != 0)
    {
        // Static data needs one buffer. The records are removed while the names are still known,
        // since the record IDs are derived from them.
        for (int i = 1; i < 3; ++i)
            UnregisterGpuAllocation(GetGLBufferMemoryID(m_VertexBuffers[i]));
        GLES_CALL(glDeleteBuffers, 2, m_VertexBuffers + 1);
        m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
        m_VertexBufferSizes[1] = m_VertexBufferSizes[2] = 0;
    }
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_VerticesInGLBuffers = true;
    if (dynamic && caps.useStreamingVertexBuffers)
        m_VerticesInGLBuffers = m_UsedSize > kVertexUploadThreshold;

    // A rewritten dynamic buffer moves on to the next GL buffer, which the GPU has most likely
    // finished reading, and writes only that one: draws read the current buffer, and the two
    // others keep older contents until their turn comes (or a mapping needs them whole).
    int target = 0;
    // The order is 0, 1, 2, 0: after buffer 2, (2 + 1) % 3 gives 0. If the last contents were in
    // client memory, the content mask is 0 and the rotation starts again at buffer 0.
    if (dynamic && !freshBuffers && m_CurrentContentBuffers != 0)
        target = (m_CurrentBuffer + 1) % 3;
    if (m_VerticesInGLBuffers)
    {
        if (m_VertexBuffers[0] == 0)
        {
            GLES_CALL(glGenBuffers, wantedBuffers, m_VertexBuffers);
            m_VertexBufferSizes[0] = m_VertexBufferSizes[1] = m_VertexBufferSizes[2] = 0;
        }
        WriteVertexBuffer(target, recreateStorage);
        // The other buffers now hold older data, so just one bit remains: writing buffer 2 leaves
        // the mask at 4. MapVertexStream uses the mask to find buffers that need filling.
        m_CurrentContentBuffers = 1u << target;
    }
    else
    {
        // No GL buffer has these vertices; DrawInternal then binds buffer 0 and passes addresses
        // inside the CPU copy.
        m_CurrentContentBuffers = 0;
    }
    // A buffer left bound would make GL take later client pointers as offsets into it.
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, 0);
    m_CurrentBuffer = target;
}

void GLES2VBO::WriteVertexBuffer(int index, bool recreateStorage)
{
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, m_VertexBuffers[index]);
    // Sizes are kept per buffer because the buffers are written at different times. If the data
    // grows from 4000 to 6000 bytes, the target gets new storage now, and the next buffer is found
    // too small when its own turn comes.
    if (recreateStorage || m_VertexBufferSizes[index] < m_UsedSize)
    {
        GLES_CALL(glBufferData, GL_ARRAY_BUFFER, m_UsedSize, m_Data, m_VertexUsage);
        RegisterBuffer(m_VertexBuffers[index], m_UsedSize);
        m_VertexBufferSizes[index] = m_UsedSize;
    }
    else
    {
        // Smaller data reuses the larger storage, so the recorded size stays that of the storage
        // and not of the data.
        GLES_CALL(glBufferSubData, GL_ARRAY_BUFFER, 0, m_UsedSize, m_Data);
    }
    GfxDeviceStats::Counters& stats = m_Device.GetFrameStats().counters;
    stats.vertexUploads += 1;
    stats.vertexUploadBytes += m_UsedSize;
}

void GLES2VBO::UpdateIndexData(const IndexBufferData& data)
{
    if (data.indices != nullptr)
        m_Indices.assign(data.indices, data.indices + data.count);
    else
        m_Indices.clear();
    UploadIndices();
}

void GLES2VBO::UploadIndices()
{
    m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const std::int32_t size = std::int32_t(m_Indices.size() * sizeof(std::uint16_t));
    m_IndicesInGLBuffer = true;
    if (m_IndicesDynamic && GetGraphicsCaps().useStreamingVertexBuffers)
        m_IndicesInGLBuffer = size > kVertexUploadThreshold;
    if (!m_IndicesInGLBuffer)
    {
        // Draw picks its index source by whether m_IndexBuffer is set, so a leftover buffer would
        // make it draw the old indices instead of the copy in client memory.
        if (m_IndexBuffer != 0)
        {
            UnregisterGpuAllocation(GetGLBufferMemoryID(m_IndexBuffer));
            GLES_CALL(glDeleteBuffers, 1, &m_IndexBuffer);
            m_IndexBuffer = 0;
        }
        // The size is kept even without a GL buffer, because Recreate calls UploadIndices only
        // when it is above 0.
        m_IndexBufferSize = size;
        return;
    }
    if (m_IndexBuffer == 0)
        GLES_CALL(glGenBuffers, 1, &m_IndexBuffer);
    // Element bindings belong to the bound vertex array object: make sure it is the default one.
    if (GetGraphicsCaps().hasVertexArrayObject && gGLExtensions.bindVertexArray)
        GLES_CALL(gGLExtensions.bindVertexArray, 0);
    GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    // The storage is specified anew on each upload instead of being overwritten, so a driver can
    // leave the old storage to draws that still read it.
    GLES_CALL(glBufferData, GL_ELEMENT_ARRAY_BUFFER, size, m_Indices.empty() ? nullptr : m_Indices.data(), m_IndexUsage);
    RegisterBuffer(m_IndexBuffer, size);
    GfxDeviceStats::Counters& stats = m_Device.GetFrameStats().counters;
    stats.indexUploads += 1;
    stats.indexUploadBytes += size;
    m_IndexBufferSize = size;
    GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLES2VBO::Draw(const VertexChannelBindings& bindings, std::uint32_t firstIndexByte, std::uint32_t indexCount,
    std::int32_t topology, std::uint32_t, std::uint32_t vertexCount)
{
    // The range comes from sub-mesh records of asset files.
    const std::uint64_t storedBytes = std::uint64_t(m_Indices.size()) * 2u;
    // An odd first byte would split an index. The sum is formed in 64 bits because it could wrap
    // in 32: start 4294967294 plus 4 bytes would come out as 2 and pass the test.
    if ((firstIndexByte & 1u) != 0 || std::uint64_t(firstIndexByte) + std::uint64_t(indexCount) * 2u > storedBytes)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
            "Index range (first byte %u, %u indices) lies outside the %u stored indices; nothing is drawn",
            firstIndexByte, indexCount, unsigned(m_Indices.size()));
        ErrorString(message);
        return;
    }
    if (indexCount == 0)
        return;

    const GraphicsCaps& caps = GetGraphicsCaps();
    GLuint indexBuffer = m_IndexBuffer;
    // With an element buffer bound, GL reads the pointer argument as a byte offset into it;
    // without one it must be a real address, here inside m_Indices.
    const void* indexSource = indexBuffer != 0 ? reinterpret_cast<const void*>(std::uintptr_t(firstIndexByte))
                                               : static_cast<const void*>(reinterpret_cast<const std::uint8_t*>(m_Indices.data()) + firstIndexByte);
    std::uint16_t* temporary = nullptr;
    if (topology == kPrimitiveQuads)
    {
        // Four indices become two triangles, six indices of two bytes each, hence 12 bytes a quad.
        // Ten indices give 2 quads and 24 bytes, and the two left over are dropped.
        const std::uint32_t quadCount = indexCount / 4;
        const std::uint32_t bytes = quadCount * 12u;
        // The conversion reads the CPU copy, since ES 2.0 has no call to read a buffer back. This
        // is why m_Indices is kept after an upload.
        const std::uint16_t* quads = m_Indices.data() + firstIndexByte / 2;
        if (caps.useStreamingVertexBuffers)
        {
            // Fewer than four indices make no quad; the minimum of 2 avoids asking for an empty
            // block.
            temporary = static_cast<std::uint16_t*>(ORVEL_MALLOC(kMemVertexDataTemp, bytes ? bytes : 2));
            ConvertQuadsToTriangles(quads, quadCount, temporary, quadCount);
            indexBuffer = 0;
            indexSource = temporary;
        }
        else
        {
            DynamicGLES2VBO& dynamic = m_Device.GetDynamicVBOGLES20();
            void* area = dynamic.AcquireDynamicScratch(GL_ELEMENT_ARRAY_BUFFER, bytes, false);
            if (area == nullptr)
                return;
            ConvertQuadsToTriangles(quads, quadCount, static_cast<std::uint16_t*>(area), bytes / 12u);
            indexBuffer = dynamic.CommitDynamicScratch(bytes, false);
            // When the commit gives a buffer, the indices start at its offset 0; when it gives
            // none, they are read straight from the scratch area.
            indexSource = indexBuffer != 0 ? nullptr : area;
        }
        indexCount = quadCount * 6;
        topology = kPrimitiveTriangles;
    }

    VertexArrayObjectCache* cache = nullptr;
    // The element array binding is part of a vertex array object, so objects used with an index
    // buffer are kept apart from those used without one.
    if (m_VAOAllowed)
        cache = &m_VAOCaches[indexBuffer != 0 ? kCacheIndexed : kCacheNoIndexBuffer];
    DrawInternal(bindings, indexSource, indexBuffer, indexCount, topology, vertexCount, cache);
    // glDrawElements has finished with client indices when it returns, so the block can be freed
    // here but not before the draw.
    if (temporary)
        ORVEL_FREE(kMemVertexDataTemp, temporary);
}

void GLES2VBO::DrawWithIndices(const VertexChannelBindings& bindings, const std::uint16_t* indices,
    std::uint32_t indexCount, std::int32_t topology, std::uint32_t, std::uint32_t, std::uint32_t vertexCount)
{
    // The caller's indices are drawn as given: they are not compared with the stored ones, and
    // vertexCount goes only into the statistics.
    if (indices == nullptr || indexCount == 0)
        return;
    GLuint indexBuffer = 0;
    const void* indexSource = indices;
    // Where the context cannot read indices from client memory, they are copied into the shared
    // dynamic buffer and drawn from offset 0.
    if (!GetGraphicsCaps().hasClientMemoryIndices)
    {
        DynamicGLES2VBO& dynamic = m_Device.GetDynamicVBOGLES20();
        void* area = dynamic.AcquireDynamicScratch(GL_ELEMENT_ARRAY_BUFFER, indexCount * 2u, true);
        if (area == nullptr)
            return;
        std::memcpy(area, indices, indexCount * 2u);
        indexBuffer = dynamic.CommitDynamicScratch(indexCount * 2u, true);
        indexSource = nullptr;
    }
    DrawInternal(bindings, indexSource, indexBuffer, indexCount, topology, vertexCount,
        m_VAOAllowed ? &m_VAOCaches[kCacheNoIndexBuffer] : nullptr);
}

void GLES2VBO::DrawInternal(const VertexChannelBindings& bindings, const void* indexSource, GLuint indexBuffer,
    std::uint32_t indexCount, std::int32_t topology, std::uint32_t vertexCount, VertexArrayObjectCache* cache)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    std::uint32_t presentChannels = 0;
    for (const StreamInfo& stream : m_Streams)
        presentChannels |= stream.channelMask;
    // These are channels the bindings ask for but no stream has: sources 0111 with 0011 present
    // leave 0100. Their attributes are switched off instead of being pointed at nothing.
    const std::uint32_t missing = bindings.GetSourceMask() & ~presentChannels;
    const bool colorFromChannel = bindings.GetSourceForSlot(kVertexInputColor) == kVertexChannelColor &&
        (missing & kVertexChannelMaskColor) == 0;

    std::uint32_t& enabled = m_Device.GetEnabledVertexAttribs();
    // The mask describes the default vertex array object. Other objects carry their own enable
    // state, so the value is put back once the default one is bound again.
    const std::uint32_t enabledBefore = enabled;
    const GLuint vertexBuffer = m_VerticesInGLBuffers ? m_VertexBuffers[m_CurrentBuffer] : 0;
    // The cache key is the source mask alone. Generated coordinates and remapped slots can give
    // different attribute setups for the same mask, so only default bindings without them are
    // recorded. Client-memory vertices are excluded as well.
    const bool useVAO = caps.hasVertexArrayObject && gGLExtensions.genVertexArrays && cache != nullptr &&
        vertexBuffer != 0 && !m_Device.AnyTexGenNeedsPosition() && !m_Device.AnyTexGenNeedsNormal() &&
        bindings.IsDefault();
    bool boundVAO = false;
    bool needsAttributes = true;
    if (useVAO)
    {
        const std::uint32_t key = bindings.GetSourceMask();
        VertexArrayObjectCache::iterator it = cache->find(key);
        if (it != cache->end())
        {
            GLES_CALL(gGLExtensions.bindVertexArray, it->second);
            // The object already holds the pointers, enables and vertex buffer from the draw that
            // recorded it.
            needsAttributes = false;
        }
        else
        {
            GLuint vao = 0;
            GLES_CALL(gGLExtensions.genVertexArrays, 1, &vao);
            cache->emplace(key, vao);
            // A new vertex array object starts with its attributes disabled. With the old mask,
            // EnableAttribute would take them for enabled and skip the GL calls.
            enabled = 0;
            GLES_CALL(gGLExtensions.bindVertexArray, vao);
        }
        boundVAO = true;
    }
    m_Device.SetHasVertexColor(colorFromChannel);
    // This has to follow the binding of the vertex array object, since the element array binding
    // is stored in whichever object is bound.
    GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, indexBuffer);

    if (needsAttributes)
    {
        // Client pointers are refused while a vertex array object is bound: those only ever
        // record buffer-resident vertices.
        AssertIf(boundVAO && vertexBuffer == 0);
        GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, vertexBuffer);
        const void* addresses[kVertexChannelCount];
        std::int32_t strides[kVertexChannelCount];
        GetChannelAddresses(vertexBuffer != 0, addresses, strides);
        std::int32_t components[kVertexChannelCount];
        GLenum types[kVertexChannelCount];
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            const ChannelInfo& channel = m_DrawChannels[c];
            // A colour is four bytes read as one unit, whatever the channel's dimension says.
            components[c] = channel.format == kChannelFormatColor ? 4 : channel.dimension;
            switch (channel.format)
            {
                case kChannelFormatFloat: types[c] = GL_FLOAT; break;
                case kChannelFormatFloat16: types[c] = GL_HALF_FLOAT_OES; break;
                case kChannelFormatColor: types[c] = GL_UNSIGNED_BYTE; break;
                case kChannelFormatByte: types[c] = GL_BYTE; break;
                default:
                    types[c] = GL_FLOAT;
                    // Drawing goes on; the channel is skipped below.
                    if (channel.dimension != 0)
                        ErrorString("Vertex channel has invalid type for GLES");
                    break;
            }
        }
        // Channels of unknown type join the missing ones, so SetupVertexAttributes disables their
        // attributes and the GL_FLOAT placeholder is never used to read them.
        std::uint32_t skipped = missing;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if (m_DrawChannels[c].format >= kChannelFormatCount && m_DrawChannels[c].dimension != 0)
                skipped |= 1u << c;
        }
        SetupVertexAttributes(m_Device, bindings, addresses, strides, components, types, skipped);
    }

    m_Device.PrepareDrawCall(false);
    // The ticks cover the time spent inside the call on the CPU; GL may carry out the draw later.
    const std::uint64_t start = ReadHostClockTicks();
    GLES_CALL(glDrawElements, TopologyToGL(topology), GLsizei(indexCount), GL_UNSIGNED_SHORT, indexSource);
    const std::uint64_t end = ReadHostClockTicks();

    GfxDeviceStats::Counters& stats = m_Device.GetFrameStats().counters;
    const std::int32_t primitives = GetPrimitiveCount(topology, std::int32_t(indexCount));
    stats.drawCalls += 1;
    stats.triangles += primitives;
    stats.primitives += primitives;
    stats.vertices += std::int32_t(vertexCount);
    stats.drawTime += end - start;

    if (boundVAO)
    {
        // The default object must be bound again before the saved mask is restored, because the
        // mask is valid for that object alone.
        GLES_CALL(gGLExtensions.bindVertexArray, 0);
        enabled = enabledBefore;
    }
}

bool GLES2VBO::MapVertexStream(VertexStreamData& out, std::uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    if (HasStreamWithMode(kStreamModeDynamic))
    {
        // Moving on before the mapping lets the caller write a buffer that recent draws did not
        // use. The move also happens on the CPU path, where UnmapVertexStream then uploads into
        // the new buffer.
        m_CurrentBuffer = (m_CurrentBuffer + 1) % 3;
        // Recorded objects point at one of the rotating buffers: stop recording for this buffer.
        m_VAOAllowed = false;
    }
    else
    {
        m_CurrentBuffer = 0;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Without a GL buffer or mapping support, the caller writes into the CPU copy instead.
    if (!m_VerticesInGLBuffers || !caps.hasMapBuffer || gGLExtensions.mapBuffer == nullptr)
        return BufferedVBO::MapVertexStream(out, stream);

    // The mapped buffer becomes the only copy and the caller rewrites one stream of it: every
    // GL buffer first takes the current contents while the CPU copy still has them, so that the
    // other streams read right whichever buffer a later draw uses.
    if (m_Data != nullptr)
    {
        for (int i = 0; i < GetVertexBufferCount(); ++i)
            if ((m_CurrentContentBuffers & (1u << i)) == 0)
                WriteVertexBuffer(i, false);
    }
    // The mask gets one bit per existing buffer: three buffers give (1 << 3) - 1 = 7, a single one
    // gives 1.
    m_CurrentContentBuffers = (1u << GetVertexBufferCount()) - 1u;
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
    void* mapped = GLES_CALL(gGLExtensions.mapBuffer, GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, 0);
    // A failed mapping returns before FreeCpuCopy, so the vertices are still there for a later
    // upload.
    if (mapped == nullptr)
        return false;
    // The pointer handed out starts at the stream's offset inside the buffer, and the caller steps
    // from vertex to vertex by the stride.
    const StreamInfo& info = m_CopyStreams[stream];
    out.buffer = static_cast<std::uint8_t*>(mapped) + info.offset;
    out.channelMask = info.channelMask;
    out.stride = info.stride;
    out.vertexCount = m_VertexCount;
    // The mapped GL buffer now holds the only copy; nothing may read the freed CPU copy.
    FreeCpuCopy();
    m_StreamMapped[stream] = true;
    return true;
}

void GLES2VBO::UnmapVertexStream(std::uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    m_StreamMapped[stream] = false;
    // Client-memory vertices were changed in place, and the next draw reads them from there.
    if (!m_VerticesInGLBuffers)
        return;
    if (GetGraphicsCaps().hasMapBuffer && gGLExtensions.unmapBuffer)
    {
        // Unmapping acts on the bound buffer, so m_CurrentBuffer must still be the one that
        // MapVertexStream mapped.
        GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]);
        GLES_CALL(gGLExtensions.unmapBuffer, GL_ARRAY_BUFFER);
    }
    else if (m_Data != nullptr)
    {
        // The CPU copy holds everything: the buffer rotated to takes all of it.
        WriteVertexBuffer(m_CurrentBuffer, false);
        m_CurrentContentBuffers = 1u << m_CurrentBuffer;
    }
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, 0);
}

bool GLES2VBO::IsVertexBufferLost() const
{
    // Vertices in client memory cannot be lost with the context. Otherwise this is true after
    // Recreate found no CPU copy to upload, for example because a mapping freed it; the vertices
    // then have to come in again through UpdateVertexData.
    return m_VerticesInGLBuffers && m_VertexBuffers[m_CurrentBuffer] == 0;
}

// No GL delete is issued, because the names died with their context and might mean other objects
// in a new one. m_IndexBufferSize is left alone so that Recreate still knows there are indices to
// upload.
void GLES2VBO::ForgetLostObjects()
{
    for (GLuint& name : m_VertexBuffers)
    {
        if (name != 0)
            UnregisterGpuAllocation(GetGLBufferMemoryID(name));
        name = 0;
    }
    if (m_IndexBuffer != 0)
        UnregisterGpuAllocation(GetGLBufferMemoryID(m_IndexBuffer));
    m_IndexBuffer = 0;
}

void GLES2VBO::Recreate()
{
    // Zero names send UploadVertices down its path for fresh buffers, which generates new ones and
    // starts the rotation at buffer 0.
    m_VertexBuffers[0] = m_VertexBuffers[1] = m_VertexBuffers[2] = 0;
    m_VertexBufferSizes[0] = m_VertexBufferSizes[1] = m_VertexBufferSizes[2] = 0;
    m_CurrentContentBuffers = 0;
    // Without a CPU copy the vertex buffers stay at 0, which IsVertexBufferLost reports.
    if (m_UsedSize > 0 && m_Data != nullptr)
        UploadVertices(true);
    // The old name must be gone first, or UploadIndices would bind it instead of generating a new
    // one.
    m_IndexBuffer = 0;
    if (m_IndexBufferSize > 0)
        UploadIndices();
    for (VertexArrayObjectCache& cache : m_VAOCaches)
        cache.clear(); // the objects died with the context
}

void GLES2VBO::Cleanup()
{
    ClearVertexArrayObjectCaches();
    // The count is taken before the loop, because clearing m_VertexBuffers[1] makes
    // GetVertexBufferCount return 1, and the third buffer would then never be deleted.
    const int count = GetVertexBufferCount();
    for (int i = 0; i < count; ++i)
    {
        if (m_VertexBuffers[i] == 0)
            continue;
        UnregisterGpuAllocation(GetGLBufferMemoryID(m_VertexBuffers[i]));
        GLES_CALL(glDeleteBuffers, 1, &m_VertexBuffers[i]);
        m_VertexBuffers[i] = 0;
        m_VertexBufferSizes[i] = 0;
    }
    m_CurrentContentBuffers = 0;
    if (m_IndexBuffer != 0)
    {
        UnregisterGpuAllocation(GetGLBufferMemoryID(m_IndexBuffer));
        GLES_CALL(glDeleteBuffers, 1, &m_IndexBuffer);
        m_IndexBuffer = 0;
    }
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, 0);
    GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, 0);
}
