// The mesh's editing operations: the vertex-channel setters and getters, the sub-mesh indices
// and their topologies, clearing, bounds and normals. Scripts reach them through the checks of
// MeshScriptInterface.h; engine code (text meshes, combining, baking) calls them directly.

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Meshes/MeshUpperServices.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Runtime/Meshes/TriangleStripifier.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace
{
    // 16-bit indices address 65536 vertices.
    const std::uint32_t kMaxVertexCount = 65536;
    // Sub-mesh records are 44 bytes each; far more than any renderer draws, far less than a
    // script's 2^31 - 1 would ask for.
    const std::uint32_t kMaxSubMeshCount = 65536;

    std::uint8_t ColorComponentFromFloat(float value)
    {
        // NaN fails both comparisons and lands on 0.
        const float clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
        // Rounds to the nearest step of 1/255: 0.5 becomes 127.5 + 0.5 = 128, and 1.0 becomes
        // 255.5, cut to 255. The clamp must come first, since converting a float outside the range
        // of std::uint8_t is undefined.
        return std::uint8_t(clamped * 255.0f + 0.5f);
    }
}

ColorRGBA ColorRGBAFromColorRGBAf(const ColorRGBAf& color)
{
    return ColorRGBA(ColorComponentFromFloat(color.r), ColorComponentFromFloat(color.g), ColorComponentFromFloat(color.b),
        ColorComponentFromFloat(color.a));
}

// ---- Vertex channels --------------------------------------------------------------------------

void Mesh::SetVertices(const Vector3f* vertices, std::uint32_t count)
{
    // A mesh with stream compression may hold halves or signed bytes, which the plain floats
    // written here would not fit, so the call is ignored without a message.
    if (m_StreamCompression != 0)
        return;
    // The largest accepted count is 65535. This check and the ones below run before anything
    // changes, so a refused array leaves the mesh as it was.
    if (count >= kMaxVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", this);
        return;
    }
    const std::uint32_t oldCount = m_VertexData.GetVertexCount();
    // Only a shrinking mesh can leave indices without their vertex. The largest stored index
    // decides: if it is 7, a count of 8 passes and 7 is refused. Any stored index therefore rules
    // out shrinking to zero.
    if (count < oldCount)
    {
        const std::uint16_t* indices = reinterpret_cast<const std::uint16_t*>(m_IndexBuffer.data());
        const std::size_t indexCount = m_IndexBuffer.size() / 2;
        if (indexCount > 0 && *std::max_element(indices, indices + indexCount) >= count)
        {
            ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
                "triangles array.", this);
            return;
        }
    }
    if (count > 0 && vertices == nullptr)
        return;

    WaitOnRenderThreadUse();
    if (count != oldCount)
    {
        // Positions are left out because the loop below overwrites every one of them.
        const std::uint32_t others = m_VertexData.GetChannelMask() & ~kVertexChannelMaskVertex;
        ResizeVertices(count, m_VertexData.GetChannelMask() | kVertexChannelMaskVertex);
        // New vertices of the other channels get their defaults; this covers a mesh cleared with
        // its channel set kept as well, whose new vertices would otherwise hold whatever the
        // block held.
        if (count > oldCount && others != 0)
            InitChannelsToDefault(oldCount, count - oldCount, others);
    }
    else if (!m_VertexData.HasChannel(kVertexChannelVertex))
        ResizeVertices(count, m_VertexData.GetChannelMask() | kVertexChannelMaskVertex);

    StrideIterator<Vector3f> out = m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelVertex);
    for (std::uint32_t i = 0; i < count && !out.IsNull(); ++i, ++out)
        *out = vertices[i];
    SetChannelsDirty(kVertexChannelMaskVertex, false);

    if (count != oldCount)
    {
        // Bounds follow only a changed count. When the same number of vertices gets new positions,
        // the bounds stay as they are until the caller runs RecalculateBounds.
        RecalculateLocalBounds();
        NotifyObjectUsers(kDidModifyBounds);
    }
}

