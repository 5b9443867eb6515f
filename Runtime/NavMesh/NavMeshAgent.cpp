/*
 * Ties a component to an agent slot in the crowd simulation. Registration with the manager also
 * tries to place the agent on the mesh; if that succeeds, the crowd index it receives is the key
 * for the later crowd calls. Destinations are snapped to the mesh and passed to the crowd, and the
 * per-frame update reads the simulated position and velocity back into the Transform. An index of
 * -1 means the agent is not in the crowd, and the methods that use the index check for it first.
 */
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <cmath>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void LogCallError(const char* operation)
{
    const std::string message = std::string("\"") + operation +
        "\" can only be called on an active agent that has been placed on a NavMesh.";
    LogMessage(message.c_str(), 0, "", __LINE__, LogModeError);
}

// The bit the agent silences while it moves its own Transform.
void SetTransformChangedSupported(bool supported)
{
    MessageHandler* handler = GetMessageHandlerPtr();
    // The switch is keyed by class id, not by instance, so it covers every agent while it is off.
    if (handler && kTransformChanged.messageID >= 0)
        handler->SetMessageHandled(kNavMeshAgentClassID, kTransformChanged.messageID, supported);
}
}  // namespace

// Three values stand for "not set": crowd index -1, target polygon -1, and an infinite heading,
// which makes UpdateRotation read the heading from the Transform first.
NavMeshAgent::NavMeshAgent(MemLabelId label)
    : Behaviour(label), m_Destination(0, 0, 0), m_Radius(0.5f), m_Height(2.0f), m_BaseOffset(0.0f), m_Speed(3.5f),
      m_AngularSpeed(120.0f), m_Heading(INFINITY), m_Acceleration(8.0f), m_StoppingDistance(0.0f), m_CrowdIndex(-1),
      m_TargetPolygon((NavPolyRef)-1), m_ObstacleAvoidanceType(0), m_WalkableMask(0xFFFFFFFFu), m_AvoidancePriority(50),
      m_AutoTraverseOffMeshLink(1), m_AutoBraking(1), m_AutoRepath(1), m_StateFlags(kUpdatePosition | kUpdateRotation),
      m_Registered(false)
{
}

NavMeshAgent::~NavMeshAgent()
{
    if (m_Registered)
        RemoveFromManager();
}

void NavMeshAgent::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManagerImplementation();
    if (!manager)
        return;
    manager->RegisterAgent(*this);
    // Set even if AddToCrowd then fails: the agent stays registered without a crowd slot, and the
    // destructor still unregisters it.
    m_Registered = true;
    AddToCrowd();
}

void NavMeshAgent::RemoveFromManager()
{
    // Gives up the crowd slot and resets the index before the manager forgets the agent.
    RemoveFromCrowd();
    if (NavMeshManager* manager = GetNavMeshManagerImplementation())
        manager->UnregisterAgent(*this);
    m_Registered = false;
}

Transform* NavMeshAgent::GetTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform))) : nullptr;
}

NavCrowd* NavMeshAgent::GetCrowd() const
{
    NavMeshManager* manager = GetNavMeshManagerImplementation();
    return manager ? manager->GetCrowd() : nullptr;
}

