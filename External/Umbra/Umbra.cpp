/*
 * Answers visibility queries without any visibility data: a query lists the object indices in
 * order, and the culling is left to the caller's own frustum test. Queries and occlusion buffers
 * are built in place inside memory the caller owns. The attach and set calls mostly store
 * pointers, so the gate states, planes, matrix and buffers behind them must stay alive while they
 * are in use. Neither the attached gates and buffer nor the camera changes what a query lists.
 */
#include "External/Umbra/Umbra.h"

#include <new>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"

namespace Umbra
{
    class OcclusionBuffer
    {
    };

    class Query
    {
    public:
        // Keeps a reference, so the data must outlive the query.
        explicit Query(const OcclusionData& queryData) : data(queryData) {}
        const OcclusionData& data;
        const GateStates* gates = nullptr;
        OcclusionBuffer* buffer = nullptr;
        int status = 0;
    };

    static_assert(sizeof(Query) <= kQueryMemorySize, "the query fits its block");

    OcclusionData* LoadOcclusionData(const std::uint8_t* bytes, std::size_t length)
    {
        (void)bytes;
        (void)length;
        return nullptr;
    }

    void FreeOcclusionData(OcclusionData* data)
    {
        delete data;
    }

    std::size_t GetGateStateSize(const OcclusionData& data)
    {
        // Whole 32-bit words: 32 gates give 63 / 8 = 7, rounded down to 4 bytes; 33 give 64 / 8 =
        // 8. No gates, or a negative count, gives 0.
        const std::size_t gates = std::size_t(data.GetGateCount() > 0 ? data.GetGateCount() : 0);
        return ((gates + 31) / 8) & ~std::size_t(3);
    }

    void InitGateStates(GateStates& states, std::uint32_t* buffer, std::size_t size)
    {
        states.bits = buffer;
        states.size = size;
    }

    void SetGateState(GateStates& states, int gateIndex, bool open)
    {
        // The size is in bytes, hence the division by 4. Gate 37 is bit 5 of word 1 and needs at
        // least 8 bytes; an index outside the buffer is ignored.
        if (gateIndex < 0 || std::size_t(gateIndex / 32) >= states.size / 4)
            return;
        const std::uint32_t bit = 1u << (gateIndex & 31);
        if (open)
            states.bits[gateIndex / 32] |= bit;
        else
            states.bits[gateIndex / 32] &= ~bit;
    }

    void InitIndexList(IndexList& list, std::int32_t* buffer, int capacity)
    {
        list.indices = buffer;
        list.capacity = capacity;
        list.size = 0;
    }

    void InitCamera(Camera& camera)
    {
        camera = Camera();
    }

    void SetCamera(Camera& camera, const Plane* extraPlanes, int extraPlaneCount, const Matrix4x4f& worldToClip,
        const Vector3f& position)
    {
        camera.extraPlanes = extraPlanes;
        camera.extraPlaneCount = extraPlaneCount;
        camera.worldToClip = worldToClip.GetPtr();
        camera.position[0] = position.x;
        camera.position[1] = position.y;
        camera.position[2] = position.z;
    }

    OcclusionBuffer* InitOcclusionBuffer(void* memory)
    {
        return new (memory) OcclusionBuffer();
    }

    bool TestBox(const OcclusionBuffer& buffer, const Vector3f& minimum, const Vector3f& maximum)
    {
        (void)buffer;
        (void)minimum;
        (void)maximum;
        return true;
    }

    Query* CreateQuery(void* memory, const OcclusionData& data)
    {
        return new (memory) Query(data);
    }

    void DestroyQuery(Query* query)
    {
        // Ends the object only; the block it was built in stays with the caller.
        if (query != nullptr)
            query->~Query();
    }

    void AttachGateStates(Query& query, const GateStates* states)
    {
        query.gates = states;
    }

    void AttachOcclusionBuffer(Query& query, OcclusionBuffer* buffer)
    {
        query.buffer = buffer;
    }

    void QueryVisibility(Query& query, int queryMode, IndexList& output, const Camera& camera)
    {
        (void)queryMode;
        (void)camera;
        // No visibility structure: every static object is a candidate for the frustum test.
        const int count = query.data.GetObjectCount();
        // Old contents are dropped first. A short list is cut, not overrun: 5 objects with
        // capacity 3 give 0, 1, 2.
        output.size = 0;
        for (int i = 0; i < count && output.size < output.capacity; ++i)
            output.indices[output.size++] = i;
        query.status = 0;
    }

    int GetQueryStatus(const Query& query)
    {
        return query.status;
    }
}
