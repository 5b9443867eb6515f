// The crowd: agent slots, move requests and the update step's scenarios and invariants.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/NavMesh/NavCrowd.h"
#include "Runtime/NavMesh/NavMath.h"
#include "Tests/Runtime/NavMesh/NavMeshTestUtility.h"

using namespace NavTest;

namespace
{
// Two agents with this radius of 0.4 touch at a distance of 0.8, and at 30 frames a second the top
// speed of 3.5 covers about 0.12 units a frame. The limits and frame counts in the tests below
// build on these numbers.
NavCrowdAgentParams Params(unsigned char flags, unsigned char avoidance = 0, int priority = 49)
{
    NavCrowdAgentParams p;
    p.radius = 0.4f;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    p.priority = priority;
    p.updateFlags = flags;
    p.obstacleAvoidanceType = avoidance;
    p.walkableMask = 0xFFFFFFFFu;
    return p;
}

// Leaves out obstacle avoidance, which the tests that need it add themselves.
const unsigned char kAgentFlags = kCrowdSeparation | kCrowdOptimizeVisibility | kCrowdOptimizeTopology |
    kCrowdAutoTraverseOffMeshLink | kCrowdAutoBraking;

// Builds a mesh with its query and a crowd on top of it. Tests check ok first, as it stays false
// when the mesh could not be built or Init failed.
struct CrowdOn
{
    explicit CrowdOn(const MeshDesc& desc, float maxRadius = 0.6f) : m(desc)
    {
        if (m.mesh)
        {
            m.mesh->InitOffMeshConnectionStates();
            // Room for 4 agents at first, and 100 path search iterations for an update. The small
            // capacity lets the growth test pass it with a fifth agent; the small budget makes
            // long searches last several frames.
            ok = crowd.Init(4, maxRadius, m.mesh.get(), 100);
        }
    }
    int Add(float x, float z, const NavCrowdAgentParams& params)
    {
        const float p[3] = { x, 0, z };
        return crowd.AddAgent(p, params);
    }
    // Snaps the wanted point to the nearest polygon within one unit along each axis, then asks for
    // a move there. The target is therefore the snapped point. The reference starts as 0, which
    // RequestMoveTarget refuses.
    bool MoveTo(int idx, float x, float z)
    {
        const float p[3] = { x, 0, z };
        const float ext[3] = { 1, 1, 1 };
        NavPolyRef ref = 0;
        float nearest[3];
        m.query.FindNearestPoly(p, ext, &m.filter, &ref, nearest);
        return crowd.RequestMoveTarget(idx, ref, nearest);
    }
    void Run(int frames, float dt = 1.0f / 30.0f)
    {
        for (int i = 0; i < frames; ++i)
            crowd.Update(dt, nullptr, nullptr);
    }
    // Points into the agent itself, so the values change with later updates. Copy them to keep an
    // earlier position.
    const float* Pos(int idx) const { return crowd.GetAgent(idx)->npos; }

    // Declared before the crowd, which was given a pointer to this mesh: members are destroyed in
    // reverse order, so the crowd goes first.
    MeshAndQuery m;
    NavCrowd crowd;
    bool ok = false;
};

class CountingContext : public NavQueryContext
{
public:
    void StartTimer(int label) override { ++starts[label]; }
    void StopTimer(int label) override { ++stops[label]; }
    // Indexed directly by label. The tests use labels 1 to 8, so nine entries are needed and entry
    // 0 is not looked at.
    int starts[9] = {};
    int stops[9] = {};
};
}  // namespace

