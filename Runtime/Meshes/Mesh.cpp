/*
 * Holds a mesh's vertices, indices, skin and bounds, and carries them between the stored form, CPU
 * memory and the device's buffer. On loading, Transfer fills the fields and marks them unchecked;
 * AwakeAfterLoad then checks them, converts the vertices to the layout this mesh needs, uploads an
 * unskinned mesh and may free its CPU copies. Vertex data are reformatted after
 * WaitOnRenderThreadUse, and a change is announced through SetChannelsDirty, whose flags make the
 * next GetVBOForChannels upload again. Bone caches are built when first asked for and dropped by
 * ClearSkinCache, so code that replaces m_Skin has to call it.
 */
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Meshes/MeshUpperServices.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Meshes/TriangleStripifier.h"
#include "Runtime/Utilities/FreeIndexList.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Owners that may be absent from the program; their steps are skipped while unbound.

namespace
{
    // Small integers unique among live meshes; 0 means none. The pool lives as long as the
    // process and is never destroyed: destroyed at the end of the process, after the player's
    // clean-up retired the engine's memory, it would leave its block allocated and unreferenced.
    FreeIndexList& MeshIDPool()
    {
        static FreeIndexList* const pool = new FreeIndexList(kMemGeometry);
        return *pool;
    }

    // Copies through memcpy because the position lies inside an interleaved byte buffer. It reads
    // 12 bytes, so the caller must point it at a channel of three floats.
    Vector3f ReadVector3(const std::uint8_t* p)
    {
        Vector3f v;
        std::memcpy(&v, p, 12);
        return v;
    }
}

// ---- Stored records ---------------------------------------------------------------------------

template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
}

template<class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(aabbMinDelta, "aabbMinDelta");
    transfer.Transfer(aabbMaxDelta, "aabbMaxDelta");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
}

template<class TransferFunction>
void MeshBlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex");
    transfer.Transfer(normal, "normal");
    transfer.Transfer(tangent, "tangent");
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void BoneInfluence::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(weight[0], "weight[0]");
    transfer.Transfer(weight[1], "weight[1]");
    transfer.Transfer(weight[2], "weight[2]");
    transfer.Transfer(weight[3], "weight[3]");
    transfer.Transfer(boneIndex[0], "boneIndex[0]");
    transfer.Transfer(boneIndex[1], "boneIndex[1]");
    transfer.Transfer(boneIndex[2], "boneIndex[2]");
    transfer.Transfer(boneIndex[3], "boneIndex[3]");
}

