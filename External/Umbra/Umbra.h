#pragma once
// Our layer for the occlusion-culling kit: the operations the renderer scene and the scene settings
// call, under the kit's roles. This layer carries no visibility structure of its own and accepts
// no stored blob (LoadOcclusionData answers null), so levels cull by frustum only. The data object
// is an interface so that tests can stand a double of the kit's data behind it and exercise the
// engine's mapping of static objects onto scene nodes.
//
// With data present the query answers every static object as a candidate with status 0 (each is
// then tested against the camera's planes), and the box test answers "may be visible": the
// engine's results are then exactly those of frustum culling.

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
struct Plane;
struct Vector3f;

namespace Umbra
{
    // Sizes of the blocks the engine hands the kit.
    enum : std::size_t
    {
        kQueryMemorySize = 118784,
        kOcclusionBufferSize = 34816
    };

    // Loaded occlusion data: static objects and portals (gates), each with a user index.
    class OcclusionData
    {
    public:
        virtual ~OcclusionData() = default;
        // The blob's byte length and bytes (for writing it back).
        virtual std::size_t GetSize() const = 0;
        virtual const std::uint8_t* GetBytes() const = 0;
        virtual int GetObjectCount() const = 0;
        virtual int GetObjectUserIndex(int objectIndex) const = 0;
        virtual int GetGateCount() const = 0;
        virtual int GetGateUserIndex(int gateIndex) const = 0;
    };

    // A kit-owned copy of the bytes, or null when they are not valid occlusion data (this layer
    // reads no format: always null).
    OcclusionData* LoadOcclusionData(const std::uint8_t* bytes, std::size_t length);
    void FreeOcclusionData(OcclusionData* data);
    // Bytes of the gate bit buffer: ((gates + 31) / 8) rounded down to a multiple of 4.
    std::size_t GetGateStateSize(const OcclusionData& data);

    // Portal open states, one bit per gate.
    struct GateStates
    {
        std::uint32_t* bits = nullptr;
        std::size_t size = 0;
    };
    void InitGateStates(GateStates& states, std::uint32_t* buffer, std::size_t size);
    void SetGateState(GateStates& states, int gateIndex, bool open);

    // An output list of object indices over a caller's buffer.
    struct IndexList
    {
        std::int32_t* indices = nullptr;
        int capacity = 0;
        int size = 0;
    };
    void InitIndexList(IndexList& list, std::int32_t* buffer, int capacity);

    // The view a query is made for.
    struct Camera
    {
        const Plane* extraPlanes = nullptr;
        int extraPlaneCount = 0;
        const float* worldToClip = nullptr;  // 16 floats, column-major
        float position[3] = { 0.0f, 0.0f, 0.0f };
    };
    void InitCamera(Camera& camera);
    void SetCamera(Camera& camera, const Plane* extraPlanes, int extraPlaneCount, const Matrix4x4f& worldToClip,
        const Vector3f& position);

    class OcclusionBuffer;
    // Builds the working buffer in a caller's kOcclusionBufferSize-byte block.
    OcclusionBuffer* InitOcclusionBuffer(void* memory);
    // True when the box may be visible.
    bool TestBox(const OcclusionBuffer& buffer, const Vector3f& minimum, const Vector3f& maximum);

    class Query;
    // Builds a query object for the data in a caller's kQueryMemorySize-byte block.
    Query* CreateQuery(void* memory, const OcclusionData& data);
    void DestroyQuery(Query* query);
    void AttachGateStates(Query& query, const GateStates* states);
    void AttachOcclusionBuffer(Query& query, OcclusionBuffer* buffer);
    // Lists the visible static objects.
    void QueryVisibility(Query& query, int queryMode, IndexList& output, const Camera& camera);
    // 1: the listed objects need no further frustum test.
    int GetQueryStatus(const Query& query);
}
