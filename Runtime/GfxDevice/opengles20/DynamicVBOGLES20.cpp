/*
 * Hands out write areas for per-draw geometry and moves what was written to where GL reads it. A
 * chunk goes through GetChunk, ReleaseChunk and DrawChunk in that order; a zero m_ChannelMask
 * marks a chunk with nothing to draw. Scratch requests have their own acquire and commit pair but
 * use the same CPU areas and rings, so a chunk must be drawn before scratch is taken from the same
 * storage. In a ring, Acquire gives staging memory and Commit copies it into the next GL buffer; a
 * mapped stream has a single buffer and gives its mapping instead where it can.
 */
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <cstring>

namespace
{
// Must stay a quarter of kMaxQuadVertices: 16380 * 4 = 65520 vertices, so the highest index,
// 65519, fits in 16 bits.
const std::uint32_t kQuadCount = 16380;
const std::uint32_t kCpuVertexAreaBytes = 8096;
const std::uint32_t kCpuIndexAreaBytes = 4096;
// Largest chunk area handed out; a request above it is a caller's error, not a size to allocate.
const std::uint64_t kGLES20MaxChunkBytes = 0x40000000u;

// Rounds up to a multiple of step: 1025 with step 1024 gives 2048, and 0 stays 0. GetChunk bounds
// its sizes before calling, so the addition cannot wrap there.
std::uint32_t RoundUp(std::uint32_t value, std::uint32_t step)
{
    return (value + step - 1) / step * step;
}

// Chunk-layout component count and GL type per channel.
const std::int32_t kGLES20DynamicComponents[kVertexChannelCount] = { 3, 3, 4, 2, 2, 4 };
const GLenum kGLES20DynamicTypes[kVertexChannelCount] = { GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT };
} // namespace

// ------------------------------------------------------------------------------------------------
// DynamicChunkStream

DynamicChunkStream::DynamicChunkStream(GLenum target, std::uint32_t byteSize, int bufferCount, bool mapped)
    : m_Target(target)
    , m_Mapped(mapped)
    , m_Next(0)
    , m_Current(-1)
    , m_Staging(nullptr)
    , m_StagingCapacity(0)
    , m_Requested(0)
    , m_InitialSize(RoundUp(byteSize, 8))
{
    // Staging is left out only when Acquire can map the buffer; a mapped stream on a device
    // without mapping still needs it as the source of the upload in Commit.
    if (!(m_Mapped && GetGraphicsCaps().hasMapBuffer))
    {
        m_StagingCapacity = m_InitialSize;
        m_Staging = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED(kMemVertexData, m_StagingCapacity, 32));
        std::memset(m_Staging, 0, m_StagingCapacity);
    }
    m_Buffers.assign(std::size_t(bufferCount), 0);
    m_Sizes.assign(std::size_t(bufferCount), m_InitialSize);
    CreateBuffers();
}

DynamicChunkStream::~DynamicChunkStream()
{
    for (GLuint& name : m_Buffers)
    {
        if (name == 0)
            continue;
        UnregisterGpuAllocation(GetGLBufferMemoryID(name));
        GLES_CALL(glDeleteBuffers, 1, &name);
    }
    if (m_Staging)
        ORVEL_FREE(kMemVertexData, m_Staging);
}

// Resetting m_Sizes matters in Recreate, where a slot may have grown. Staging is never smaller
// than m_InitialSize, so the upload stays inside it. A mapped stream gets its storage later, in
// Acquire or Commit.
void DynamicChunkStream::CreateBuffers()
{
    GLES_CALL(glGenBuffers, GLsizei(m_Buffers.size()), m_Buffers.data());
    if (!m_Mapped)
    {
        for (std::size_t i = 0; i < m_Buffers.size(); ++i)
        {
            m_Sizes[i] = m_InitialSize;
            GLES_CALL(glBindBuffer, m_Target, m_Buffers[i]);
            GLES_CALL(glBufferData, m_Target, m_Sizes[i], m_Staging, GL_STREAM_DRAW);
            RegisterGpuAllocation(GetGLBufferMemoryID(m_Buffers[i]), int(m_Sizes[i]), nullptr, __FILE__, __LINE__);
        }
    }
    GLES_CALL(glBindBuffer, m_Target, 0);
}