// ---- Stored form ------------------------------------------------------------------------------

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    // A transfer that just remaps object references stops after this part. The rest sits in the
    // else of a constexpr test, so it is not even compiled for that kind of transfer.
    TransferNamedObjectPart(*this, transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.SetVersion(8);
        // Copies between objects in memory always carry the plain data.
        const bool inMemoryCopy = (transfer.GetFlags() & kInMemoryObjectCopy) != 0;

        transfer.Transfer(m_SubMeshes, "m_SubMeshes");
        transfer.Transfer(m_Shapes, "m_Shapes");
        transfer.Align();
        transfer.Transfer(m_ShapeVertices, "m_ShapeVertices");

        // A compression level stores the geometry in the compressed record; the index buffer, the
        // skin and the vertex data are then written empty (the bind poses stay plain).
        std::uint8_t compression = m_MeshCompression;
        transfer.Transfer(compression, "m_MeshCompression");
        // On a read, the transfer above has already replaced the local with the stored level, so
        // this tests what the data say and not what the object held before. An in-memory copy
        // still passes the level on, but with the geometry in the plain fields.
        const bool compressed = compression != 0 && !inMemoryCopy;
        transfer.Transfer(m_StreamCompression, "m_StreamCompression");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_KeepVertices, "m_KeepVertices");
        transfer.Transfer(m_KeepIndices, "m_KeepIndices");
        transfer.Align();

        CompressedMesh record;
        dynamic_array<std::uint8_t> noIndices(kMemGeometry);
        dynamic_array<BoneInfluence> noSkin(kMemGeometry);
        VertexData noVertices;
        // The sequence of fields is the same with and without compression: one form writes an
        // empty record, the other writes empty arrays. On a read this is false, so the transfers
        // below fill the members themselves.
        const bool writeRecord = TransferFunction::IsWriting() && compressed;
        if (writeRecord)
            record.Compress(*this, compression);
        transfer.Transfer(writeRecord ? noIndices : m_IndexBuffer, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(writeRecord ? noSkin : m_Skin, "m_Skin");
        transfer.Transfer(m_BindPose, "m_BindPose");
        transfer.Transfer(writeRecord ? noVertices : m_VertexData, "m_VertexData");
        transfer.Align();
        transfer.Transfer(record, "m_CompressedMesh");
        transfer.Transfer(m_LocalAABB, "m_LocalAABB");
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");

        if constexpr (TransferFunction::IsReading())
        {
            m_MeshCompression = compression;
            m_CompressedReadRefused = false;
            // The plain fields of a compressed mesh are written empty; data there means the file
            // does not hold what its level says.
            const bool plainDataPresent = !m_IndexBuffer.empty() || !m_Skin.empty() || m_VertexData.GetVertexCount() != 0;
            // The test for plain data comes first and keeps Decompress from running over a mesh
            // that already holds geometry.
            if (compressed && (plainDataPresent || !record.Decompress(*this)))
            {
                // Inconsistent compressed data: the mesh keeps no geometry (reported when it wakes).
                m_CompressedReadRefused = true;
                m_IndexBuffer.clear_dealloc();
                m_Skin.clear_dealloc();
                // The number of sub-meshes is kept and their contents reset, so no entry refers to
                // the index buffer that was just dropped.
                for (SubMesh& sub : m_SubMeshes)
                    sub = SubMesh();
                VertexData empty;
                m_VertexData.Swap(empty);
            }
            // Whatever the device holds belongs to the data before this read, so both halves are
            // due for upload and the indices no longer count as living there. m_NeedsLoadCheck
            // makes AwakeAfterLoad validate the fields even when its mode does not include
            // kDidLoadFromDisk.
            m_VerticesDirty = m_IndicesDirty = true;
            m_IndicesOnDevice = false;
            m_NeedsLoadCheck = true;
            // A read that ran out of the object's bytes has been reported by the file's reader,
            // with this mesh: what it read past them is zeros, not geometry, and is dropped here
            // (an empty mesh has nothing more to report when it wakes).
            if constexpr (requires { transfer.GetCachedReader(); })
                if (transfer.GetCachedReader().IsPastEnd())
                {
                    m_CompressedReadRefused = false;
                    m_IndexBuffer.clear_dealloc();
                    m_Skin.clear_dealloc();
                    m_SubMeshes.clear();
                    VertexData empty;
                    m_VertexData.Swap(empty);
                }
            ClearSkinCache();
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)

// ---- Construction and release -----------------------------------------------------------------

Mesh::Mesh(MemLabelId label)
    : Super(label)
    , m_MeshCompression(0)
    , m_StreamCompression(0)
    , m_IsReadable(true)
    , m_KeepVertices(false)
    , m_KeepIndices(false)
    , m_MeshID(0)
    , m_MeshUsageFlags(0)
    , m_IndexBuffer(kMemVertexData)
    , m_SubMeshes(kMemGeometry)
    , m_BindPose(kMemGeometry)
    , m_ShapeVertices(kMemGeometry)
    , m_Skin(kMemGeometry)
    , m_CachedSkin2(kMemGeometry)
    , m_CachedSkin1(kMemGeometry)
    , m_MaxBoneIndex(-1)
    , m_MinBoneIndex(0)
    , m_LocalAABB(AABB::zero)
    , m_RenderFence(0)
    , m_FencePending(false)
    , m_VBO(nullptr)
    , m_VBOChannels(0)
    , m_VerticesDirty(true)
    , m_IndicesDirty(true)
    , m_IsDynamic(false)
    , m_CompressedReadRefused(false)
    , m_NeedsLoadCheck(false)
    , m_IndicesOnDevice(false)
{
    // A new mesh starts with one empty sub-mesh, so index 0 is valid from the start.
    m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    // Comes first because it sends kDidDeleteMesh to the users, which must still be linked then;
    // the list is reset at the end.
    ReleaseMainThreadResources();
    if (m_MeshID != 0)
        MeshIDPool().Release(m_MeshID);
    m_MeshID = 0;
    m_ObjectUsers.Reset();
}

bool Mesh::ReleaseMainThreadResources()
{
    // The wait precedes the deletion of the buffer, which the render thread may still be drawing
    // from. The users and the upper services are told next, while the mesh still has its data.
    WaitOnRenderThreadUse();
    NotifyObjectUsers(kDidDeleteMesh);
    if (auto forgetIntermediateRenderers = MESH_UPPER_SERVICE(forgetIntermediateRenderers))
        forgetIntermediateRenderers(*this);
    if (auto releaseCollisionData = MESH_UPPER_SERVICE(releaseCollisionData))
        releaseCollisionData(*this);
    if (m_VBO != nullptr)
    {
        // Without a device there is nothing to delete the buffer with, and the pointer is just
        // dropped. Clearing the channel mask along with it makes a later GetVBOForChannels build a
        // new buffer.
        if (GfxDevice* device = GetGfxDevice())
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
        m_VBOChannels = 0;
    }
    m_IndicesOnDevice = false;
    return true;
}

void Mesh::WaitOnRenderThreadUse()
{
    // The flag spares the device call when no use is outstanding. It is cleared after the wait, so
    // a second call returns at once.
    if (!m_FencePending)
        return;
    if (GfxDevice* device = GetGfxDevice())
        device->WaitFence(m_RenderFence);
    m_FencePending = false;
}

// ---- Vertex layout ----------------------------------------------------------------------------

const VertexStreamsLayout& Mesh::GetStreamsLayout() const
{
    // Bones or blend shapes select the skinned layout. Adding the first or removing the last of
    // them therefore changes the layout the vertices should have, and the vertex data must be
    // formatted again.
    return !m_Skin.empty() || !m_Shapes.empty() ? VertexStreamsSkinned : VertexStreamsStatic;
}

const VertexChannelFormats& Mesh::GetVertexFormats() const
{
    // Packed formats need a device that reads half floats. Without one, or with a compression
    // value other than 1 or 2, the channels are plain floats.
    if (GetGraphicsCaps().hasVertexHalfFloat)
    {
        if (m_StreamCompression == 2)
            return VertexFormatsByte;
        if (m_StreamCompression == 1)
            return VertexFormatsHalf;
    }
    return VertexFormatsFloat;
}

void Mesh::ResizeVertices(std::uint32_t vertexCount, std::uint32_t channels)
{
    FormatVertices(vertexCount, channels, GetStreamsLayout(), GetVertexFormats());
}

// Brings the vertex data to the given count, channels, layout and formats, and returns the mask of
// channels that were added. Going from position and normal to position, normal and colour returns
// the colour bit. Filling the new channels is left to the caller, as EnsureColorChannel does with
// InitChannelsToDefault.
std::uint32_t Mesh::FormatVertices(std::uint32_t vertexCount, std::uint32_t channels, const VertexStreamsLayout& layout,
    const VertexChannelFormats& formats)
{
    const std::uint32_t oldChannels = m_VertexData.GetChannelMask();
    if (vertexCount == m_VertexData.GetVertexCount() && channels == oldChannels &&
        m_VertexData.ConformsToLayout(layout) && m_VertexData.HasFormats(formats))
        return 0;
    // Reached when something really changes. The render thread may be reading the block that
    // Resize is about to replace, so it has to finish first.
    WaitOnRenderThreadUse();
    m_VertexData.Resize(vertexCount, channels, layout, formats);
    // Keeps one influence for each vertex; added vertices get a default BoneInfluence. An empty
    // skin stays empty, since filling it would turn the mesh into a skinned one.
    if (!m_Skin.empty())
        m_Skin.resize_initialized(vertexCount, BoneInfluence());
    // Reads the mask back from the vertex data instead of using the argument, so the result names
    // channels that exist.
    return m_VertexData.GetChannelMask() & ~oldChannels;
}

void Mesh::UpdateVertexFormat()
{
    // Count and channels stay as they are, so this changes something when the layout or the
    // formats chosen for the mesh have changed, as when a skin is added.
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
}

// Fills a range of vertices in those requested channels that exist: colour becomes white,
// TexCoord1 repeats TexCoord0, and the rest become zero. The range is not compared with the vertex
// count, so the caller must keep firstVertex + count within it.
void Mesh::InitChannelsToDefault(std::uint32_t firstVertex, std::uint32_t count, std::uint32_t channels)
{
    const std::uint32_t present = channels & m_VertexData.GetChannelMask();
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if (!(present & (1u << c)))
            continue;
        const ChannelInfo& info = m_VertexData.GetChannel(c);
        // The size of one value of this channel, which can be smaller than the stride. Just these
        // bytes are written at each step, since the gap up to the next value can belong to other
        // channels.
        const std::size_t bytes = std::size_t(info.dimension) * std::size_t(GetChannelFormatSize(info.format));
        const int stride = m_VertexData.GetChannelStride(c);
        // Vertex data whose block could not be allocated (a refused resize) has channels but no
        // bytes: there is nothing to fill.
        std::uint8_t* base = m_VertexData.GetChannelPointer(c);
        if (base == nullptr || count == 0)
            continue;
        std::uint8_t* p = base + std::size_t(firstVertex) * std::size_t(stride);
        const bool copyUV0 = c == kVertexChannelTexCoord1 && m_VertexData.HasChannel(kVertexChannelTexCoord0)
            && m_VertexData.GetChannelPointer(kVertexChannelTexCoord0) != nullptr;
        const std::uint8_t* uv0 = copyUV0
            ? m_VertexData.GetChannelPointer(kVertexChannelTexCoord0) +
                  std::size_t(firstVertex) * std::size_t(m_VertexData.GetChannelStride(kVertexChannelTexCoord0))
            : nullptr;
        const ChannelInfo& uv0Info = m_VertexData.GetChannel(kVertexChannelTexCoord0);
        // The copy is byte for byte, so it needs equal formats and dimensions. A TexCoord1 that
        // differs from TexCoord0 in either is filled with zeros.
        const bool sameUVFormat = copyUV0 && uv0Info.format == info.format && uv0Info.dimension == info.dimension;
        for (std::uint32_t i = 0; i < count; ++i, p += stride)
        {
            if (c == kVertexChannelColor)
                std::memset(p, 0xFF, bytes);
            else if (sameUVFormat)
                std::memcpy(p, uv0 + std::size_t(i) * std::size_t(m_VertexData.GetChannelStride(kVertexChannelTexCoord0)), bytes);
            else
                std::memset(p, 0, bytes);
        }
    }
}