// Shared by the setters of the channels other than positions. A null or empty array removes the
// channel, a count equal to the vertex count adds or overwrites it, and a different count is
// refused. True means that elements were stored; a removal answers false as well.
bool Mesh::SetChannelArray(int channel, const char* elementName, const void* elements, std::uint32_t elementBytes,
    std::uint32_t count)
{
    if (m_StreamCompression != 0)
        return false;
    WaitOnRenderThreadUse();
    const std::uint32_t bit = 1u << channel;
    const std::uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (elements == nullptr || count == 0)
    {
        ResizeVertices(vertexCount, m_VertexData.GetChannelMask() & ~bit);
        SetChannelsDirty(bit, false);
        return false;
    }
    if (count != vertexCount)
    {
        ErrorStringObject(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
            "array.", elementName), this);
        return false;
    }
    ResizeVertices(vertexCount, m_VertexData.GetChannelMask() | bit);
    const ChannelInfo& info = m_VertexData.GetChannel(channel);
    if (std::uint32_t(info.dimension) * std::uint32_t(GetChannelFormatSize(info.format)) != elementBytes)
        return false; // not a layout of this device's formats; the setters' callers cannot reach it
    // Fetched after the resize, which can change the layout. The output steps by the channel's
    // stride while the input is packed: normals interleaved with float positions are 12 bytes each
    // but lie 24 bytes apart.
    std::uint8_t* out = m_VertexData.GetChannelPointer(channel);
    const int stride = m_VertexData.GetChannelStride(channel);
    const std::uint8_t* in = static_cast<const std::uint8_t*>(elements);
    for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(out + std::size_t(i) * std::size_t(stride), in + std::size_t(i) * elementBytes, elementBytes);
    SetChannelsDirty(bit, false);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, std::uint32_t count)
{
    SetChannelArray(kVertexChannelNormal, "normals", normals, sizeof(Vector3f), count);
}

void Mesh::SetTangents(const Vector4f* tangents, std::uint32_t count)
{
    SetChannelArray(kVertexChannelTangent, "tangents", tangents, sizeof(Vector4f), count);
}

void Mesh::SetUV(int channel, const Vector2f* uv, std::uint32_t count)
{
    // Channels other than 0 and 1 are ignored without a message.
    if (channel == 0)
        SetChannelArray(kVertexChannelTexCoord0, "uv", uv, sizeof(Vector2f), count);
    else if (channel == 1)
        SetChannelArray(kVertexChannelTexCoord1, "uv2", uv, sizeof(Vector2f), count);
}

void Mesh::SetColors32(const ColorRGBA* colors, std::uint32_t count)
{
    SetChannelArray(kVertexChannelColor, "colors", colors, sizeof(ColorRGBA), count);
}

void Mesh::SetColors(const ColorRGBAf* colors, std::uint32_t count)
{
    // Removal is settled before the conversion, which would otherwise read through a null pointer
    // when count is not 0.
    if (colors == nullptr || count == 0)
    {
        SetChannelArray(kVertexChannelColor, "colors", nullptr, sizeof(ColorRGBA), 0);
        return;
    }
    // The channel holds bytes, so the components are clamped and rounded into a temporary first. A
    // count that differs from the vertex count is refused only afterwards, by SetChannelArray.
    std::vector<ColorRGBA> converted(count);
    for (std::uint32_t i = 0; i < count; ++i)
        converted[i] = ColorRGBAFromColorRGBAf(colors[i]);
    SetChannelArray(kVertexChannelColor, "colors", converted.data(), sizeof(ColorRGBA), count);
}

void Mesh::CopyChannelAsFloats(int channel, float* out, int dimension) const
{
    // Half and signed-byte channels (stream compression on a device with half-float vertices)
    // convert to the float elements scripts exchange.
    ChannelInfo channels[kVertexChannelCount] = {};
    StreamInfo streams[kMaxVertexStreams] = {};
    // The destination layout holds this one channel, tightly packed: for dimension 3 the stride is
    // 12 bytes. The caller must provide room in out for vertex count times dimension floats.
    channels[channel] = { 0, 0, kChannelFormatFloat, std::uint8_t(dimension) };
    streams[0].channelMask = 1u << channel;
    streams[0].stride = std::uint8_t(dimension * 4);
    VertexData::CopyChannels(m_VertexData.GetVertexCount(), 1u << channel, m_VertexData.GetChannels(), m_VertexData.GetStreams(),
        m_VertexData.GetDataPointer(), channels, streams, reinterpret_cast<std::uint8_t*>(out));
}

template<class T>
void Mesh::GetChannel(int channel, std::vector<T>& out) const
{
    out.clear();
    const ChannelInfo& info = m_VertexData.GetChannel(channel);
    // The width comes from the element type: Vector3f gives 12 / 4 = 3. T must therefore consist
    // of floats and nothing else.
    constexpr int dimension = int(sizeof(T) / sizeof(float));
    // A stored channel of another width (half-float normals are stored as four components) is
    // converted component by component; missing components read as zero.
    if (info.dimension == 0 || m_VertexData.GetChannelPointer(channel) == nullptr)
        return;
    out.resize(m_VertexData.GetVertexCount());
    if (!out.empty())
        CopyChannelAsFloats(channel, reinterpret_cast<float*>(out.data()), dimension);
}