void DynamicChunkStream::ForgetBuffers()
{
    for (GLuint& name : m_Buffers)
    {
        if (name != 0)
            UnregisterGpuAllocation(GetGLBufferMemoryID(name));
        name = 0;
    }
}

// The ring starts over and GetCurrentBuffer returns 0 until the next Commit, since no new buffer
// holds committed data yet. The staging memory is kept.
void DynamicChunkStream::Recreate()
{
    ForgetBuffers();
    m_Next = 0;
    m_Current = -1;
    CreateBuffers();
}

// Returns room for the caller to fill before Commit. Growing the staging memory drops its contents
// and invalidates pointers from earlier calls. The result is null when mapping fails, which
// GetChunk turns into a refusal.
void* DynamicChunkStream::Acquire(std::uint32_t bytes)
{
    m_Requested = bytes;
    if (m_Staging != nullptr && m_StagingCapacity < bytes)
    {
        ORVEL_FREE(kMemVertexData, m_Staging);
        m_StagingCapacity = RoundUp(bytes, 8);
        m_Staging = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED(kMemVertexData, m_StagingCapacity, 32));
    }
    if (m_Mapped)
    {
        GLES_CALL(glBindBuffer, m_Target, m_Buffers[0]);
        if (GetGraphicsCaps().hasMapBuffer && gGLExtensions.mapBuffer)
        {
            // Null data gives the buffer fresh storage, so mapping need not wait for draws that
            // still read the previous contents.
            GLES_CALL(glBufferData, m_Target, bytes, nullptr, GL_STREAM_DRAW);
            return GLES_CALL(gGLExtensions.mapBuffer, m_Target, GL_WRITE_ONLY_OES);
        }
        GLES_CALL(glBufferData, m_Target, 0, nullptr, GL_STREAM_DRAW);
    }
    return m_Staging;
}

// Ends what Acquire began and makes the written buffer the current one. In a ring of 32, slot 31
// is followed by slot 0, so a buffer is rewritten only after the other 31 were used.
void DynamicChunkStream::Commit(std::uint32_t bytes)
{
    if (bytes == 0)
        bytes = m_Requested;
    if (bytes > m_Requested)
        bytes = m_Requested; // never past what was staged
    if (m_Mapped)
    {
        GLES_CALL(glBindBuffer, m_Target, m_Buffers[0]);
        if (GetGraphicsCaps().hasMapBuffer && gGLExtensions.unmapBuffer)
            GLES_CALL(gGLExtensions.unmapBuffer, m_Target);
        else
            GLES_CALL(glBufferData, m_Target, bytes, m_Staging, GL_STREAM_DRAW);
        GLES_CALL(glBindBuffer, m_Target, 0);
        m_Next = 0;
        m_Current = 0;
    }
    else
    {
        m_Current = m_Next;
        m_Next = (m_Next + 1) % int(m_Buffers.size());
        const std::size_t current = std::size_t(m_Current);
        GLES_CALL(glBindBuffer, m_Target, m_Buffers[current]);
        // A slot grows to the exact size needed and does not shrink here: an 8096-byte slot given
        // 9000 bytes is remade with 9000, and a later 5000 only overwrites its front.
        if (m_Sizes[current] < bytes)
        {
            GLES_CALL(glBufferData, m_Target, bytes, m_Staging, GL_STREAM_DRAW);
            m_Sizes[current] = bytes;
            UnregisterGpuAllocation(GetGLBufferMemoryID(m_Buffers[current]));
            RegisterGpuAllocation(GetGLBufferMemoryID(m_Buffers[current]), int(bytes), nullptr, __FILE__, __LINE__);
        }
        else if (bytes > 0)
        {
            GLES_CALL(glBufferSubData, m_Target, 0, bytes, m_Staging);
        }
        GLES_CALL(glBindBuffer, m_Target, 0);
    }
    m_Requested = 0;
}

