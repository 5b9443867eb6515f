#pragma once

// Mesh (class 43): the triangle-mesh asset. Vertex data in channels and streams, sub-meshes over
// one buffer of 16-bit indices, bind poses and per-vertex bone weights for skinning, blend
// shapes, local bounds, and the flags that decide how it is stored and kept in memory.
//
// Every change of vertex or index data goes through SetChannelsDirty, which tells the object
// users ("OnDidModifyMesh"); bounds changes send "OnDidModifyMeshBounds", release sends
// "OnDidModifyMeshDelete". Data read from files are checked when the mesh wakes: sub-meshes that
// point outside the indices, indices past the vertices and skins of the wrong length or with
// negative bone indices are dropped with one error naming the mesh. Main thread only, except
// reading and ThreadAwake on the loading thread.

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/MeshEntryPoints.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>
#include <vector>

class VBO;
struct MessageIdentifier;

// Each component clamped to 0..1, times 255, plus 0.5, truncated; NaN gives 0.
ColorRGBA ColorRGBAFromColorRGBAf(const ColorRGBAf& color);

struct SubMesh
{
    std::uint32_t firstByte = 0;
    std::uint32_t indexCount = 0;
    std::int32_t topology = kPrimitiveTriangles;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    AABB localAABB = AABB::zero;

    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShape
{
    std::string name;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    Vector3f aabbMinDelta = Vector3f(0, 0, 0);
    Vector3f aabbMaxDelta = Vector3f(0, 0, 0);
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeVertex
{
    Vector3f vertex = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);
    std::int32_t index = 0;

    static const char* GetTypeString() { return "MeshBlendShapeVertex"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BoneInfluence
{
    float weight[4] = { 0, 0, 0, 0 };
    std::int32_t boneIndex[4] = { 0, 0, 0, 0 };

    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BoneInfluence) == 32, "bone influence layout");

struct BoneInfluence2
{
    float weight[2];
    std::int32_t boneIndex[2];
};
static_assert(sizeof(BoneInfluence2) == 16, "two-bone influence layout");

class Mesh : public NamedObject
{
    DECLARE_OBJECT_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef ListNode<Object> UserNode;

    explicit Mesh(MemLabelId label);
    ~Mesh() override;

    bool ReleaseMainThreadResources() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ThreadAwake() override;
    bool HasNoObjectReferences() const override { return true; }

    // --- Vertex layout ---
    void ResizeVertices(std::uint32_t vertexCount, std::uint32_t channels);
    // Re-lays the vertex data out when anything differs; answers the channels added.
    std::uint32_t FormatVertices(std::uint32_t vertexCount, std::uint32_t channels, const VertexStreamsLayout& layout,
        const VertexChannelFormats& formats);
    const VertexStreamsLayout& GetStreamsLayout() const;
    const VertexChannelFormats& GetVertexFormats() const;
    void UpdateVertexFormat();
    // Vertex, Normal, TexCoord0 and Tangent zero, Color opaque white, TexCoord1 a copy of
    // TexCoord0 (zero without it).
    void InitChannelsToDefault(std::uint32_t firstVertex, std::uint32_t count, std::uint32_t channels);

    // --- Changes ---
    void SetChannelsDirty(std::uint32_t vertexChannels, bool indices);
    void NotifyObjectUsers(const MessageIdentifier& message);
    void AddObjectUser(UserNode& node) { m_ObjectUsers.push_back(node); }
    void WaitOnRenderThreadUse();
    // Skinning places a fence while the device may still read the vertex data.
    void SetRenderFence(std::uint32_t fence) { m_RenderFence = fence; m_FencePending = true; }
    bool GetVerticesDirty() const { return m_VerticesDirty; }
    bool GetIndicesDirty() const { return m_IndicesDirty; }
    void ClearDirtyFlags() { m_VerticesDirty = m_IndicesDirty = false; }

    // --- Bounds ---
    void RecalculateLocalBounds();
    void RecalculateSubmeshBounds(int index);
    void UpdateSubMeshVertexRange(int index);
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& bounds);

    // --- Queries ---
    std::uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    std::uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    const std::uint16_t* GetSubMeshIndices(int index) const;
    int GetPrimitiveCount() const;
    // The indices of all sub-meshes as one triangle list (strips and quads converted; lines and
    // points have none).
    void GetTriangles(std::vector<std::int32_t>& triangles) const;
    bool GetTriangle(int n, std::int32_t out[3]) const;

    // --- Skin ---
    // One, two or four influences per vertex; null for another count or an empty skin.
    const void* GetSkinInfluence(int bonesPerVertex);
    int GetMaxBoneIndex();
    // The smallest bone index of the skin (0 without one).
    int GetMinBoneIndex();
    // One box per bind pose from the vertices the bone moves.
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();
    void ClearSkinCache();
    // A skin with a negative bone index, or not one per vertex, is refused (error, false).
    bool SetBoneWeights(const BoneInfluence* weights, std::uint32_t count);

    // --- Editing (the operations behind the script members) ---
    // The vertex-channel setters do nothing at all while m_StreamCompression is not 0. Every
    // refusal logs its message and leaves the mesh unchanged.
    // More than 65535 vertices, or fewer than an index in use, are refused. A changed count
    // recomputes the bounds; new vertices of the other channels get their defaults.
    void SetVertices(const Vector3f* vertices, std::uint32_t count);
    // An empty array removes the channel; any other count must be the vertex count.
    void SetNormals(const Vector3f* normals, std::uint32_t count);
    void SetTangents(const Vector4f* tangents, std::uint32_t count);
    // Channel 0 is TexCoord0, 1 TexCoord1.
    void SetUV(int channel, const Vector2f* uv, std::uint32_t count);
    void SetColors32(const ColorRGBA* colors, std::uint32_t count);
    // Each component clamped to 0..1, times 255, plus 0.5, truncated; NaN gives 0.
    void SetColors(const ColorRGBAf* colors, std::uint32_t count);
    // The channel copied out as floats whatever its stored format (empty when absent).
    template<class T>
    void GetChannel(int channel, std::vector<T>& out) const;
    void GetColors32(std::vector<ColorRGBA>& out) const;
    void GetColors(std::vector<ColorRGBAf>& out) const;

    // One empty sub-mesh, no blend shapes, indices or skin; the vertex count becomes 0 with the
    // channels kept, or the vertex data go. Bind poses and the bounds stay.
    void Clear(bool keepVertexLayout);
    int GetSubMeshCount() const { return int(m_SubMeshes.size()); }
    // False (with an error, nothing changed) for a count no mesh could hold.
    bool SetSubMeshCount(std::uint32_t count);
    enum SetSubMeshIndicesOptions
    {
        kIndices16Bit = 1,
        kRebuildCollision = 4
    };
    // The sub-mesh's indices become the given ones (32-bit unless kIndices16Bit) with the
    // topology (0-5); its vertex range and bounds are recomputed. False, with the message of the
    // first failing check, when the array is null, the sub-mesh or the topology does not exist, a
    // triangle list is not whole triangles or an index is not a vertex (negative ones included).
    bool SetSubMeshIndices(int subMesh, const void* indices, std::uint32_t count, int topology, int options);
    // Script indices as a triangle list, or another topology.
    bool SetTriangles(const std::int32_t* indices, std::uint32_t count, int subMesh, int topology = kPrimitiveTriangles)
    {
        return SetSubMeshIndices(subMesh, indices, count, topology, kRebuildCollision);
    }
    // The sub-mesh's triangles (quads split, strips unrolled without degenerate triangles, whole
    // quads only) after what `out` holds; lines and points as they are stored.
    void AppendTriangles(int subMesh, std::vector<std::int32_t>& out) const;
    void GetTrianglesOfSubMesh(int subMesh, std::vector<std::int32_t>& out) const;
    // The stored indices whatever the topology; empty (with an error) for a sub-mesh that does
    // not exist.
    void GetIndices(int subMesh, std::vector<std::int32_t>& out) const;
    void SetBindPoses(const Matrix4x4f* matrices, std::uint32_t count);
    void SetBounds(const AABB& bounds) { SetLocalAABB(bounds); }
    // The mesh's and every sub-mesh's bounds from the positions, then "OnDidModifyMeshBounds".
    void RecalculateBounds();
    // Area-weighted normals over the triangles of all sub-meshes.
    void RecalculateNormals();

    // Copy of the source with its positions, normals and tangents through the matrix (normals by
    // its inverse transpose, normalised).
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // --- Data ---
    VertexData& GetVertexData() { return m_VertexData; }
    const VertexData& GetVertexData() const { return m_VertexData; }
    dynamic_array<std::uint8_t>& GetIndexBuffer() { return m_IndexBuffer; }
    const dynamic_array<std::uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    dynamic_array<SubMesh>& GetSubMeshes() { return m_SubMeshes; }
    const dynamic_array<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    dynamic_array<Matrix4x4f>& GetBindPoses() { return m_BindPose; }
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_BindPose; }
    const dynamic_array<BoneInfluence>& GetSkin() const { return m_Skin; }
    std::vector<MeshBlendShape>& GetShapes() { return m_Shapes; }
    dynamic_array<MeshBlendShapeVertex>& GetShapeVertices() { return m_ShapeVertices; }
    int GetMeshID() const { return m_MeshID; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = std::uint8_t(level); }
    int GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(int level) { m_StreamCompression = std::uint8_t(level); }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }
    bool IsDynamic() const { return m_IsDynamic; }
    void MarkDynamic() { m_IsDynamic = true; }
    VBO* GetSharedVBO() const { return m_VBO; }

    // --- Vertex buffer ---
    // The VBO holding at least the channels (0 counts as Vertex), created or refilled as needed;
    // null for a mesh without indices. Renderers call it before every draw.
    VBO* GetVBOForChannels(std::uint32_t channels);
    // Creates, fills or (without indices) deletes the VBO.
    void UpdateVertexBufferObject(std::uint32_t channels);
    // The upload records. Asking for Color on a mesh without one gives it an opaque white Color
    // channel (when its CPU data are present); an absent TexCoord1 reads TexCoord0.
    void GetVertexBufferData(VertexBufferData& record, std::uint32_t channels);
    void GetIndexBufferData(IndexBufferData& record) const;
    // Fills another buffer (a skinned renderer's own) with this mesh's data; false without indices.
    bool CopyToVBO(std::uint32_t channels, VBO& vbo);
    // Color added and filled with opaque white when asked for and absent (CPU data present).
    void EnsureColorChannel(std::uint32_t channels);
    std::uint32_t GetVBOChannels() const { return m_VBOChannels; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    friend struct CompressedMesh;
    // The shared shape of the channel setters: removal for an empty array, the size check with
    // the element's name, the channel added when absent, the elements copied in. True when the
    // elements were stored.
    bool SetChannelArray(int channel, const char* elementName, const void* elements, std::uint32_t elementBytes,
        std::uint32_t count);
    void CopyChannelAsFloats(int channel, float* out, int dimension) const;
    // Drops what stored data would make reads run outside the indices, vertices or bones.
    void CheckLoadedData();
    // The index buffer is present on the CPU or, after it was freed, on the device.
    bool HasIndices() const { return !m_IndexBuffer.empty() || m_IndicesOnDevice; }

    VertexData m_VertexData;
    std::uint8_t m_MeshCompression;
    std::uint8_t m_StreamCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    std::int32_t m_MeshID;
    std::int32_t m_MeshUsageFlags;
    dynamic_array<std::uint8_t> m_IndexBuffer;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPose;
    std::vector<MeshBlendShape> m_Shapes;
    dynamic_array<MeshBlendShapeVertex> m_ShapeVertices;
    std::vector<MinMaxAABB> m_CachedBonesAABB;
    dynamic_array<BoneInfluence> m_Skin;
    dynamic_array<BoneInfluence2> m_CachedSkin2;
    dynamic_array<std::int32_t> m_CachedSkin1;
    std::int32_t m_MaxBoneIndex;
    std::int32_t m_MinBoneIndex;
    AABB m_LocalAABB;
    List<Object> m_ObjectUsers;
    std::uint32_t m_RenderFence;
    bool m_FencePending;
    VBO* m_VBO;
    std::uint32_t m_VBOChannels;
    bool m_VerticesDirty;
    bool m_IndicesDirty;
    bool m_IsDynamic;
    // The last read found the geometry in the compressed record (reported when the mesh wakes).
    bool m_CompressedReadRefused;
    // The data were read since the last wake (checked then).
    bool m_NeedsLoadCheck;
    // The CPU indices were freed after upload; the VBO keeps them.
    bool m_IndicesOnDevice;
};