TEST(NavCrowd, TheFifthAgentDoublesTheCapacityAndKeepsTheFirstFour)
{
    CrowdOn c(Grid(10));
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(4, c.crowd.GetAgentCapacity());
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(i, c.Add(0.5f + i, 0.5f, Params(kAgentFlags, 0, 10 + i)));
    // Requested before the fifth agent is added, so the growth has a pending request to carry over
    // as well as the agents.
    ASSERT_TRUE(c.MoveTo(2, 8.5f, 8.5f));
    ASSERT_EQ(4, c.Add(5.5f, 5.5f, Params(kAgentFlags)));
    EXPECT_EQ(8, c.crowd.GetAgentCapacity());
    for (int i = 0; i < 4; ++i)
    {
        const NavCrowdAgent* a = c.crowd.GetAgent(i);
        EXPECT_TRUE(a->active);
        EXPECT_FLOAT_EQ(0.5f + i, a->npos[0]);
        EXPECT_EQ(10 + i, a->params.priority);
        // No update has run yet, so even agent 2 with its pending request still has the single
        // polygon it was placed on.
        EXPECT_EQ(1, a->corridor.GetPathCount());
    }
    EXPECT_EQ(kCrowdAgentStateWalking, c.crowd.GetAgent(2)->state);
    EXPECT_EQ(1, c.crowd.GetMoveRequestCount());
    // 150 frames are 5 seconds. The way from (2.5, 0.5) to (8.5, 8.5) is 10 units, which takes
    // just under 3 seconds at full speed.
    c.Run(150);
    EXPECT_LT(nav::Dist2D(c.Pos(2), std::array<float, 3>{ 8.5f, 0, 8.5f }.data()), 0.05f);
    // Beyond the extents: refused. Out-of-range indices are ignored.
    EXPECT_EQ(-1, c.Add(30.0f, 30.0f, Params(kAgentFlags)));
    // The capacity is 8 by now, so 8 is the first index past the end.
    EXPECT_EQ(nullptr, c.crowd.GetAgent(8));
    EXPECT_FALSE(c.crowd.RequestMoveTarget(-1, 1, c.Pos(0)));
    EXPECT_EQ(nullptr, c.crowd.GetObstacleAvoidanceParams(8));
    // Avoidance types are squeezed into the 8 parameter sets.
    const int wild = c.Add(6.5f, 6.5f, Params(kAgentFlags, 200));
    ASSERT_NE(-1, wild);
    EXPECT_EQ(7, c.crowd.GetAgent(wild)->params.obstacleAvoidanceType);
    // A type can also come in through a parameter change, and 9 is limited to 7 there just as 200
    // was when the agent was added.
    c.crowd.UpdateAgentParams(wild, Params(kAgentFlags, 9));
    EXPECT_EQ(7, c.crowd.GetAgent(wild)->params.obstacleAvoidanceType);
    // A removed slot is reused.
    c.crowd.RemoveAgent(1);
    EXPECT_FALSE(c.crowd.GetAgent(1)->active);
    // Six of the eight slots were in use before the removal. The new agent gets the freed slot 1,
    // not one of the two that were never used.
    EXPECT_EQ(1, c.Add(1.5f, 0.5f, Params(kAgentFlags)));
}