// ---- Changes ----------------------------------------------------------------------------------

void Mesh::SetChannelsDirty(std::uint32_t vertexChannels, bool indices)
{
    // The flags add up over several calls and stay set until UpdateVertexBufferObject clears them,
    // so edits made between two draws cost one upload.
    m_VerticesDirty |= vertexChannels != 0;
    m_IndicesDirty |= indices;
    // Collision meshes and bone bounds depend on positions and indices. A change to colours alone
    // skips this block, but the users are still told below.
    if ((vertexChannels & kVertexChannelMaskVertex) || indices)
    {
        if (auto needsCooking = MESH_UPPER_SERVICE(collisionDataNeedsCooking))
            needsCooking(*this);
        m_CachedBonesAABB.clear();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    // A user may unlink itself while it is told; walk from a saved next link.
    UserNode* node = m_ObjectUsers.front();
    while (node != m_ObjectUsers.end())
    {
        UserNode* next = node->GetNext();
        if (Object* user = node->GetData())
        {
            // Each user gets a fresh payload, so nothing one receiver writes into it reaches the
            // next.
            MessagePayload payload;
            SendMessageToObject(*user, message, payload);
        }
        node = next;
    }
}

// ---- Bounds -----------------------------------------------------------------------------------

void Mesh::RecalculateLocalBounds()
{
    // Rebuilds the mesh box from the positions and then the box of each sub-mesh. With no vertices
    // the result is AABB::zero, not the conversion of a box that took in no point. No message is
    // sent here, unlike in SetLocalAABB.
    MinMaxAABB box;
    const std::uint32_t count = m_VertexData.GetVertexCount();
    const std::uint8_t* p = m_VertexData.GetChannelPointer(kVertexChannelVertex);
    if (count > 0 && p != nullptr)
    {
        const int stride = m_VertexData.GetChannelStride(kVertexChannelVertex);
        for (std::uint32_t i = 0; i < count; ++i)
            box.Encapsulate(ReadVector3(p + std::size_t(i) * std::size_t(stride)));
        m_LocalAABB = AABB(box);
    }
    else
    {
        m_LocalAABB = AABB::zero;
    }
    for (int i = 0; i < int(m_SubMeshes.size()); ++i)
        RecalculateSubmeshBounds(i);
}

// Follows the indices and not the vertex range, so vertices this sub-mesh does not use do not
// widen its box. The index must name an existing sub-mesh, and the stored indices must lie below
// the vertex count; neither is tested here.
void Mesh::RecalculateSubmeshBounds(int index)
{
    SubMesh& sub = m_SubMeshes[std::size_t(index)];
    const std::uint16_t* indices = GetSubMeshIndices(index);
    const std::uint8_t* p = m_VertexData.GetChannelPointer(kVertexChannelVertex);
    if (sub.indexCount == 0 || indices == nullptr || p == nullptr)
    {
        sub.localAABB = AABB::zero;
        return;
    }
    const int stride = m_VertexData.GetChannelStride(kVertexChannelVertex);
    MinMaxAABB box;
    for (std::uint32_t i = 0; i < sub.indexCount; ++i)
        box.Encapsulate(ReadVector3(p + std::size_t(indices[i]) * std::size_t(stride)));
    sub.localAABB = AABB(box);
}

void Mesh::UpdateSubMeshVertexRange(int index)
{
    SubMesh& sub = m_SubMeshes[std::size_t(index)];
    const std::uint16_t* indices = GetSubMeshIndices(index);
    if (sub.indexCount == 0 || indices == nullptr)
    {
        sub.firstVertex = sub.vertexCount = 0;
        return;
    }
    // Indices 7, 4, 9 give firstVertex 4 and vertexCount 9 - 4 + 1 = 6, which includes vertices in
    // between that nothing uses. The sum is done in 32 bits because the span 0 to 65535 holds
    // 65536 vertices.
    const auto range = std::minmax_element(indices, indices + sub.indexCount);
    sub.firstVertex = *range.first;
    sub.vertexCount = std::uint32_t(*range.second) - *range.first + 1;
}

void Mesh::SetLocalAABB(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyObjectUsers(kDidModifyBounds);
}

// ---- Queries ----------------------------------------------------------------------------------

const std::uint16_t* Mesh::GetSubMeshIndices(int index) const
{
    // Null stands for a bad sub-mesh index and also for an empty index buffer, which includes one
    // freed after its upload. Callers have to test for it even when the sub-mesh has a non-zero
    // index count.
    if (m_IndexBuffer.empty() || index < 0 || index >= int(m_SubMeshes.size()))
        return nullptr;
    // firstByte counts bytes, not indices: 12 is the seventh index. CheckLoadedData refuses stored
    // odd offsets.
    return reinterpret_cast<const std::uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[std::size_t(index)].firstByte);
}