// ------------------------------------------------------------------------------------------------
// DynamicGLES2VBO

DynamicGLES2VBO::DynamicGLES2VBO(GfxDeviceGLES20& device)
    : m_Device(device)
    , m_RenderMode(kDrawIndexedTriangles)
    , m_ChunkVertexStream(nullptr)
    , m_ChunkIndexStream(nullptr)
    , m_ScratchStream(nullptr)
    , m_QuadIndices(nullptr)
    , m_QuadIndexBuffer(0)
    , m_CpuVertices(nullptr)
    , m_CpuVertexCapacity(0)
    , m_CpuIndices(nullptr)
    , m_CpuIndexCapacity(0)
    , m_GrantedVertices(0)
    , m_GrantedIndices(0)
{
    std::memset(m_ChannelAddresses, 0, sizeof(m_ChannelAddresses));
    for (DynamicChunkStream*& stream : m_Streams)
        stream = nullptr;
    // Later calls tell the three set-ups apart by null pointers. A non-null m_CpuVertices selects
    // client memory, which starts without rings; a mapped device fills only the small slots; the
    // others get all four rings.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.useStreamingVertexBuffers)
    {
        GrowCpuArea(m_CpuVertices, m_CpuVertexCapacity, kCpuVertexAreaBytes);
        GrowCpuArea(m_CpuIndices, m_CpuIndexCapacity, kCpuIndexAreaBytes);
    }
    else if (caps.useSingleMappedStream)
    {
        m_Streams[kSmallVertices] = ORVEL_NEW(DynamicChunkStream, kMemGfxDevice)(GL_ARRAY_BUFFER, 32768, 1, true);
        m_Streams[kSmallIndices] = ORVEL_NEW(DynamicChunkStream, kMemGfxDevice)(GL_ELEMENT_ARRAY_BUFFER, 8096, 1, true);
    }
    else
    {
        m_Streams[kSmallVertices] = ORVEL_NEW(DynamicChunkStream, kMemGfxDevice)(GL_ARRAY_BUFFER, 8096, 32, false);
        m_Streams[kSmallIndices] = ORVEL_NEW(DynamicChunkStream, kMemGfxDevice)(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
        m_Streams[kLargeVertices] = ORVEL_NEW(DynamicChunkStream, kMemGfxDevice)(GL_ARRAY_BUFFER, 32768, 32, false);
        m_Streams[kLargeIndices] = ORVEL_NEW(DynamicChunkStream, kMemGfxDevice)(GL_ELEMENT_ARRAY_BUFFER, 16384, 32, false);
    }
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    if (m_CpuVertices)
        ORVEL_FREE(kMemVertexData, m_CpuVertices);
    if (m_CpuIndices)
        ORVEL_FREE(kMemVertexData, m_CpuIndices);
    for (DynamicChunkStream*& stream : m_Streams)
        ORVEL_DELETE(stream, kMemGfxDevice);
    if (m_QuadIndexBuffer != 0)
    {
        UnregisterGpuAllocation(GetGLBufferMemoryID(m_QuadIndexBuffer));
        GLES_CALL(glDeleteBuffers, 1, &m_QuadIndexBuffer);
    }
    if (m_QuadIndices)
        ORVEL_FREE(kMemVertexData, m_QuadIndices);
}

// Contents are not kept when the area grows, and pointers given out earlier become invalid. The
// capacity never shrinks.
void DynamicGLES2VBO::GrowCpuArea(std::uint8_t*& area, std::uint32_t& capacity, std::uint32_t bytes)
{
    if (area != nullptr && capacity >= bytes)
        return;
    if (area)
        ORVEL_FREE(kMemVertexData, area);
    area = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED(kMemVertexData, bytes, 32));
    capacity = bytes;
}