TEST(NavCrowd, RequestsAreServedInSubmissionOrderAndAWaitingRequestIsReused)
{
    // A long, winding strip, so that a search over some 150 cells can't finish within the 100
    // iterations of one update.
    CrowdOn c(Snake(200), 0.6f);
    ASSERT_TRUE(c.ok);
    // This agent gets the lower index but submits second. Serving by index would therefore put it
    // first and fail the checks on order.
    const int a = c.Add(0.5f, 0.5f, Params(0));
    const int b = c.Add(2.5f, 0.5f, Params(0));
    // Searches of equal length, b submitted first.
    ASSERT_TRUE(c.MoveTo(b, 152.5f, 0.5f));
    ASSERT_TRUE(c.MoveTo(a, 150.5f, 0.5f));
    EXPECT_EQ(b, c.crowd.GetMoveRequest(0)->idx);
    EXPECT_EQ(a, c.crowd.GetMoveRequest(1)->idx);
    c.crowd.Update(1.0f / 30.0f, nullptr, nullptr);  // 100 iterations: neither search is done
    ASSERT_EQ(2, c.crowd.GetMoveRequestCount());
    EXPECT_EQ(kMoveRequestWaitingForPath, c.crowd.GetMoveRequest(0)->state);
    EXPECT_EQ(kMoveRequestWaitingForPath, c.crowd.GetMoveRequest(1)->state);
    int frames = 0;
    // Stops as soon as one request is served; the frame limit keeps a stuck search from looping
    // for ever.
    while (c.crowd.GetMoveRequestCount() == 2 && frames < 100)
    {
        c.crowd.Update(1.0f / 30.0f, nullptr, nullptr);
        ++frames;
    }
    // The first submitted is served first; the other keeps its place at the front.
    ASSERT_EQ(1, c.crowd.GetMoveRequestCount());
    EXPECT_EQ(a, c.crowd.GetMoveRequest(0)->idx);
    // The path of b ends in cell 152, the cell of its target x of 152.5, so it was b's request
    // that was completed.
    EXPECT_EQ(c.m.Ref(0, 152), c.crowd.GetAgent(b)->corridor.GetLastPoly());
    // A second request for the waiting agent reuses its record.
    ASSERT_TRUE(c.MoveTo(a, 120.5f, 0.5f));
    EXPECT_EQ(1, c.crowd.GetMoveRequestCount());
    // The record is set back to its first state, so the search for the old target at cell 150 is
    // given up and a new one starts.
    EXPECT_EQ(kMoveRequestRequesting, c.crowd.GetMoveRequest(0)->state);
    c.Run(100);
    EXPECT_EQ(0, c.crowd.GetMoveRequestCount());
    EXPECT_EQ(c.m.Ref(0, 120), c.crowd.GetAgent(a)->corridor.GetLastPoly());
    EXPECT_FALSE(c.crowd.RequestMoveTarget(a, 0, c.Pos(a)));
}

TEST(NavCrowd, OneTopologyOptimisationPerUpdate)
{
    CrowdOn c(Grid(12));
    ASSERT_TRUE(c.ok);
    const int a = c.Add(0.5f, 0.5f, Params(kCrowdOptimizeTopology));
    const int b = c.Add(0.5f, 11.5f, Params(kCrowdOptimizeTopology));
    ASSERT_TRUE(c.MoveTo(a, 11.5f, 0.5f));
    ASSERT_TRUE(c.MoveTo(b, 11.5f, 11.5f));
    // Two updates let the move requests be served, so that both corridors are several polygons
    // long before the timers are set.
    c.crowd.Update(0.2f, nullptr, nullptr);
    c.crowd.Update(0.2f, nullptr, nullptr);
    NavCrowdAgent* agentA = c.crowd.GetEditableAgent(a);
    NavCrowdAgent* agentB = c.crowd.GetEditableAgent(b);
    ASSERT_GE(agentA->corridor.GetPathCount(), 3);
    ASSERT_GE(agentB->corridor.GetPathCount(), 3);
    // Set by hand so the outcome is known: the next update adds 0.2, giving 0.65 and 0.60. Both
    // are due, and a is ahead.
    agentA->topologyOptTime = 0.45f;
    agentB->topologyOptTime = 0.40f;
    c.crowd.Update(0.2f, nullptr, nullptr);
    // Both passed 0.5; only the larger timer was optimised and reset.
    EXPECT_EQ(0.0f, agentA->topologyOptTime);
    EXPECT_FLOAT_EQ(0.6f, agentB->topologyOptTime);
    // Now a stands at 0.2 and b at 0.8, so b gets its turn. An agent that was passed over keeps
    // its time and is not starved.
    c.crowd.Update(0.2f, nullptr, nullptr);
    EXPECT_EQ(0.0f, agentB->topologyOptTime);
}