// The template's body is visible only in this file, so other files can link against just these
// three element types. A further type needs its own line here.
template void Mesh::GetChannel<Vector2f>(int, std::vector<Vector2f>&) const;
template void Mesh::GetChannel<Vector3f>(int, std::vector<Vector3f>&) const;
template void Mesh::GetChannel<Vector4f>(int, std::vector<Vector4f>&) const;

void Mesh::GetColors32(std::vector<ColorRGBA>& out) const
{
    out.clear();
    StrideIterator<ColorRGBA> in = m_VertexData.MakeStrideIterator<ColorRGBA>(kVertexChannelColor);
    // The loop below reads raw ColorRGBA elements, so a channel stored in another format is
    // answered as an empty array.
    if (in.IsNull() || m_VertexData.GetChannel(kVertexChannelColor).format != kChannelFormatColor)
        return;
    out.resize(m_VertexData.GetVertexCount());
    for (ColorRGBA& color : out)
    {
        color = *in;
        ++in;
    }
}

void Mesh::GetColors(std::vector<ColorRGBAf>& out) const
{
    std::vector<ColorRGBA> bytes;
    GetColors32(bytes);
    out.resize(bytes.size());
    // Dividing by 255 maps the bytes 0 and 255 to exactly 0.0 and 1.0. A component set as 0.5 was
    // stored as 128 and comes back as about 0.502.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = ColorRGBAf(bytes[i].r / 255.0f, bytes[i].g / 255.0f, bytes[i].b / 255.0f, bytes[i].a / 255.0f);
}

// ---- Clearing and sub-meshes ------------------------------------------------------------------

