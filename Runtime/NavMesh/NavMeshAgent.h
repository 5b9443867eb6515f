#pragma once
// The component side of a crowd agent. An enabled agent on an active game object registers with
// the navigation manager and joins the crowd; each frame, after the crowd step, the manager calls
// UpdateFromCrowd, which writes the crowd's position and a turned heading into the Transform.
// The agent owns nothing of the crowd but its slot index, which the manager resets to -1 before it
// releases or replaces the crowd's storage. Main thread only.
//
// The class number 195 is reserved for the agent (the message bit it silences while it moves its
// own Transform); the class itself is not registered with the class registry in this player.

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/NavCrowd.h"

class Transform;

enum { kNavMeshAgentClassID = 195 };

class NavMeshAgent : public Behaviour
{
public:
    enum StateFlags
    {
        kUpdatePosition = 1 << 0,
        kUpdateRotation = 1 << 1,
        kDestinationReached = 1 << 2,
        kStopRequested = 1 << 3,
        kHoldRotation = 1 << 4
    };

    explicit NavMeshAgent(MemLabelId label);
    ~NavMeshAgent() override;
    int GetClassID() const override { return kNavMeshAgentClassID; }

    void AddToManager() override;
    void RemoveFromManager() override;

    void AddToCrowd();
    void RemoveFromCrowd();
    bool SetDestination(const Vector3f& point);
    float GetRemainingDistance();
    void UpdateFromCrowd(float deltaTime);
    NavCrowdAgentParams GetCrowdParams() const;
    const NavQueryFilter* GetFilter() const;

    bool IsOnOffMeshLink() const;
    bool HasValidPath() const;
    bool IsPathPartial() const;
    bool IsPathStale() const;
    bool HasPath() const;

    // The manager is going away.
    void ForgetManager() { m_CrowdIndex = -1; m_TargetPolygon = (NavPolyRef)-1; m_Registered = false; }

    int GetCrowdIndex() const { return m_CrowdIndex; }
    NavPolyRef GetTargetPolygon() const { return m_TargetPolygon; }
    const Vector3f& GetDestination() const { return m_Destination; }
    float GetHeading() const { return m_Heading; }
    unsigned char GetStateFlags() const { return m_StateFlags; }
    void SetStateFlags(unsigned char flags) { m_StateFlags = flags; }

    // Settings (serialized form and defaults are not part of this player).
    void SetRadius(float radius) { m_Radius = radius; }
    void SetHeight(float height) { m_Height = height; }
    void SetBaseOffset(float offset) { m_BaseOffset = offset; }
    void SetSpeed(float speed) { m_Speed = speed; }
    void SetAngularSpeed(float degreesPerSecond) { m_AngularSpeed = degreesPerSecond; }
    void SetAcceleration(float acceleration) { m_Acceleration = acceleration; }
    void SetStoppingDistance(float distance) { m_StoppingDistance = distance; }
    void SetObstacleAvoidanceType(int type) { m_ObstacleAvoidanceType = type; }
    void SetWalkableMask(std::uint32_t mask) { m_WalkableMask = mask; }
    void SetAvoidancePriority(int priority) { m_AvoidancePriority = priority; }
    void SetAutoTraverseOffMeshLink(bool value) { m_AutoTraverseOffMeshLink = value ? 1 : 0; }
    void SetAutoBraking(bool value) { m_AutoBraking = value ? 1 : 0; }
    void SetAutoRepath(bool value) { m_AutoRepath = value ? 1 : 0; }
    void SetHeadingForTests(float heading) { m_Heading = heading; }

private:
    Transform* GetTransform() const;
    NavCrowd* GetCrowd() const;
    void UpdateRotation(float deltaTime, const NavCrowdAgent& crowdAgent);

    Vector3f m_Destination;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Heading;
    float m_Acceleration;
    float m_StoppingDistance;
    int m_CrowdIndex;
    NavPolyRef m_TargetPolygon;
    int m_ObstacleAvoidanceType;
    std::uint32_t m_WalkableMask;
    int m_AvoidancePriority;
    unsigned char m_AutoTraverseOffMeshLink;
    unsigned char m_AutoBraking;
    unsigned char m_AutoRepath;
    unsigned char m_StateFlags;
    bool m_Registered;
};