TEST(NavCrowd, CoincidentAgentsArePushedApartSidewaysByIndex)
{
    CrowdOn c(Grid(10));
    ASSERT_TRUE(c.ok);
    // Both start on the same point, so the offset between them is zero and gives no direction to
    // push in. The direction has to come from the desired velocity and the index.
    const int a = c.Add(5.5f, 5.5f, Params(kCrowdSeparation | kCrowdObstacleAvoidance, 1));
    const int b = c.Add(5.5f, 5.5f, Params(kCrowdSeparation | kCrowdObstacleAvoidance, 1));
    ASSERT_TRUE(c.MoveTo(a, 9.5f, 5.5f));
    ASSERT_TRUE(c.MoveTo(b, 9.5f, 5.5f));
    // With a desired velocity of (3.5, 0, 0) the rule gives (0, 0, -3.5) for the lower index and
    // the opposite for the other.
    c.Run(3);
    // Both head +x; the lower index goes to -z (dvz, 0, -dvx), the other to +z.
    EXPECT_LT(c.Pos(a)[2], 5.5f);
    EXPECT_GT(c.Pos(b)[2], 5.5f);
    // Each gives way by the same amount, as both have the default priority.
    EXPECT_NEAR(5.5f - c.Pos(a)[2], c.Pos(b)[2] - 5.5f, 0.01f);
}

TEST(NavCrowd, HigherPriorityIsNotPushedByLowerPriority)
{
    CrowdOn c(Grid(10));
    ASSERT_TRUE(c.ok);
    const unsigned char flags = kCrowdSeparation | kCrowdObstacleAvoidance;
    // The two start 0.5 apart but need 0.8, so they overlap by 0.3. Neither has a move target, so
    // any movement comes from the push alone.
    const int vip = c.Add(5.0f, 5.5f, Params(flags, 1, 90));
    const int other = c.Add(5.5f, 5.5f, Params(flags, 1, 10));
    c.crowd.SetAgentStopped(vip, true);
    c.Run(10);
    EXPECT_FLOAT_EQ(5.0f, c.Pos(vip)[0]);  // never moved
    EXPECT_GT(c.Pos(other)[0], 5.5f);      // pushed away with full weight
    // Sum of the two radii, less a small allowance for rounding.
    EXPECT_GE(nav::Dist2D(c.Pos(vip), c.Pos(other)), 0.8f - 1e-3f);
    // A stopped agent is still pushed by an equal.
    const int equal = c.Add(2.0f, 2.5f, Params(flags, 1, 50));
    // Again an overlapping pair, 0.3 apart, and more than 3 units from the first two so that those
    // don't take part.
    const int pusher = c.Add(2.3f, 2.5f, Params(flags, 1, 50));
    c.crowd.SetAgentStopped(equal, true);
    c.crowd.SetAgentStopped(pusher, true);
    c.Run(10);
    EXPECT_LT(c.Pos(equal)[0], 2.0f);
    // Being pushed changes the position but not the wish to move: a stopped agent keeps a desired
    // speed of 0.
    EXPECT_EQ(0.0f, c.crowd.GetAgent(equal)->desiredSpeed);
}

TEST(NavCrowd, BrakingStopsExactlyOnTheTarget)
{
    CrowdOn c(Grid(20));
    ASSERT_TRUE(c.ok);
    const int a = c.Add(0.5f, 5.5f, Params(kAgentFlags));
    ASSERT_TRUE(c.MoveTo(a, 15.3f, 5.5f));
    bool slowed = false;
    // Larger than any distance on this grid, so the first frame passes the comparison below.
    float lastDistance = 1e9f;
    for (int i = 0; i < 300; ++i)
    {
        c.crowd.Update(1.0f / 30.0f, nullptr, nullptr);
        const NavCrowdAgent* agent = c.crowd.GetAgent(a);
        const float d = nav::Dist2D(agent->npos, agent->corridor.GetTarget());
        if (agent->braking && d > 0.0f)
        {
            slowed = true;
            // That is 1.0 in all. The extra 0.2 leaves room for the 0.12 units an agent can cover
            // in one frame.
            EXPECT_LE(d, 2.0f * 0.4f + 0.2f);  // braking starts within about 2 x radius
        }
        // The distance may not grow from frame to frame, so running past the target and coming
        // back would fail here.
        EXPECT_LE(d, lastDistance + 1e-4f);
        lastDistance = d;
    }
    EXPECT_TRUE(slowed);
    const NavCrowdAgent* agent = c.crowd.GetAgent(a);
    // Compared exactly, not within a tolerance: the agent must land on the target point and not
    // merely close to it.
    EXPECT_EQ(15.3f, agent->npos[0]);
    EXPECT_EQ(5.5f, agent->npos[2]);
    EXPECT_EQ(0.0f, nav::Length(agent->vel));
    EXPECT_FLOAT_EQ(0.0f, c.crowd.GetRemainingDistance(a));
}