NavCrowdAgentParams NavMeshAgent::GetCrowdParams() const
{
    NavCrowdAgentParams params;
    Vector3f scale(1, 1, 1);
    if (Transform* transform = GetTransform())
        scale = transform->GetWorldScaleLossy();
    // The radius follows the larger horizontal scale, ignoring sign: 0.5 with scale x = 2, z = -3
    // gives 1.5. The floor keeps radius and height above zero when the scale is zero.
    params.radius = std::fmax(m_Radius * std::fmax(std::fabs(scale.x), std::fabs(scale.z)), 1e-5f);
    params.height = std::fmax(m_Height * std::fabs(scale.y), 1e-5f);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    // The order is reversed for the crowd: a component priority of 0 becomes 99, and the default
    // 50 becomes 49.
    params.priority = 99 - m_AvoidancePriority;
    // Eight parameter sets: any other number would index past them.
    const int type = m_ObstacleAvoidanceType < 0 ? 0 : (m_ObstacleAvoidanceType > 7 ? 7 : m_ObstacleAvoidanceType);
    params.obstacleAvoidanceType = (unsigned char)type;
    params.walkableMask = m_WalkableMask;
    unsigned char flags = kCrowdSeparation | kCrowdOptimizeVisibility | kCrowdOptimizeTopology;
    // Type 0 means no obstacle avoidance, so the flag is left out; separation stays on.
    if (type != 0)
        flags |= kCrowdObstacleAvoidance;
    if (m_AutoTraverseOffMeshLink & 1)
        flags |= kCrowdAutoTraverseOffMeshLink;
    if (m_AutoBraking & 1)
        flags |= kCrowdAutoBraking;
    params.updateFlags = flags;
    return params;
}

void NavMeshAgent::AddToCrowd()
{
    NavMeshManager* manager = GetNavMeshManagerImplementation();
    if (!manager || !manager->GetNavMeshQuery())
    {
        LogMessage("Failed to create agent because there is no valid NavMesh", 0, "", __LINE__, LogModeWarning);
        return;
    }
    Transform* transform = GetTransform();
    if (!transform)
        return;
    NavCrowd* crowd = manager->GetCrowd();
    const NavCrowdAgentParams params = GetCrowdParams();
    // The crowd tracks a point m_BaseOffset below the Transform's origin in local space.
    // UpdateFromCrowd uses the same local point when it writes the position back, so the two must
    // change together.
    const Vector3f position = transform->TransformPoint(Vector3f(0, -m_BaseOffset, 0));
    const float pos[3] = { position.x, position.y, position.z };
    const int index = crowd->AddAgent(pos, params);
    if (index == -1)
    {
        m_CrowdIndex = -1;
        LogMessage("Failed to create agent because it is not close enough to the NavMesh", 0, "", __LINE__,
            LogModeWarning, GetInstanceID());
        return;
    }
    m_CrowdIndex = index;
    const NavCrowdAgent* agent = crowd->GetAgent(index);
    // The target starts as the polygon the agent stands on, or 0 with an empty corridor. The
    // destination likewise starts at the placed position, not the Transform's.
    m_TargetPolygon = agent->corridor.GetPathCount() > 0 ? agent->corridor.GetFirstPoly() : 0;
    const float* placed = agent->corridor.GetPos();
    m_Destination = Vector3f(placed[0], placed[1], placed[2]);
    // Forgets any heading from an earlier placement, so the next rotation update starts from the
    // Transform.
    m_Heading = INFINITY;
    float costs[NavMeshLayers::kLayerCount];
    NavMeshLayers* layers = GetNavMeshLayers();
    // Without layer settings every area costs 1.
    for (int i = 0; i < NavMeshLayers::kLayerCount; ++i)
        costs[i] = layers ? layers->GetLayerCost(i) : 1.0f;
    crowd->SetAgentAreaCosts(index, costs, NavMeshLayers::kLayerCount);
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (m_CrowdIndex != -1)
    {
        if (NavCrowd* crowd = GetCrowd())
            crowd->RemoveAgent(m_CrowdIndex);
    }
    m_CrowdIndex = -1;
    m_TargetPolygon = (NavPolyRef)-1;
}

const NavQueryFilter* NavMeshAgent::GetFilter() const
{
    NavCrowd* crowd = GetCrowd();
    return crowd && m_CrowdIndex != -1 ? crowd->GetAgentFilter(m_CrowdIndex) : nullptr;
}