// The small ring serves a request of at most twice its next buffer's size, provided that doubled
// size is below half the large ring's next buffer. With fresh vertex rings, 2 * 8096 = 16192 is
// below 32768 / 2 = 16384, so 15360 bytes go small and 16384 go large. Only the next slot of each
// ring counts, so the answer can change after a Commit.
DynamicChunkStream* DynamicGLES2VBO::Choose(GLenum target, std::uint32_t bytes) const
{
    DynamicChunkStream* small = m_Streams[target == GL_ARRAY_BUFFER ? kSmallVertices : kSmallIndices];
    DynamicChunkStream* large = m_Streams[target == GL_ARRAY_BUFFER ? kLargeVertices : kLargeIndices];
    if (large == nullptr)
        return small;
    const std::uint64_t s = 2ull * small->GetNextBufferSize();
    if (s < bytes || s >= large->GetNextBufferSize() / 2)
        return large;
    return small;
}

const DynamicChunkStream* DynamicGLES2VBO::ChooseStream(GLenum target, std::uint32_t bytes) const
{
    return Choose(target, bytes);
}

// Returns memory to fill before CommitDynamicScratch, which must get the same forceGL value to
// reach the same storage. Without forceGL, a client-memory device answers from the CPU areas that
// chunks use too.
void* DynamicGLES2VBO::AcquireDynamicScratch(GLenum target, std::uint32_t bytes, bool forceGL)
{
    if (GetGraphicsCaps().useStreamingVertexBuffers && !forceGL)
    {
        if (target == GL_ARRAY_BUFFER)
        {
            GrowCpuArea(m_CpuVertices, m_CpuVertexCapacity, bytes);
            return m_CpuVertices;
        }
        GrowCpuArea(m_CpuIndices, m_CpuIndexCapacity, bytes);
        return m_CpuIndices;
    }
    if (m_Streams[kSmallVertices] == nullptr)
    {
        // Client-memory devices make their rings only when GL storage is demanded.
        m_Streams[kSmallVertices] = ORVEL_NEW(DynamicChunkStream, kMemGfxDevice)(GL_ARRAY_BUFFER, 8096, 32, false);
        m_Streams[kSmallIndices] = ORVEL_NEW(DynamicChunkStream, kMemGfxDevice)(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
    }
    // The commit must end the stream that staged the data; choosing again there with a smaller
    // byte count could name another one.
    m_ScratchStream = Choose(target, bytes);
    return m_ScratchStream->Acquire(bytes);
}

GLuint DynamicGLES2VBO::CommitDynamicScratch(std::uint32_t bytes, bool forceGL)
{
    if ((GetGraphicsCaps().useStreamingVertexBuffers && !forceGL) || m_ScratchStream == nullptr)
        return 0;
    m_ScratchStream->Commit(bytes);
    const GLuint name = m_ScratchStream->GetCurrentBuffer();
    m_ScratchStream = nullptr;
    return name;
}

// Starts a chunk; 0 vertices is taken as 8. The previous chunk's state is replaced first, so one
// not yet drawn is lost even when this call is refused. Index memory is given only for the two
// indexed modes with maxIndices above 0; otherwise *outIndices stays null.
bool DynamicGLES2VBO::GetChunk(std::uint32_t channelMask, std::uint32_t maxVertices, std::uint32_t maxIndices,
    DynamicRenderMode renderMode, void** outVertices, void** outIndices)
{
    if (outVertices)
        *outVertices = nullptr;
    if (outIndices)
        *outIndices = nullptr;
    m_ChunkInProgress = true;
    m_RenderMode = renderMode;
    m_ChannelMask = channelMask;
    m_Stride = GetDynamicVertexStride(channelMask);
    m_ChunkVertexStream = nullptr;
    m_ChunkIndexStream = nullptr;
    m_GrantedVertices = 0;
    m_GrantedIndices = 0;

    const std::uint32_t vertexCount = maxVertices == 0 ? 8 : maxVertices;
    const bool indexed = renderMode == kDrawIndexedTriangles || renderMode == kDrawIndexedTriangleStrip;
    // Multiplied in 64 bits: 0x10000000 vertices of 32 bytes are 0x200000000 bytes, which would be
    // 0 in 32 bits and pass the limit.
    const std::uint64_t vertexBytes64 = std::uint64_t(m_Stride) * vertexCount;
    const std::uint64_t indexBytes64 = indexed ? 2ull * maxIndices : 0;
    const char* refusal = nullptr;
    if (vertexBytes64 > kGLES20MaxChunkBytes || indexBytes64 > kGLES20MaxChunkBytes)
        refusal = "Dynamic vertex chunk too large (%u vertices of %u bytes, %u indices); nothing is drawn";
    else if (renderMode == kDrawQuads && maxVertices > kMaxQuadVertices)
        refusal = "Dynamic quad chunk of %u vertices (stride %u, %u indices) exceeds the quad index buffer; nothing is drawn";
    if (refusal != nullptr)
    {
        char message[192];
        // Either text serves as the format, so both must take vertices, stride and indices,
        // unsigned, in this order.
        std::snprintf(message, sizeof(message), refusal, maxVertices, m_Stride, maxIndices);
        ErrorString(message);
        // With the chunk closed and the mask 0, a following ReleaseChunk or DrawChunk does
        // nothing.
        m_ChunkInProgress = false;
        m_ChannelMask = 0;
        return false;
    }

    // Steps of 1024 let chunks of slightly different size ask for the same room: 100 vertices of
    // 24 bytes are 2400 bytes and become 3072.
    const std::uint32_t vertexBytes = RoundUp(std::uint32_t(vertexBytes64), 1024);
    void* vertices = nullptr;
    if (m_CpuVertices != nullptr)
    {
        GrowCpuArea(m_CpuVertices, m_CpuVertexCapacity, vertexBytes);
        vertices = m_CpuVertices;
    }
    else
    {
        m_ChunkVertexStream = Choose(GL_ARRAY_BUFFER, vertexBytes);
        vertices = m_ChunkVertexStream->Acquire(vertexBytes);
    }
    if (vertices == nullptr)
    {
        m_ChunkInProgress = false;
        m_ChannelMask = 0;
        return false;
    }

    void* indices = nullptr;
    if (indexed && maxIndices > 0)
    {
        const std::uint32_t indexBytes = RoundUp(std::uint32_t(indexBytes64), 1024);
        if (m_CpuIndices != nullptr)
        {
            GrowCpuArea(m_CpuIndices, m_CpuIndexCapacity, indexBytes);
            indices = m_CpuIndices;
        }
        else
        {
            m_ChunkIndexStream = Choose(GL_ELEMENT_ARRAY_BUFFER, indexBytes);
            indices = m_ChunkIndexStream->Acquire(indexBytes);
        }
        if (indices == nullptr)
        {
            m_ChunkInProgress = false;
            m_ChannelMask = 0;
            return false;
        }
    }
    // ReleaseChunk checks against these counts, not against the extra room from rounding. They are
    // set only on success, so a refusal leaves both at 0.
    m_GrantedVertices = vertexCount;
    m_GrantedIndices = indexed ? maxIndices : 0;
    if (outVertices)
        *outVertices = vertices;
    if (outIndices)
        *outIndices = indices;
    return true;
}

// Closes the chunk with the counts really written and works out where each channel starts. A count
// above the grant turns the chunk into an empty one. The mask survives for DrawChunk only if there
// are vertices and, in the indexed modes, indices too.
void DynamicGLES2VBO::ReleaseChunk(std::uint32_t actualVertices, std::uint32_t actualIndices)
{
    if (!m_ChunkInProgress)
    {
        m_ChannelMask = 0;
        return;
    }
    m_ChunkInProgress = false;
    bool refused = false;
    if (actualVertices > m_GrantedVertices || actualIndices > m_GrantedIndices)
    {
        char message[160];
        std::snprintf(message, sizeof(message),
            "Dynamic vertex chunk released with %u vertices and %u indices, more than the %u and %u it was given; nothing is drawn",
            actualVertices, actualIndices, m_GrantedVertices, m_GrantedIndices);
        ErrorString(message);
        refused = true;
        actualVertices = 0;
        actualIndices = 0;
    }
    m_LastVertexCount = actualVertices;
    m_LastIndexCount = actualIndices;

    // A refused chunk still ends its staging, with the bytes that were granted.
    if (m_ChunkVertexStream)
        m_ChunkVertexStream->Commit(refused ? 0 : actualVertices * m_Stride);
    if (m_ChunkIndexStream)
        m_ChunkIndexStream->Commit(refused ? 0 : actualIndices * 2u);

    const bool unindexed = m_RenderMode == kDrawTriangleStrip || m_RenderMode == kDrawQuads;
    if (!refused && actualVertices > 0 && (unindexed || actualIndices > 0))
    {
        // Channels are interleaved in bit order, each starting where the present one before it
        // ends. These are real pointers in client memory and offsets from 0 in a GL buffer: if
        // channel 0 takes 12 bytes and channel 2 is the next present, they start at 0 and 12.
        std::uintptr_t address = m_CpuVertices ? reinterpret_cast<std::uintptr_t>(m_CpuVertices) : 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if (m_ChannelMask & (1u << c))
            {
                m_ChannelAddresses[c] = address;
                address += GetVertexChannelByteSize(c);
            }
            else
            {
                m_ChannelAddresses[c] = 0;
            }
        }
    }
    else
    {
        m_ChannelMask = 0;
    }
}