TEST(NavCrowd, OffMeshLinksAreWaitedForAndTraversedByTheirAnimation)
{
    CrowdOn c(Islands(false));
    ASSERT_TRUE(c.ok);
    const NavPolyRef link = c.m.Ref(0, 3);
    const int a = c.Add(0.5f, 1.0f, Params(kAgentFlags));
    ASSERT_NE(-1, a);
    ASSERT_TRUE(c.MoveTo(a, 5.5f, 1.0f));
    // Marked before the agent sets off, so that it finds the link taken when it arrives.
    c.m.mesh->SetOffMeshConnectionOccupied(link, true);
    // 40 frames allow for up to 4.7 units, more than enough to reach the link, so the agent has
    // stopped because it waits and not because time ran out.
    c.Run(40);
    const NavCrowdAgent* agent = c.crowd.GetAgent(a);
    EXPECT_EQ(kCrowdAgentStateWaitingOffMesh, agent->state);
    EXPECT_EQ(0.0f, agent->desiredSpeed);
    EXPECT_LT(agent->npos[0], 1.8f);
    EXPECT_TRUE(std::isinf(c.crowd.GetRemainingDistance(a)));  // the end is not among the corners
    // Freed: entered, moved only by the animation, then back on the ground on the far island.
    c.m.mesh->SetOffMeshConnectionOccupied(link, false);
    bool traversed = false;
    // The agent pointer from above stays in use here and shows the new state after every update.
    for (int i = 0; i < 120; ++i)
    {
        c.crowd.Update(1.0f / 30.0f, nullptr, nullptr);
        if (agent->state == kCrowdAgentStateOffMesh)
        {
            traversed = true;
            EXPECT_FALSE(c.m.mesh->IsOffMeshConnectionUsable(link));  // occupied while on it
            EXPECT_TRUE(std::isinf(c.crowd.GetRemainingDistance(a)));
            EXPECT_EQ(0, agent->neiCount);
            const NavCrowdOffMeshAnim* anim = c.crowd.GetOffMeshAnim(a);
            EXPECT_EQ(link, anim->polyRef);
            EXPECT_GE(agent->npos[0], 0.4f);
            // Bounds the position while the animation moves the agent; the small addition is for
            // rounding.
            EXPECT_LE(agent->npos[0], 4.2f + 1e-4f);
        }
    }
    // The checks in the loop run only in the off-mesh state, so without this flag the test could
    // pass with the link never entered.
    EXPECT_TRUE(traversed);
    EXPECT_EQ(kCrowdAgentStateWalking, agent->state);
    EXPECT_TRUE(c.m.mesh->IsOffMeshConnectionUsable(link));
    EXPECT_NEAR(5.5f, agent->npos[0], 0.05f);
    // The corridor has to start on the far island too; a matching position with an old first
    // polygon would not be enough.
    EXPECT_EQ(c.m.Ref(0, 1), agent->corridor.GetFirstPoly());
}