void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnRenderThreadUse();
    // Remembered before the storage goes, because the call at the end has to name the channels
    // that existed.
    const std::uint32_t oldChannels = m_VertexData.GetChannelMask();
    m_SubMeshes.clear();
    // One fresh sub-mesh stays, so that index 0 is still accepted by SetSubMeshIndices after
    // clearing.
    m_SubMeshes.push_back(SubMesh());
    m_Shapes.clear();
    m_ShapeVertices.clear();
    m_IndexBuffer.clear();
    m_IndicesOnDevice = false;
    m_Skin.clear();
    ClearSkinCache();
    if (m_VertexData.GetVertexCount() > 0)
    {
        if (keepVertexLayout)
            ResizeVertices(0, oldChannels);
        else
        {
            // The swap hands the old storage to this local, which takes it along at the closing
            // brace.
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    SetChannelsDirty(oldChannels, true);
}

// Grows or shrinks the list at its end and returns false only for a count over the limit, with
// nothing changed. Sub-meshes occupy consecutive ranges of the index buffer in list order, and the
// cut below relies on that.
bool Mesh::SetSubMeshCount(std::uint32_t count)
{
    if (count > kMaxSubMeshCount)
    {
        ErrorStringObject(FormatString("subMeshCount can't be set to %u: a mesh may not have more than %u sub-meshes", count,
            kMaxSubMeshCount), this);
        return false;
    }
    WaitOnRenderThreadUse();
    const std::uint32_t present = std::uint32_t(m_SubMeshes.size());
    if (count == present)
        return true;
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < present)
    {
        // The first dropped sub-mesh starts where the kept indices end: with ranges starting at
        // bytes 0, 12 and 30, a count of 2 cuts the buffer to 30 bytes. Its record must be read
        // before the list is cut, and the min keeps a start past the end from enlarging the
        // buffer.
        m_IndexBuffer.resize_uninitialized(std::min<std::size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize_uninitialized(count);
    }
    else
    {
        SubMesh appended;
        // Added sub-meshes start at the end of the buffer, which keeps the ranges in list order.
        appended.firstByte = std::uint32_t(m_IndexBuffer.size());
        m_SubMeshes.resize_initialized(count, appended);
        RecalculateLocalBounds();
        NotifyObjectUsers(kDidModifyBounds);
        return true;
    }
    SetChannelsDirty(0, true);
    return true;
}

// Works in three stages: check the whole input, resize the sub-mesh's range inside the shared
// buffer, then copy the indices as 16-bit values. Each error returns before the first write, so
// the earlier indices survive. A count of 0 is accepted, even with a null pointer, and empties the
// sub-mesh.
bool Mesh::SetSubMeshIndices(int subMesh, const void* indices, std::uint32_t count, int topology, int options)
{
    WaitOnRenderThreadUse();
    if (indices == nullptr && count > 0)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", this);
        return false;
    }
    if (subMesh < 0 || subMesh >= int(m_SubMeshes.size()))
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", this);
        return false;
    }
    // The device looks the topology up in a table.
    if (topology < 0 || topology >= kPrimitiveTopologyCount)
    {
        ErrorStringObject(FormatString("Failed setting triangles. The topology %d is not one of the primitive topologies 0 to 5.",
            topology), this);
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", this);
        return false;
    }
    const std::uint32_t vertexCount = m_VertexData.GetVertexCount();
    const bool sixteenBit = (options & kIndices16Bit) != 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // A negative 32-bit index would be stored as a large 16-bit one: out of bounds as well.
        const std::int64_t index = sixteenBit ? std::int64_t(static_cast<const std::uint16_t*>(indices)[i])
                                              : std::int64_t(static_cast<const std::int32_t*>(indices)[i]);
        // With 4 vertices the indices 0 to 3 pass, so vertices have to be set before the triangles
        // that use them. Under the 65535 vertices SetVertices allows, an index that passes also
        // fits 16 bits.
        if (index < 0 || index >= std::int64_t(vertexCount))
        {
            ErrorStringObject("Failed setting triangles. Some indices are referencing out of bounds vertices.", this);
            return false;
        }
    }

    // Make the sub-mesh's range count indices long, moving what lies behind it.
    SubMesh& sub = m_SubMeshes[std::size_t(subMesh)];
    // Both ends are clamped to the buffer, so that a record reaching past it cannot make the
    // unsigned tail wrap around.
    const std::size_t begin = std::min<std::size_t>(sub.firstByte, m_IndexBuffer.size());
    const std::size_t oldEnd = std::min<std::size_t>(begin + std::size_t(sub.indexCount) * 2, m_IndexBuffer.size());
    const std::size_t newBytes = std::size_t(count) * 2;
    const std::size_t tail = m_IndexBuffer.size() - oldEnd;
    // Example: sub-meshes of 6 and 3 indices fill 18 bytes. Giving the first one 9 indices yields
    // oldEnd 12, tail 6 and newSize 24, and the tail moves from byte 12 to 18. Giving it 3 yields
    // newSize 12 and moves the tail to byte 6.
    const std::size_t newSize = begin + newBytes + tail;
    // Nothing behind the range (always so for an empty buffer, whose data is null): nothing moves.
    if (newSize > m_IndexBuffer.size())
    {
        m_IndexBuffer.resize_uninitialized(newSize);
        if (tail > 0)
            std::memmove(m_IndexBuffer.data() + begin + newBytes, m_IndexBuffer.data() + oldEnd, tail);
    }
    else
    {
        // The order is the reverse of growing: the tail moves down first, since cutting the buffer
        // beforehand would lose it. The old and new places can overlap, hence memmove.
        if (tail > 0)
            std::memmove(m_IndexBuffer.data() + begin + newBytes, m_IndexBuffer.data() + oldEnd, tail);
        m_IndexBuffer.resize_uninitialized(newSize);
    }
    sub.firstByte = std::uint32_t(begin);
    sub.indexCount = count;
    sub.topology = topology;
    // Each start is derived from the sub-mesh before it, so the walk runs forwards and needs the
    // new count stored above.
    for (std::size_t s = std::size_t(subMesh) + 1; s < m_SubMeshes.size(); ++s)
        m_SubMeshes[s].firstByte = m_SubMeshes[s - 1].firstByte + 2 * m_SubMeshes[s - 1].indexCount;
    std::uint16_t* out = reinterpret_cast<std::uint16_t*>(m_IndexBuffer.data() + begin);
    if (sixteenBit)
    {
        if (count > 0)
            std::memcpy(out, indices, newBytes);
    }
    else
    {
        const std::int32_t* in = static_cast<const std::int32_t*>(indices);
        for (std::uint32_t i = 0; i < count; ++i)
            out[i] = std::uint16_t(in[i]);
    }
    m_IndicesOnDevice = false;
    UpdateSubMeshVertexRange(subMesh);
    RecalculateSubmeshBounds(subMesh);
    NotifyObjectUsers(kDidModifyBounds);
    // Runs once the new indices are in place, and only for callers that pass the option. The macro
    // gives null when no owner filled the field, and the step is then left out.
    if (options & kRebuildCollision)
        if (auto needsCooking = MESH_UPPER_SERVICE(collisionDataNeedsCooking))
            needsCooking(*this);
    SetChannelsDirty(0, true);
    return true;
}