int Mesh::GetPrimitiveCount() const
{
    // Integer division drops an incomplete last primitive, so 7 triangle indices count as 2. A
    // quad counts as two triangles, so 8 quad indices give 4. The max keeps a strip that is too
    // short from lowering the total: an empty line strip would otherwise add -1.
    int count = 0;
    for (const SubMesh& sub : m_SubMeshes)
    {
        const int n = int(sub.indexCount);
        switch (sub.topology)
        {
            case kPrimitiveTriangles: count += n / 3; break;
            case kPrimitiveTriangleStrip: count += std::max(n - 2, 0); break;
            case kPrimitiveQuads: count += n / 4 * 2; break;
            case kPrimitiveLines: count += n / 2; break;
            case kPrimitiveLineStrip: count += std::max(n - 1, 0); break;
            case kPrimitivePoints: count += n; break;
        }
    }
    return count;
}

void Mesh::GetTriangles(std::vector<std::int32_t>& triangles) const
{
    // Replaces what the caller's list held. Sub-meshes of lines and points add nothing, so a
    // position in the list need not match a count over all primitives.
    triangles.clear();
    for (int s = 0; s < int(m_SubMeshes.size()); ++s)
    {
        const std::int32_t topology = m_SubMeshes[std::size_t(s)].topology;
        if (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip || topology == kPrimitiveQuads)
            AppendTriangles(s, triangles);
    }
}

// Triangle n of the list GetTriangles builds, found without building it: whole sub-meshes are
// counted past, and only a strip that holds the triangle is converted.
bool Mesh::GetTriangle(int n, std::int32_t out[3]) const
{
    if (n < 0)
        return false;
    for (int s = 0; s < int(m_SubMeshes.size()); ++s)
    {
        const SubMesh& sub = m_SubMeshes[std::size_t(s)];
        const std::uint16_t* indices = GetSubMeshIndices(s);
        if (indices == nullptr)
            continue;
        int count = 0;
        switch (sub.topology)
        {
            case kPrimitiveTriangles:
                count = int(sub.indexCount / 3);
                if (n < count)
                {
                    std::copy(indices + 3 * n, indices + 3 * n + 3, out);
                    return true;
                }
                break;
            case kPrimitiveTriangleStrip:
                // This count has to equal the number of triangles AppendStrip16AsTriangles
                // produces, since the copy below relies on it to stay inside the list.
                count = CountStripTriangles(indices, int(sub.indexCount));
                if (n < count)
                {
                    std::vector<std::int32_t> triangles;
                    AppendStrip16AsTriangles(indices, int(sub.indexCount), triangles);
                    std::copy(triangles.begin() + 3 * n, triangles.begin() + 3 * n + 3, out);
                    return true;
                }
                break;
            case kPrimitiveQuads:
                count = int(sub.indexCount / 4 * 2);
                if (n < count)
                {
                    // Two triangles share each group of four indices. Triangle 5 is in group 5 / 2
                    // = 2, which starts at index 8, and being odd it takes corners 0, 2, 3;
                    // triangle 4 takes corners 0, 1, 2 of the same group.
                    const std::uint16_t* quad = indices + n / 2 * 4;
                    out[0] = quad[0];
                    out[1] = quad[(n & 1) ? 2 : 1];
                    out[2] = quad[(n & 1) ? 3 : 2];
                    return true;
                }
                break;
            default:
                break;
        }
        // Makes n relative to the next sub-mesh. With 4 triangles in the first, triangle 5 of the
        // mesh becomes triangle 1 of the second. Lines and points leave count at 0 and so shift
        // nothing.
        n -= count;
    }
    return false;
}