bool NavMeshAgent::SetDestination(const Vector3f& point)
{
    NavCrowd* crowd = GetCrowd();
    if (m_CrowdIndex == -1 || !crowd || !crowd->GetNavMeshQuery())
    {
        LogCallError("SetDestination");
        return false;
    }
    // point may be m_Destination itself, as when UpdateFromCrowd repaths, so it is copied here
    // before the member is written.
    const float p[3] = { point.x, point.y, point.z };
    NavPolyRef polygon = 0;
    float nearest[3] = { point.x, point.y, point.z };
    if (NavStatusFailed(crowd->GetNavMeshQuery()->FindNearestPoly(p, crowd->GetQueryExtents(),
            crowd->GetAgentFilter(m_CrowdIndex), &polygon, nearest)))
        return false;
    // A new or unset target polygon needs a full move request; a point in the current target
    // polygon only adjusts the existing target.
    if (m_TargetPolygon == (NavPolyRef)-1 || m_TargetPolygon != polygon)
    {
        if (!crowd->RequestMoveTarget(m_CrowdIndex, polygon, nearest))
            return false;
        m_TargetPolygon = polygon;
    }
    else if (!crowd->AdjustMoveTarget(m_CrowdIndex, polygon, nearest))
        return false;
    // Stores the point found on the mesh, not the one asked for, and only once the crowd has
    // accepted it. A new destination also cancels a requested stop.
    m_Destination = Vector3f(nearest[0], nearest[1], nearest[2]);
    m_StateFlags &= ~kStopRequested;
    return true;
}

float NavMeshAgent::GetRemainingDistance()
{
    NavCrowd* crowd = GetCrowd();
    if (m_CrowdIndex == -1 || !crowd)
    {
        LogCallError("GetRemainingDistance");
        // Infinity keeps "close enough" comparisons false for an agent that has no crowd slot.
        return INFINITY;
    }
    return crowd->GetRemainingDistance(m_CrowdIndex);
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    NavCrowd* crowd = GetCrowd();
    return m_CrowdIndex != -1 && crowd && crowd->GetAgent(m_CrowdIndex)->state == kCrowdAgentStateOffMesh;
}

bool NavMeshAgent::HasValidPath() const
{
    NavCrowd* crowd = GetCrowd();
    return m_CrowdIndex != -1 && crowd && crowd->GetAgent(m_CrowdIndex)->corridor.IsValid();
}

bool NavMeshAgent::IsPathPartial() const
{
    NavCrowd* crowd = GetCrowd();
    return m_CrowdIndex != -1 && crowd && crowd->GetAgent(m_CrowdIndex)->corridor.IsPartial();
}

bool NavMeshAgent::IsPathStale() const
{
    NavCrowd* crowd = GetCrowd();
    return m_CrowdIndex != -1 && crowd && crowd->GetAgent(m_CrowdIndex)->corridor.IsStale();
}

bool NavMeshAgent::HasPath() const
{
    NavCrowd* crowd = GetCrowd();
    if (m_CrowdIndex == -1 || !crowd)
        return false;
    const NavCrowdAgent* agent = crowd->GetAgent(m_CrowdIndex);
    const bool targetSet = m_TargetPolygon != 0 && m_TargetPolygon != (NavPolyRef)-1;
    // Both 0 and -1 mean no target. A corridor of one polygon with no corners leaves nothing to
    // follow, so it does not count as a path.
    return targetSet && (agent->cornerCount > 0 || agent->corridor.GetPathCount() > 1);
}