// Appends without clearing out, so one list can gather several sub-meshes. Triangle lists, strips
// and quads come out as separate triangles; the indices of other topologies are appended just as
// stored.
void Mesh::AppendTriangles(int subMesh, std::vector<std::int32_t>& out) const
{
    if (subMesh < 0 || subMesh >= int(m_SubMeshes.size()))
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", this);
        return;
    }
    const SubMesh& sub = m_SubMeshes[std::size_t(subMesh)];
    const std::uint16_t* indices = GetSubMeshIndices(subMesh);
    if (indices == nullptr)
        return;
    switch (sub.topology)
    {
        // Each quad is split along the diagonal from its first to its third corner. With 10
        // indices q takes 0 and 4, giving 12 output indices. Testing q + 3 avoids the unsigned
        // underflow that indexCount - 3 would have on a shorter range.
        case kPrimitiveQuads:
            // Only whole quads: a trailing remainder of 1 to 3 indices makes no face.
            for (std::uint32_t q = 0; q + 3 < sub.indexCount; q += 4)
                out.insert(out.end(), { indices[q], indices[q + 1], indices[q + 2], indices[q], indices[q + 2], indices[q + 3] });
            break;
        case kPrimitiveTriangleStrip:
            AppendStrip16AsTriangles(indices, int(sub.indexCount), out);
            break;
        case kPrimitiveTriangles:
            // Whole triangles: stored data may end in a partial one.
            out.insert(out.end(), indices, indices + sub.indexCount / 3 * 3);
            break;
        default:
            out.insert(out.end(), indices, indices + sub.indexCount);
            break;
    }
}

void Mesh::GetTrianglesOfSubMesh(int subMesh, std::vector<std::int32_t>& out) const
{
    out.clear();
    AppendTriangles(subMesh, out);
}

// Answers the indices as stored, whatever the topology: a quad sub-mesh of 4 indices gives 4 here
// and 6 through GetTrianglesOfSubMesh.
void Mesh::GetIndices(int subMesh, std::vector<std::int32_t>& out) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= int(m_SubMeshes.size()))
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", this);
        return;
    }
    const std::uint16_t* indices = GetSubMeshIndices(subMesh);
    if (indices != nullptr)
        out.assign(indices, indices + m_SubMeshes[std::size_t(subMesh)].indexCount);
}

void Mesh::SetBindPoses(const Matrix4x4f* matrices, std::uint32_t count)
{
    // A null pointer makes an empty range, which clears the bind poses whatever count says.
    m_BindPose.assign(matrices, matrices + (matrices != nullptr ? count : 0));
}

// ---- Bounds and normals -----------------------------------------------------------------------

void Mesh::RecalculateBounds()
{
    // The bounds are computed before the users hear of them, so a handler that reads them gets the
    // new values.
    RecalculateLocalBounds();
    NotifyObjectUsers(kDidModifyBounds);
}

void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderThreadUse();
    const std::uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (vertexCount > 0 && m_VertexData.GetDataPointer() != nullptr)
    {
        // Adds the normal channel if the mesh has none. Both iterators are made afterwards,
        // because a new layout can move the positions too.
        ResizeVertices(vertexCount, m_VertexData.GetChannelMask() | kVertexChannelMaskNormal);
        std::vector<std::int32_t> triangles;
        GetTriangles(triangles);
        StrideIterator<Vector3f> positions = m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelVertex);
        StrideIterator<Vector3f> normals = m_VertexData.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
        if (!positions.IsNull() && !normals.IsNull())
        {
            // Negative indices turn into values past the vertices, which the routine skips.
            static_assert(sizeof(std::int32_t) == sizeof(std::uint32_t), "index width");
            RecalculateNormalsFromTriangles(reinterpret_cast<const std::uint8_t*>(positions.GetPointer()), positions.GetStride(),
                reinterpret_cast<const std::uint32_t*>(triangles.data()), int(vertexCount), int(triangles.size() / 3),
                reinterpret_cast<std::uint8_t*>(normals.GetPointer()), normals.GetStride());
        }
    }
    SetChannelsDirty(kVertexChannelMaskNormal, false);
}