// ---- Skin -------------------------------------------------------------------------------------

void Mesh::ClearSkinCache()
{
    // An empty array or a maximum of -1 means not built yet, and the getters below test exactly
    // that. The minimum needs no reset, because it is recomputed together with the maximum.
    m_CachedSkin2.clear_dealloc();
    m_CachedSkin1.clear_dealloc();
    m_CachedBonesAABB.clear();
    m_MaxBoneIndex = -1;
}

// The element type behind the result depends on the argument: BoneInfluence for 4, BoneInfluence2
// for 2 and a bare bone index for 1. Other counts, or a mesh without a skin, give null. The
// pointer refers to the mesh's own arrays and is stale once the skin changes or ClearSkinCache
// runs.
const void* Mesh::GetSkinInfluence(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_CachedSkin2.empty())
        {
            m_CachedSkin2.resize_uninitialized(m_Skin.size());
            for (std::size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& in = m_Skin[i];
                BoneInfluence2& out = m_CachedSkin2[i];
                // Two weights have to sum to 1 again after the others are dropped: 0.5, 0.3, 0.1,
                // 0.1 becomes 0.5 / 0.8 = 0.625 and 0.375.
                const float sum = in.weight[0] + in.weight[1];
                // All the weight may sit in the last two slots: then the first bone takes it.
                if (sum > 0.0f)
                {
                    out.weight[0] = in.weight[0] / sum;
                    out.weight[1] = in.weight[1] / sum;
                }
                else
                {
                    out.weight[0] = 1.0f;
                    out.weight[1] = 0.0f;
                }
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (m_CachedSkin1.empty())
        {
            // The single bone is the one in slot 0, whatever its weight.
            m_CachedSkin1.resize_uninitialized(m_Skin.size());
            for (std::size_t i = 0; i < m_Skin.size(); ++i)
                m_CachedSkin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_CachedSkin1.data();
    }
    return nullptr;
}

int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex;
    // Starting at 0 keeps the result from being negative, so even a mesh without a skin gets a
    // value that counts as cached.
    int largest = 0;
    // Starts at the largest int so that the first bone index replaces it. Without a skin the loop
    // does not run, and 0 is returned in its place.
    int smallest = m_Skin.empty() ? 0 : std::numeric_limits<int>::max();
    for (const BoneInfluence& influence : m_Skin)
        for (int k = 0; k < 4; ++k)
        {
            largest = std::max(largest, int(influence.boneIndex[k]));
            smallest = std::min(smallest, int(influence.boneIndex[k]));
        }
    m_MaxBoneIndex = largest;
    m_MinBoneIndex = smallest;
    return largest;
}

int Mesh::GetMinBoneIndex()
{
    // Called for its side effect: it fills both cached values, or returns at once when they are
    // current.
    GetMaxBoneIndex();
    return m_MinBoneIndex;
}

const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    // One box for each bind pose marks the cache as current. A mesh without bind poses matches
    // with zero boxes and returns the empty list straight away.
    if (m_CachedBonesAABB.size() == m_BindPose.size())
        return m_CachedBonesAABB;
    m_CachedBonesAABB.assign(m_BindPose.size(), MinMaxAABB());
    const std::uint8_t* p = m_VertexData.GetChannelPointer(kVertexChannelVertex);
    if (p == nullptr)
        return m_CachedBonesAABB;
    const int stride = m_VertexData.GetChannelStride(kVertexChannelVertex);
    // Takes the smaller of the two sizes, so neither the skin nor the vertex data is read past its
    // end if they differ.
    const std::size_t count = std::min<std::size_t>(m_Skin.size(), m_VertexData.GetVertexCount());
    for (std::size_t i = 0; i < count; ++i)
    {
        const Vector3f position = ReadVector3(p + i * std::size_t(stride));
        const BoneInfluence& influence = m_Skin[i];
        for (int k = 0; k < 4; ++k)
        {
            const std::int32_t bone = influence.boneIndex[k];
            // The bind pose takes the position into the bone's own space, so each box moves with
            // its bone. A vertex widens the box of each bone that has a positive weight on it;
            // indices outside the bind poses are passed over. A bone without vertices keeps its
            // default box.
            if (influence.weight[k] > 0.0f && bone >= 0 && std::size_t(bone) < m_BindPose.size())
                m_CachedBonesAABB[std::size_t(bone)].Encapsulate(m_BindPose[std::size_t(bone)].MultiplyPoint3(position));
        }
    }
    return m_CachedBonesAABB;
}