void NavMeshAgent::UpdateFromCrowd(float deltaTime)
{
    NavCrowd* crowd = GetCrowd();
    if (m_CrowdIndex == -1 || !crowd)
        return;
    const float remaining = GetRemainingDistance();
    // The comparison is strict: with a stopping distance of 2, a remaining 1.5 counts as reached,
    // but with the default 0 a remaining 0 does not. HasPath keeps an agent without a path from
    // being marked as arrived.
    const bool reached = remaining < m_StoppingDistance && HasPath();
    m_StateFlags = reached ? (m_StateFlags | kDestinationReached) : (m_StateFlags & ~kDestinationReached);
    // The rotation hold lasts only as long as the stop request.
    if (!(m_StateFlags & kStopRequested))
        m_StateFlags &= ~kHoldRotation;
    // Sent on every update, so the crowd lets the agent move again once neither flag is set.
    crowd->SetAgentStopped(m_CrowdIndex, (m_StateFlags & (kDestinationReached | kStopRequested)) != 0);

    if (m_AutoRepath & 1)
    {
        const NavCrowdAgent* agent = crowd->GetAgent(m_CrowdIndex);
        // An invalid path is replaced at once. A partial path that has gone stale is followed
        // until the agent is within its own radius of the end, and never replaced on an off-mesh
        // link.
        const bool repath = !HasValidPath() ||
            (!IsOnOffMeshLink() && IsPathPartial() && IsPathStale() && remaining <= agent->params.radius);
        if (repath)
        {
            // Clearing the target makes SetDestination issue a full request even when the
            // destination lies in the same polygon as before.
            m_TargetPolygon = (NavPolyRef)-1;
            SetDestination(m_Destination);
        }
    }
    if (m_CrowdIndex == -1)
        return;
    Transform* transform = GetTransform();
    if (!transform)
        return;
    const NavCrowdAgent& agent = *crowd->GetAgent(m_CrowdIndex);
    // The agent's own writes must not come back to it as Transform changes. Nothing between here
    // and the matching call may return early, or the message would stay off for the class.
    SetTransformChangedSupported(false);
    if (m_StateFlags & kUpdatePosition)
        transform->MoveLocalPointTo(Vector3f(agent.npos[0], agent.npos[1], agent.npos[2]), Vector3f(0, -m_BaseOffset, 0));
    if ((m_StateFlags & kUpdateRotation) && !(m_StateFlags & kHoldRotation))
        UpdateRotation(deltaTime, agent);
    SetTransformChangedSupported(true);
}

void NavMeshAgent::UpdateRotation(float deltaTime, const NavCrowdAgent& crowdAgent)
{
    Transform* transform = GetTransform();
    if (!transform)
        return;
    // The heading is in radians, 0 along +z and growing toward +x, matching atan2(vx, vz) below.
    if (m_Heading == INFINITY)
        m_Heading = QuaternionToEuler(transform->GetRotation()).y;
    const float vx = crowdAgent.vel[0], vz = crowdAgent.vel[2];
    const float speedSqr = vx * vx + vz * vz;
    // At very low speed the velocity gives no reliable direction, so the heading is kept.
    if (speedSqr > 0.001f)
    {
        const float twoPi = 6.28318531f;
        const float pi = 3.14159265f;
        const float target = std::atan2(vx, vz);
        float delta = target - m_Heading;
        // Wraps the difference so the turn takes the short way round: heading 3.0 and target -3.0
        // give -6, which becomes about 0.283.
        delta -= std::floor(delta / twoPi) * twoPi;
        if (delta > pi)
            delta -= twoPi;
        const float magnitude = std::fabs(delta);
        const float speed = std::sqrt(speedSqr);
        // The turn rate is capped by the angular speed but eases off near the target. At 120
        // degrees per second the cap is about 2.09 rad/s; with 0.2 rad left at speed 3.5 the rate
        // is 0.2 * 4.5 = 0.9 rad/s.
        const float step = deltaTime * std::fmin(m_AngularSpeed / 180.0f * pi, magnitude * (speed + 1.0f));
        // Limiting the step to the remaining angle prevents overshoot on a long frame.
        m_Heading += std::fmin(step, magnitude) * (delta >= 0.0f ? 1.0f : -1.0f);
    }
    // Builds a pure rotation about y, so any pitch or roll on the Transform is replaced, even when
    // the heading did not change.
    transform->SetRotation(Quaternionf(0.0f, std::sin(m_Heading * 0.5f), 0.0f, std::cos(m_Heading * 0.5f)));
}