TEST(NavCrowd, TimersRunOnlyWhenEnabledAndBadTimeStepsChangeNothing)
{
    CrowdOn c(Grid(10));
    ASSERT_TRUE(c.ok);
    // All update flags used in these tests are on, since each of the eight labels is expected to
    // be started below.
    const int a = c.Add(0.5f, 0.5f, Params(kAgentFlags | kCrowdObstacleAvoidance, 1));
    ASSERT_TRUE(c.MoveTo(a, 8.5f, 0.5f));
    CountingContext context;
    // Passing a context is not enough to be timed: while this is false the update may not call the
    // timers at all.
    context.m_TimerEnabled = false;
    c.crowd.Update(1.0f / 30.0f, nullptr, &context);
    for (int label = 1; label <= 8; ++label)
        EXPECT_EQ(0, context.starts[label]);
    context.m_TimerEnabled = true;
    c.crowd.Update(1.0f / 30.0f, nullptr, &context);
    for (int label = 1; label <= 8; ++label)
    {
        EXPECT_GT(context.starts[label], 0) << label;
        // Equal counts show that no path through the update leaves a timer running.
        EXPECT_EQ(context.starts[label], context.stops[label]) << label;
    }
    float before[3];
    // A copy is needed, as Pos points at values that the updates would change.
    std::memcpy(before, c.Pos(a), sizeof(before));
    // NaN is false in every ordered comparison and infinity is greater than 0, so a plain test for
    // dt <= 0 would let both through.
    for (float dt : { 0.0f, -0.1f, NAN, INFINITY })
        c.crowd.Update(dt, nullptr, nullptr);
    EXPECT_EQ(0, std::memcmp(before, c.Pos(a), sizeof(before)));
}

namespace
{
// 64 agents crossing the 40 x 40 grid in both directions; every position of every frame.
std::vector<float> RunCrossing(bool& stayedOnMesh)
{
    // Starts with room for 4, so adding 64 agents also doubles the capacity four times, from 4 to
    // 64.
    CrowdOn c(Grid(40), 0.6f);
    stayedOnMesh = c.ok;
    for (int i = 0; i < 64; ++i)
    {
        // Both groups use the rows 4.5 to 35.5. The target row is mirrored, for example 4.5 goes
        // to 35 and 35.5 to 4, so the paths cross in the middle and the agents have to avoid each
        // other.
        const float z = 4.5f + (i % 32);
        const bool east = i < 32;
        const int idx = c.Add(east ? 2.5f : 37.5f, z, Params(kAgentFlags | kCrowdObstacleAvoidance, 1 + i % 4));
        c.MoveTo(idx, east ? 37.5f : 2.5f, 39.5f - z);
    }
    std::vector<float> trace;
    for (int frame = 0; frame < 240; ++frame)
    {
        c.crowd.Update(1.0f / 30.0f, nullptr, nullptr);
        for (int i = 0; i < 64; ++i)
        {
            const float* p = c.Pos(i);
            trace.insert(trace.end(), p, p + 3);
            // The grid is flat, so the height must be exactly 0 and the other two coordinates
            // within 0 to 40.
            if (p[0] < 0 || p[0] > 40 || p[2] < 0 || p[2] > 40 || p[1] != 0.0f)
                stayedOnMesh = false;
            NavPolyRef ref = c.crowd.GetAgent(i)->corridor.GetFirstPoly();
            // Checks the corridor as well: its first polygon must still be one the mesh knows.
            if (!c.m.mesh->IsValidPolyRef(ref))
                stayedOnMesh = false;
        }
    }
    return trace;
}
}  // namespace

TEST(NavCrowd, ScenariosRepeatBitForBitAndNoAgentLeavesTheMesh)
{
    bool onMeshA = false, onMeshB = false;
    const std::vector<float> first = RunCrossing(onMeshA);
    const std::vector<float> second = RunCrossing(onMeshB);
    EXPECT_TRUE(onMeshA);
    EXPECT_TRUE(onMeshB);
    // Fatal, because the comparison below uses the size of the first trace for both buffers.
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes, so a difference in the last bit of one coordinate fails, out of 240 x 64 x 3
    // = 46080 floats. Each run builds its own mesh and crowd, so the second doesn't start from
    // what the first left behind.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
}