bool Mesh::SetBoneWeights(const BoneInfluence* weights, std::uint32_t count)
{
    // A count of 0 is allowed and removes the skin. Both checks come before the first change, so a
    // false result leaves the mesh as it was.
    if (count != 0 && count != m_VertexData.GetVertexCount())
    {
        ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", this);
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            if (weights[i].boneIndex[k] < 0)
            {
                ErrorStringObject(FormatString("Mesh '%s': a bone weight names the negative bone index %d.", GetName(),
                    int(weights[i].boneIndex[k])), this);
                return false;
            }
    WaitOnRenderThreadUse();
    // Noted before the assignment, because what matters below is whether the mesh went from
    // unskinned to skinned or back. That is when the stream layout can change; new weights for an
    // already skinned mesh need no reformatting.
    const bool hadSkin = !m_Skin.empty();
    m_Skin.assign(weights, weights + count);
    ClearSkinCache();
    if (hadSkin != !m_Skin.empty())
        UpdateVertexFormat();
    SetChannelsDirty(m_VertexData.GetChannelMask(), false);
    return true;
}

// ---- Copy with a transform --------------------------------------------------------------------

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    const VertexData& from = source.m_VertexData;
    const std::uint32_t count = from.GetVertexCount();
    const std::uint32_t channels = from.GetChannelMask();
    // Set before the vertices are sized, since GetStreamsLayout looks at m_Skin to choose the
    // layout.
    m_Skin = source.m_Skin;
    ResizeVertices(count, channels);

    Matrix3x3f normalMatrix(matrix.Get(0, 0), matrix.Get(0, 1), matrix.Get(0, 2), matrix.Get(1, 0), matrix.Get(1, 1),
        matrix.Get(1, 2), matrix.Get(2, 0), matrix.Get(2, 1), matrix.Get(2, 2));
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale. For a
    // scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised, while
    // the plain matrix would tilt it to (2, 1, 0).
    normalMatrix.InvertTranspose();
    auto transformDirection = [&normalMatrix](const Vector3f& v) {
        Vector3f out = normalMatrix.MultiplyVector3(v);
        const float length = Magnitude(out);
        // A direction shrunk almost to nothing becomes zero, which avoids dividing by a length
        // near 0.
        return length > 1e-5f ? out / length : Vector3f(0, 0, 0);
    };
    // Channels of the source may use other formats: copy them over as they are converted to this
    // mesh's layout, then transform the float ones in place.
    VertexData::CopyChannels(count, channels, from.GetChannels(), from.GetStreams(), from.GetDataPointer(),
        m_VertexData.GetChannels(), m_VertexData.GetStreams(), m_VertexData.GetDataPointer());
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (std::uint8_t* p = m_VertexData.GetChannelPointer(kVertexChannelVertex))
        {
            p += std::size_t(i) * std::size_t(m_VertexData.GetChannelStride(kVertexChannelVertex));
            const Vector3f v = matrix.MultiplyPoint3(ReadVector3(p));
            std::memcpy(p, &v, 12);
        }
        if (std::uint8_t* p = m_VertexData.GetChannelPointer(kVertexChannelNormal))
        {
            if (m_VertexData.GetChannel(kVertexChannelNormal).format == kChannelFormatFloat)
            {
                p += std::size_t(i) * std::size_t(m_VertexData.GetChannelStride(kVertexChannelNormal));
                const Vector3f n = transformDirection(ReadVector3(p));
                std::memcpy(p, &n, 12);
            }
        }
        if (std::uint8_t* p = m_VertexData.GetChannelPointer(kVertexChannelTangent))
        {
            if (m_VertexData.GetChannel(kVertexChannelTangent).format == kChannelFormatFloat)
            {
                p += std::size_t(i) * std::size_t(m_VertexData.GetChannelStride(kVertexChannelTangent));
                const Vector3f t = transformDirection(ReadVector3(p));
                std::memcpy(p, &t, 12);
            }
        }
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_LocalAABB = source.m_LocalAABB;
    // Positions and indices are both new, so this also asks for collision cooking and clears the
    // bone bounds. The next call drops the remaining caches, which came from the old skin.
    SetChannelsDirty(channels, true);
    ClearSkinCache();
}

// ---- Vertex buffer ----------------------------------------------------------------------------

VBO* Mesh::GetVBOForChannels(std::uint32_t requested)
{
    // A request for no channel is treated as one for positions.
    if (requested == 0)
        requested = kVertexChannelMaskVertex;
    // The buffer's channel set grows and does not shrink here. If it holds position and normal and
    // a caller asks for position and colour, all three are wanted, so callers with different needs
    // do not make each other rebuild it.
    const std::uint32_t wanted = m_VBOChannels | requested;
    // Without a buffer the CPU vertices cannot have been given up after an upload, so the normal
    // path applies even to an unreadable mesh.
    const bool cpuVertices = m_IsReadable || m_KeepVertices || m_VBO == nullptr;
    if (cpuVertices)
    {
        // The device can lose the contents of a dynamic buffer. Marking the vertices dirty sends
        // them again although nobody edited them.
        if (m_IsDynamic && m_VBO != nullptr && m_VBO->IsVertexBufferLost())
            m_VerticesDirty = true;
        if (wanted != m_VBOChannels || m_VerticesDirty || m_IndicesDirty)
            UpdateVertexBufferObject(requested);
    }
    else if (wanted != m_VBOChannels)
    {
        // The CPU vertices are gone: describe the wider layout; the buffer keeps what it holds.
        VertexBufferData record;
        GetVertexBufferData(record, wanted);
        record.buffer = nullptr;
        m_VBO->UpdateVertexData(record);
        m_VBOChannels = wanted;
    }
    // Can be null: when the mesh has no indices, when there is no device, or when the device did
    // not create a buffer.
    return m_VBO;
}

