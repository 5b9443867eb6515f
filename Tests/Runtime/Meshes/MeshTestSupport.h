/*
 * Gives mesh tests a started engine, ready-made meshes and a listener that logs mesh messages by
 * name. The fixture's SetUp calls EnsureEngine, which hands the user class's registration to
 * engine start-up, so it must run before a MeshUser can receive anything. Make records its mesh in
 * m_Objects, which TearDown destroys, while NewMesh and LoadMesh leave destruction to the caller.
 * SetGeometry writes vertices and indices through raw pointers, then refreshes vertex ranges,
 * bounds and dirty channels.
 */
#pragma once
// Meshes in tests: the engine's class list and messages once per process, a recording user that
// keeps the mesh messages it receives, and meshes built by code.

#include "Tests/Common/EngineClasses.h"
#include "Tests/Common/LogCapture.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/ObjectDataUtility.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace meshtest
{
// A class ID no engine class uses.
const int kMeshUserClassID = 219;

class MeshUser : public NamedObject
{
public:
    explicit MeshUser(MemLabelId label) : NamedObject(label), node(this) {}
    int GetClassID() const override { return kMeshUserClassID; }
    std::vector<std::string> messages;
    Mesh::UserNode node;
};

// Handlers are registered for kMeshUserClassID alone, which is what makes the static_cast valid.
// Storing names lets a test compare whole message lists in arrival order.
inline void RecordMeshMessage(Object* receiver, int messageID, MessagePayload&)
{
    static_cast<MeshUser*>(receiver)->messages.push_back(GetMessageHandler().MessageIDToName(messageID));
}

inline void RegisterMeshUserClass()
{
    RegisterClass(kMeshUserClassID, ClassID(NamedObject), "MeshTestUser", int(sizeof(MeshUser)), nullptr, false);
}

inline void InitializeMeshUserClass()
{
    RegisterMessageHandler(kMeshUserClassID, kDidModifyMesh, &RecordMeshMessage, 0);
    RegisterMessageHandler(kMeshUserClassID, kDidModifyBounds, &RecordMeshMessage, 0);
    RegisterMessageHandler(kMeshUserClassID, kDidDeleteMesh, &RecordMeshMessage, 0);
}

inline void RegisterMeshUserClassCallbacks()
{
    RegisterClassCallbacks(kMeshUserClassID, &RegisterMeshUserClass, &InitializeMeshUserClass, nullptr, nullptr);
}

inline void EnsureEngine()
{
    StartEngineClassesOnce(&RegisterMeshUserClassCallbacks);
}

// Every message of the capture, one a line (for failure output).
inline std::string Joined(const LogCapture& log)
{
    std::string text;
    for (const std::string& message : log.GetMessages())
        text += message + "\n";
    return text;
}

inline Mesh* NewMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemGeometry, kCreateObjectDefault));
    // Reset comes before the awake, which is where a new mesh takes its mesh ID.
    mesh->Reset();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

// Meshes made by a test, destroyed after it.
class MeshObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureEngine(); }
    void TearDown() override
    {
        // The list is not checked for meshes already gone, so a test that destroys a tracked mesh
        // itself must first take it out of m_Objects.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }
    Mesh* Make()
    {
        Mesh* mesh = NewMesh();
        m_Objects.push_back(mesh);
        return mesh;
    }
    std::vector<Object*> m_Objects;
};

// Read from stored bytes as a file load does, then woken.
inline Mesh* LoadMesh(const dynamic_array<UInt8>& bytes)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh), 0, kMemGeometry, kCreateObjectDefault));
    mesh->Reset();
    // Reading comes between Reset and the awake, so stored values replace the reset ones and the
    // awake works on loaded data.
    ReadObjectFromBuffer(*mesh, bytes, kLoadFromSerializedFile | kReadWriteFromSerializedFile);
    mesh->AwakeAfterLoad(kDidLoadFromDisk);
    return mesh;
}

struct Vertex
{
    float position[3];
    std::uint8_t color[4];
    float uv[2];
};

// Sets the mesh to the vertices (position, colour, UV0) and one triangle list per index list.
inline void SetGeometry(Mesh& mesh, const std::vector<Vertex>& vertices, const std::vector<std::vector<std::uint16_t>>& subMeshes,
    std::uint32_t channels = kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord0)
{
    mesh.ResizeVertices(std::uint32_t(vertices.size()), channels);
    VertexData& data = mesh.GetVertexData();
    for (std::size_t i = 0; i < vertices.size(); ++i)
    {
        // A channel left out of the mask has no pointer and is skipped. Vertices are stepped by
        // the channel's stride, not by the element size, because channels can be interleaved in
        // one stream.
        if (std::uint8_t* p = data.GetChannelPointer(kVertexChannelVertex))
            std::memcpy(p + i * std::size_t(data.GetChannelStride(kVertexChannelVertex)), vertices[i].position, 12);
        if (std::uint8_t* p = data.GetChannelPointer(kVertexChannelColor))
            std::memcpy(p + i * std::size_t(data.GetChannelStride(kVertexChannelColor)), vertices[i].color, 4);
        if (std::uint8_t* p = data.GetChannelPointer(kVertexChannelTexCoord0))
            std::memcpy(p + i * std::size_t(data.GetChannelStride(kVertexChannelTexCoord0)), vertices[i].uv, 8);
    }
    auto& buffer = mesh.GetIndexBuffer();
    auto& subs = mesh.GetSubMeshes();
    // A reset mesh already has one empty sub-mesh; without clearing, the new ones would start at
    // index 1.
    buffer.clear();
    subs.clear();
    for (const auto& indices : subMeshes)
    {
        SubMesh sub;
        // firstByte counts bytes, not indices: lists of 3 and 6 indices start at 0 and 6 and leave
        // an 18-byte buffer.
        sub.firstByte = std::uint32_t(buffer.size());
        sub.indexCount = std::uint32_t(indices.size());
        const std::size_t at = buffer.size();
        buffer.resize_uninitialized(at + indices.size() * 2);
        if (!indices.empty())
            std::memcpy(buffer.data() + at, indices.data(), indices.size() * 2);
        subs.push_back(sub);
        // The range is updated by sub-mesh index, so the sub-mesh must already be in the list.
        mesh.UpdateSubMeshVertexRange(int(subs.size()) - 1);
    }
    mesh.RecalculateLocalBounds();
    mesh.SetChannelsDirty(data.GetChannelMask(), true);
}

// A quad over [-0.5, 0.5]^2 with four corner colours (red, green, blue, white) and a 0..1 UV square.
inline std::vector<Vertex> ColoredQuad(float size = 0.5f)
{
    return { { { -size, -size, 0 }, { 255, 0, 0, 255 }, { 0, 0 } }, { { size, -size, 0 }, { 0, 255, 0, 255 }, { 1, 0 } },
        { { size, size, 0 }, { 0, 0, 255, 255 }, { 1, 1 } }, { { -size, size, 0 }, { 255, 255, 255, 255 }, { 0, 1 } } };
}
} // namespace meshtest