// Builds the shared indices on first use: 6 indices of 2 bytes for each quad, 196560 bytes in all.
// The CPU copy is kept, so after Recreate zeroes the name only the GL buffer is made again.
GLuint DynamicGLES2VBO::GetQuadIndexBuffer()
{
    if (m_QuadIndices == nullptr)
    {
        m_QuadIndices = static_cast<std::uint16_t*>(ORVEL_MALLOC(kMemVertexData, kQuadCount * 12));
        FillQuadIndices(m_QuadIndices, kQuadCount);
    }
    if (m_QuadIndexBuffer == 0)
    {
        GLES_CALL(glGenBuffers, 1, &m_QuadIndexBuffer);
        GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
        GLES_CALL(glBufferData, GL_ELEMENT_ARRAY_BUFFER, kQuadCount * 12, m_QuadIndices, GL_STATIC_DRAW);
        RegisterGpuAllocation(GetGLBufferMemoryID(m_QuadIndexBuffer), int(kQuadCount * 12), nullptr, __FILE__, __LINE__);
    }
    return m_QuadIndexBuffer;
}

void DynamicGLES2VBO::DrawChunk(const VertexChannelBindings& bindings)
{
    if (m_ChannelMask == 0)
        return;
    const bool clientMemory = m_CpuVertices != nullptr;
    // The ring's current buffer is looked up now, not at release, so no other Commit may have gone
    // to that ring in between.
    const GLuint vertexBuffer = clientMemory ? 0 : m_ChunkVertexStream->GetCurrentBuffer();
    GLuint indexBuffer = 0;
    const void* indexSource = nullptr;
    if (m_RenderMode == kDrawQuads)
        indexBuffer = GetQuadIndexBuffer();
    else if (clientMemory)
        indexSource = m_CpuIndices;
    else if (m_ChunkIndexStream)
        indexBuffer = m_ChunkIndexStream->GetCurrentBuffer();

    // Chunks are drawn with the default vertex array object: their buffers change every draw.
    if (GetGraphicsCaps().hasVertexArrayObject && gGLExtensions.bindVertexArray)
        GLES_CALL(gGLExtensions.bindVertexArray, 0);
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, vertexBuffer);
    // The element-array binding belongs to the bound vertex array object, so it is set after
    // object 0 is bound; otherwise it would change a recorded object.
    GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    m_Device.SetHasVertexColor((m_ChannelMask & kVertexChannelMaskColor) != 0);
    m_Device.PrepareDrawCall(false);

    const void* addresses[kVertexChannelCount];
    std::int32_t strides[kVertexChannelCount];
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        addresses[c] = reinterpret_cast<const void*>(m_ChannelAddresses[c]);
        strides[c] = std::int32_t(m_Stride);
    }
    // The last argument holds the channels that the bindings read but the chunk lacks: source mask
    // 0b1101 with chunk mask 0b0101 gives 0b1000.
    SetupVertexAttributes(m_Device, bindings, addresses, strides, kGLES20DynamicComponents, kGLES20DynamicTypes,
        bindings.GetSourceMask() & ~m_ChannelMask);

    // Covers only the CPU time spent issuing the draw call.
    const std::uint64_t start = ReadHostClockTicks();
    std::int32_t triangles = 0;
    const GLsizei vertices = GLsizei(m_LastVertexCount);
    const GLsizei indices = GLsizei(m_LastIndexCount);
    switch (m_RenderMode)
    {
        case kDrawIndexedTriangles:
            GLES_CALL(glDrawElements, GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, indexSource);
            triangles = indices / 3;
            break;
        case kDrawTriangleStrip:
            GLES_CALL(glDrawArrays, GL_TRIANGLE_STRIP, 0, vertices);
            triangles = vertices > 2 ? vertices - 2 : 0;
            break;
        case kDrawQuads:
            // Whole quads only: a partial quad would index vertices that were never written.
            GLES_CALL(glDrawElements, GL_TRIANGLES, (vertices / 4) * 6, GL_UNSIGNED_SHORT, nullptr);
            // For example, 10 vertices make 2 whole quads: 12 indices and 4 triangles.
            triangles = (vertices / 4) * 2;
            break;
        case kDrawIndexedTriangleStrip:
            GLES_CALL(glDrawElements, GL_TRIANGLE_STRIP, indices, GL_UNSIGNED_SHORT, indexSource);
            triangles = indices > 2 ? indices - 2 : 0;
            break;
    }
    const std::uint64_t end = ReadHostClockTicks();
    GfxDeviceStats::Counters& stats = m_Device.GetFrameStats().counters;
    stats.drawCalls += 1;
    stats.triangles += triangles;
    stats.primitives += triangles;
    stats.vertices += vertices;
    stats.drawTime += end - start;
}

// Serves a context that is already gone: no GL call is made, and the zero names keep the
// destructor from deleting them later. The streams have no buffers until Recreate.
void DynamicGLES2VBO::ForgetLostObjects()
{
    if (m_QuadIndexBuffer != 0)
        UnregisterGpuAllocation(GetGLBufferMemoryID(m_QuadIndexBuffer));
    m_QuadIndexBuffer = 0;
    for (DynamicChunkStream* stream : m_Streams)
        if (stream)
            stream->ForgetBuffers();
}

// Works with or without ForgetLostObjects before it, hence the zero test again. The rings get new
// buffers at once, the quad index buffer at the next quad draw.
void DynamicGLES2VBO::Recreate()
{
    if (m_QuadIndexBuffer != 0)
        UnregisterGpuAllocation(GetGLBufferMemoryID(m_QuadIndexBuffer));
    m_QuadIndexBuffer = 0;
    for (DynamicChunkStream* stream : m_Streams)
    {
        if (stream)
            stream->Recreate();
    }
}