void Mesh::UpdateVertexBufferObject(std::uint32_t requested)
{
    GfxDevice* device = GetGfxDevice();
    // Indices freed after upload still live in the buffer: that is not a mesh without indices.
    if (!HasIndices())
    {
        if (m_VBO != nullptr && device != nullptr)
            device->DeleteVBO(m_VBO);
        m_VBO = nullptr;
        m_VBOChannels = 0;
        return;
    }
    // Returns with the dirty flags still set, so the upload happens on a later call once there is
    // a device.
    if (device == nullptr)
        return;
    if (m_VBO == nullptr)
    {
        m_VBO = device->CreateVBO();
        if (m_VBO == nullptr)
            return;
        m_VBO->meshFlag = true;
        m_VBOChannels = 0;
        // A new buffer holds nothing, so both parts must be uploaded even if the mesh was
        // unchanged since an earlier buffer.
        m_VerticesDirty = m_IndicesDirty = true;
    }
    // A null pointer with a non-zero size means the bytes were freed while their description
    // remains, so there is nothing to upload. A null pointer with size 0 is merely a mesh without
    // vertex data.
    const bool cpuVertices = m_VertexData.GetDataPointer() != nullptr || m_VertexData.GetDataSize() == 0;
    if (cpuVertices && (m_VerticesDirty || (requested & ~m_VBOChannels) != 0))
    {
        if (m_IsDynamic)
            m_VBO->SetVertexStreamMode(0, kStreamModeDynamic);
        VertexBufferData record;
        // Includes the channels the buffer already has, so a request for one more does not drop
        // the earlier ones.
        GetVertexBufferData(record, requested | m_VBOChannels);
        m_VBO->UpdateVertexData(record);
    }
    // Indices freed after their upload leave this array empty; skipping the update then keeps the
    // copy in the buffer.
    if (m_IndicesDirty && !m_IndexBuffer.empty())
    {
        if (m_IsDynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData record;
        GetIndexBufferData(record);
        m_VBO->UpdateIndexData(record);
    }
    m_VerticesDirty = m_IndicesDirty = false;
    m_VBOChannels |= requested;
}

void Mesh::EnsureColorChannel(std::uint32_t channels)
{
    if (!(channels & kVertexChannelMaskColor) || m_VertexData.HasChannel(kVertexChannelColor))
        return;
    // The vertex bytes were freed, so there is no data to widen with a colour.
    if (m_VertexData.GetDataPointer() == nullptr && m_VertexData.GetDataSize() != 0)
        return;
    const std::uint32_t count = m_VertexData.GetVertexCount();
    ResizeVertices(count, m_VertexData.GetChannelMask() | kVertexChannelMaskColor);
    InitChannelsToDefault(0, count, kVertexChannelMaskColor);
}

void Mesh::GetVertexBufferData(VertexBufferData& record, std::uint32_t channels)
{
    // Has to run before the copies below, because adding the colour reformats the vertex data and
    // so changes the channels, the streams and the data pointer.
    EnsureColorChannel(channels);
    std::memcpy(record.channels, m_VertexData.GetChannels(), sizeof(record.channels));
    std::memcpy(record.streams, m_VertexData.GetStreams(), sizeof(record.streams));
    // An absent, requested texture coordinate reads the last earlier one that is present.
    int present = -1;
    for (int c = kVertexChannelTexCoord0; c <= kVertexChannelTexCoord1; ++c)
    {
        if (record.channels[c].dimension != 0)
            present = c;
        else if ((channels & (1u << c)) && present >= 0)
        {
            // The two channels then describe the same bytes: a request for TexCoord1 on a mesh
            // with just TexCoord0 reads TexCoord0 twice. The stream's mask gains the bit so that
            // it lists the extra channel too. Only the record is altered, not the mesh.
            record.channels[c] = record.channels[present];
            record.streams[record.channels[c].stream].channelMask |= 1u << c;
        }
    }
    // The record borrows the mesh's block, so it has to be used before the vertices are resized or
    // freed.
    record.buffer = m_VertexData.GetDataPointer();
    record.bufferSize = std::int32_t(m_VertexData.GetDataSize());
    record.vertexCount = m_VertexData.GetVertexCount();
}

void Mesh::GetIndexBufferData(IndexBufferData& record) const
{
    record.indices = m_IndexBuffer.empty() ? nullptr : reinterpret_cast<const std::uint16_t*>(m_IndexBuffer.data());
    record.count = std::uint32_t(m_IndexBuffer.size() / 2);
    record.topologyMask = 0;
    // Sets one bit for each topology in use. The range test keeps the shift defined for a stray
    // value such as -1.
    for (const SubMesh& sub : m_SubMeshes)
        if (sub.topology >= 0 && sub.topology < kPrimitiveTopologyCount)
            record.topologyMask |= 1u << sub.topology;
}

// Fills a buffer the caller owns and leaves the mesh's own buffer and dirty flags alone. It needs
// the indices in CPU memory and returns false once they are gone.
bool Mesh::CopyToVBO(std::uint32_t channels, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    GetVertexBufferData(vertices, channels);
    vbo.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    vbo.UpdateIndexData(indices);
    return true;
}

// ---- Loading ----------------------------------------------------------------------------------

void Mesh::CheckLoadedData()
{
    // Transfer has already dropped the geometry, so all that is left is the report. Clearing the
    // flag limits it to one for each refused read.
    if (m_CompressedReadRefused)
    {
        ErrorStringObject(FormatString("Mesh '%s' is stored with mesh compression level %d, but its compressed data are "
            "inconsistent; the mesh has no geometry.", GetName(), int(m_MeshCompression)), this);
        m_CompressedReadRefused = false;
        return;
    }
    if (m_VertexData.HadReadError())
    {
        // One report for the mesh: indices and skin of refused vertices have nothing to point at.
        ErrorStringObject(FormatString("Mesh '%s': its stored vertex data are inconsistent and were dropped.", GetName()), this);
        m_IndexBuffer.clear_dealloc();
        for (SubMesh& sub : m_SubMeshes)
            sub = SubMesh();
        m_Skin.clear_dealloc();
        return;
    }

    const std::uint32_t vertexCount = m_VertexData.GetVertexCount();
    const std::uint64_t indexCount = m_IndexBuffer.size() / 2;
    std::string indexProblem;
    // The first problem found ends the loops below through their conditions, so a damaged mesh
    // gives one message about its indices and not thousands.
    if ((m_IndexBuffer.size() & 1) != 0)
        indexProblem = FormatString("an odd index byte count %zu", std::size_t(m_IndexBuffer.size())).c_str();
    for (std::size_t s = 0; s < m_SubMeshes.size() && indexProblem.empty(); ++s)
    {
        const SubMesh& sub = m_SubMeshes[s];
        // A sub-mesh at byte 12 with 30 indices needs 12 / 2 + 30 = 36 indices in the buffer. The
        // sum is made in 64 bits, so large stored values cannot wrap round and pass. This check
        // must come before the loop that reads the indices.
        if ((sub.firstByte & 1) || sub.topology < 0 || sub.topology >= kPrimitiveTopologyCount ||
            std::uint64_t(sub.firstByte) / 2 + sub.indexCount > indexCount)
        {
            indexProblem = FormatString("sub-mesh %zu: first byte %u, %u indices, topology %d, of %llu indices", s,
                unsigned(sub.firstByte), unsigned(sub.indexCount), int(sub.topology), static_cast<unsigned long long>(indexCount)).c_str();
            break;
        }
        const std::uint16_t* indices = reinterpret_cast<const std::uint16_t*>(m_IndexBuffer.data() + sub.firstByte);
        for (std::uint32_t i = 0; i < sub.indexCount && indexProblem.empty(); ++i)
            if (indices[i] >= vertexCount)
                indexProblem = FormatString("sub-mesh %zu: index %u is %u, of %u vertices", s, unsigned(i), unsigned(indices[i]),
                    unsigned(vertexCount)).c_str();
    }
    if (!indexProblem.empty())
    {
        ErrorStringObject(FormatString("Mesh '%s': its stored index data are inconsistent and were dropped (%s); the mesh draws nothing.",
            GetName(), indexProblem.c_str()), this);
        // One bad sub-mesh drops the indices of the whole mesh, and resetting the entries keeps
        // them from pointing into the freed buffer. The vertices are kept.
        m_IndexBuffer.clear_dealloc();
        for (SubMesh& sub : m_SubMeshes)
            sub = SubMesh();
    }
    else
    {
        // The stored firstVertex and vertexCount are not relied on; they are worked out again from
        // the checked indices.
        for (int i = 0; i < int(m_SubMeshes.size()); ++i)
            UpdateSubMeshVertexRange(i);
    }

    if (!m_Skin.empty())
    {
        // The size has to be compared here, before AwakeAfterLoad formats the vertices:
        // FormatVertices can resize a skin to the vertex count, which would hide a mismatch.
        bool skinBad = m_Skin.size() != vertexCount;
        for (std::size_t i = 0; i < m_Skin.size() && !skinBad; ++i)
            for (int k = 0; k < 4 && !skinBad; ++k)
                skinBad = m_Skin[i].boneIndex[k] < 0;
        if (skinBad)
        {
            ErrorStringObject(FormatString("Mesh '%s': its stored skin does not fit its vertices and was dropped (%zu influences "
                "for %u vertices).", GetName(), std::size_t(m_Skin.size()), unsigned(vertexCount)), this);
            m_Skin.clear_dealloc();
        }
    }
}

void Mesh::ThreadAwake()
{
    // Either of the two bits in the mask is enough; a mesh with neither skips the work.
    if (m_MeshUsageFlags & 0x6)
        if (auto prepareCollisionData = MESH_UPPER_SERVICE(prepareCollisionData))
            prepareCollisionData(*this, m_MeshUsageFlags);
}

void Mesh::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    ClearSkinCache();
    // The check precedes everything that follows indices, namely the collision service and the
    // upload. Its order relative to ResizeVertices matters too, as it may drop the skin and with
    // it the need for the skinned layout.
    if (m_NeedsLoadCheck || (mode & kDidLoadFromDisk))
        CheckLoadedData();
    m_NeedsLoadCheck = false;
    if (auto awakeCollisionData = MESH_UPPER_SERVICE(awakeCollisionData))
        awakeCollisionData(*this, int(mode));
    // Count and channels stay the same; the call converts stored or decompressed vertices to the
    // layout and formats that suit this mesh and device, and returns early when they already
    // match.
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());

    if (m_Skin.empty())
    {
        // An unreadable mesh that gives its vertices back gets its white colours before the upload.
        std::uint32_t wanted = m_VertexData.GetChannelMask();
        // Once the vertices are freed, EnsureColorChannel can no longer add colours, so a later
        // request for them could not be met.
        if (!m_IsReadable && !m_KeepVertices)
            wanted |= kVertexChannelMaskColor;
        UpdateVertexBufferObject(wanted);
        if (!m_IsReadable && m_VBO != nullptr)
        {
            // The CPU copy is given up just when the buffer exists and does not draw from that
            // copy. Vertices and indices are decided separately, each with its own keep flag.
            if (!m_KeepVertices && !m_VBO->DrawsFromCpuVertices())
            {
                m_VertexData.FreeData();
                m_VBO->UnloadSourceVertices();
            }
            if (!m_KeepIndices && !m_VBO->DrawsFromCpuIndices() && !m_IndexBuffer.empty())
            {
                m_IndexBuffer.clear_dealloc();
                // Tells an index buffer emptied on purpose from a mesh that had no indices.
                // Without it UpdateVertexBufferObject would take the mesh for an empty one and
                // delete the buffer.
                m_IndicesOnDevice = true;
            }
        }
    }
    // The number is taken on the first awake, kept through later reloads and given back in the
    // destructor.
    if (m_MeshID == 0)
        m_MeshID = MeshIDPool().Allocate();
}

// ---- Registration -----------------------------------------------------------------------------

Object* Mesh::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<Mesh>(label);
}

void Mesh::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Mesh), sizeof(Mesh), &Mesh::CreateInstance);
}

// This and the next function do nothing; they exist because the registration below takes their
// addresses.
void Mesh::InitializeClass() {}
void Mesh::CleanupClass() {}

void RegisterClass_Mesh()
{
    // Hands over the callbacks without running them here; the class record itself is made when
    // RegisterClassRecord is called.
    RegisterClassCallbacks(ClassID(Mesh), &Mesh::RegisterClassRecord, &Mesh::InitializeClass, nullptr, &Mesh::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(Mesh);
