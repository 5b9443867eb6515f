// The crowd's per-frame step, in the order a reader expects it: requests and topology, the
// proximity grid, neighbours and boundaries, corners, path validity, off-mesh triggers, steering,
// velocity planning, integration with collisions, off-mesh animation and the corridors' moves.

#include <cstring>

#include "Runtime/NavMesh/NavCrowd.h"
#include "Runtime/NavMesh/NavMath.h"

using namespace nav;

namespace
{
// Responsibility of the agent against a neighbour of the given priority.
float PriorityFactor(int own, int other, float equal, float higher)
{
    // A neighbour of lower priority yields 0, so the agent gives it no ground. Equal agents share
    // the effort through `equal`, while a more important neighbour costs the agent `higher`.
    // Collision and avoidance pass 0.5 and 1, separation passes 1 and 2.
    if (other == own)
        return equal;
    return other > own ? higher : 0.0f;
}

// The rectangle an item covers in the grid: from its position to two seconds ahead, grown by its
// radius (min x, min z, max x, max z).
void SweptRect(const float* pos, const float* vel, float radius, float* rect)
{
    // Moving from x = 3 at -1.5 per second with radius 0.5 gives ex = 0 and an x range of -0.5 to
    // 3.5. Min and Max keep the rectangle ordered for negative velocities.
    const float ex = pos[0] + vel[0] * 2.0f, ez = pos[2] + vel[2] * 2.0f;
    rect[0] = Min(pos[0], ex) - radius;
    rect[1] = Min(pos[2], ez) - radius;
    rect[2] = Max(pos[0], ex) + radius;
    rect[3] = Max(pos[2], ez) + radius;
}

// Grid cells hold the widest item.
void GrowCells(float& cellX, float& cellZ, const float* vel, float radius)
{
    // This equals the width SweptRect gives the same item: radius 0.5 and speed 1.5 make 1 + 3 =
    // 4. The two second factor has to stay the same in both functions, or an item could become
    // wider than a cell.
    cellX = Max(cellX, 2.0f * radius + 2.0f * std::fabs(vel[0]));
    cellZ = Max(cellZ, 2.0f * radius + 2.0f * std::fabs(vel[2]));
}

// Keeps the list sorted by rising time to contact, with at most kCrowdMaxNeighbours entries. An
// entry with an equal time goes in front of the older one, and a full list turns away a time later
// than all it holds.
void InsertNeighbour(NavCrowdNeighbour* neis, int& count, int idx, float dist)
{
    int i = 0;
    for (; i < count; ++i)
        if (dist <= neis[i].dist)
            break;
    if (count >= kCrowdMaxNeighbours && i >= count)
        return;
    // In a full list the last entry falls out. With 8 entries and i = 3 the tail is 7 - 3 = 4, so
    // entries 3 to 6 move to 4 to 7 and nothing is written past the array.
    const int tail = (count < kCrowdMaxNeighbours ? count : kCrowdMaxNeighbours - 1) - i;
    if (tail > 0)
        std::memmove(&neis[i + 1], &neis[i], sizeof(NavCrowdNeighbour) * tail);
    neis[i].idx = idx;
    neis[i].dist = dist;
    if (count < kCrowdMaxNeighbours)
        count++;
}
}  // namespace

void NavCrowd::StartTimer(NavQueryContext* context, int label) const
{
    if (context && context->m_TimerEnabled)
        context->StartTimer(label);
}

void NavCrowd::StopTimer(NavQueryContext* context, int label) const
{
    if (context && context->m_TimerEnabled)
        context->StopTimer(label);
}

// Gives the distance to the goal, capped at `range`, so a result equal to `range` means "that far
// or farther". With several corners, the last one counts as the goal when it carries the end flag;
// otherwise the path goes on beyond the known corners and the cap is returned.
float NavCrowd::DistanceToGoal(const NavCrowdAgent& agent, float range) const
{
    float d;
    if (agent.cornerCount <= 1)
        d = Dist2D(agent.npos, agent.corridor.GetTarget());
    else if (agent.cornerFlags[agent.cornerCount - 1] & kStraightPathEnd)
        d = Dist2D(agent.npos, &agent.cornerVerts[(agent.cornerCount - 1) * 3]);
    else
        d = range;
    return d < range ? d : range;
}

// Collects what the agent may touch within two seconds, soonest first. The ids stored are places
// in this step's active list, or nagents plus the obstacle index, and not agent slots, so later
// phases must decode them with the same list and the same nagents.
void NavCrowd::FindNeighbours(NavCrowdAgent** agents, int nagents, int activeIndex)
{
    NavCrowdAgent& a = *agents[activeIndex];
    a.neiCount = 0;
    const int kMaxIds = 64;
    std::uint16_t ids[kMaxIds];
    float rect[4];
    SweptRect(a.npos, a.vel, a.params.radius, rect);
    const int n = m_Grid->QueryItems(rect[0], rect[1], rect[2], rect[3], ids, kMaxIds);
    for (int i = 0; i < n; ++i)
    {
        const int id = ids[i];
        const float* pos;
        const float* vel;
        float radius, height;
        if (id < nagents)
        {
            const NavCrowdAgent& b = *agents[id];
            // The grid holds the agent itself too, so it has to be dropped here. Less important
            // agents are skipped as well, which makes the relation one-sided: the less important
            // agent lists the other and does all the yielding.
            if (&b == &a || b.params.priority < a.params.priority)
                continue;
            pos = b.npos;
            vel = b.vel;
            radius = b.params.radius;
            height = b.params.height;
        }
        else
        {
            const int o = id - nagents;
            if (o >= m_ObstacleCount || !m_ObstacleInUse[o])
                continue;
            pos = m_Obstacles[o].pos;
            vel = m_Obstacles[o].vel;
            radius = m_Obstacles[o].radius;
            height = m_Obstacles[o].height;
        }
        // Vertical spans must overlap.
        if (a.npos[1] > pos[1] + height || pos[1] > a.npos[1] + a.params.height)
            continue;
        const float dx = pos[0] - a.npos[0], dz = pos[2] - a.npos[2];
        const float distance = std::sqrt(dx * dx + dz * dz);
        // Free space between the two outlines. When they touch or overlap the time is zero
        // whatever the velocities are, which puts such neighbours at the front of the list.
        const float gap = distance - a.params.radius - radius;
        float time;
        if (gap < 1e-5f)
            time = 0.0f;
        else
        {
            const float dvx = a.vel[0] - vel[0], dvz = a.vel[2] - vel[2];
            // Positive when the two close in on each other; it is the closing speed multiplied by
            // the distance. Zero means no approach along the line between them, and must be left
            // out before the division.
            const float approach = dvx * dx + dvz * dz;
            if (approach == 0.0f)
                continue;
            // Gap divided by closing speed. With centres 5 apart, radii of 0.5 and a relative
            // speed of 2 straight at the neighbour, the gap is 4 and approach is 10, so time = 4 *
            // 5 / 10 = 2, which is just kept. Items moving apart give a negative time and are
            // dropped, and the negated test drops NaN too.
            time = gap * distance / approach;
            if (!(time >= 0.0f && time <= 2.0f))
                continue;
        }
        InsertNeighbour(a.neis, a.neiCount, id, time);
    }
}

void NavCrowd::CheckPathValidity(NavCrowdAgent** agents, int nagents)
{
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& agent = *agents[i];
        const int npath = agent.corridor.GetPathCount();
        // An empty corridor keeps the validity it had before.
        if (!npath)
            continue;
        const NavPolyRef* path = agent.corridor.GetPath();
        // The check runs up to and including the polygon of the next corner, or the second polygon
        // when no corner is known. A blocked polygon farther along does not make the path invalid
        // yet. If the stop polygon is not found in the path, the whole path is checked.
        const NavPolyRef stop = agent.cornerCount > 0 ? agent.cornerPolys[0] : (npath > 1 ? path[1] : path[0]);
        const NavQueryFilter& filter = m_Filters[AgentIndex(&agent)];
        bool valid = true;
        for (int k = 0; k < npath; ++k)
        {
            const NavMeshTile* tile;
            const NavPoly* poly;
            // A polygon fails when its reference no longer resolves, or when the agent's own
            // filter refuses it.
            if (NavStatusFailed(m_Mesh->GetTileAndPolyByRef(path[k], &tile, &poly)) || !filter.PassFilter(*poly))
            {
                valid = false;
                break;
            }
            if (path[k] == stop)
                break;
        }
        agent.corridor.SetValid(valid);
    }
}

// Proximity grid: cells as wide as the widest agent or obstacle sweeps in two seconds; every agent
// (id = its place in the active list) and obstacle (after them) by its swept rectangle.
void NavCrowd::UpdateProximityGrid(NavCrowdAgent** agents, int nagents)
{
    float cellX = 0.0f, cellZ = 0.0f;
    for (int i = 0; i < nagents; ++i)
    {
        GrowCells(cellX, cellZ, agents[i]->vel, agents[i]->params.radius);
    }
    // Grid ids have 16 bits and agents take the first ones, so obstacles get what remains: 1000
    // agents leave ids for 64535 obstacles. Without the limit, the cast in AddItem would wrap and
    // an obstacle would pass for an agent.
    const int maxObstacles = 65535 - nagents;
    const int nobstacles = m_ObstacleCount < maxObstacles ? m_ObstacleCount : maxObstacles;
    for (int o = 0; o < nobstacles; ++o)
    {
        if (!m_ObstacleInUse[o])
            continue;
        GrowCells(cellX, cellZ, m_Obstacles[o].vel, m_Obstacles[o].radius);
    }
    // With no items, or with items of no size, the width is still zero, which is no usable cell
    // size.
    if (!(cellX > 0.0f))
        cellX = 1.0f;
    if (!(cellZ > 0.0f))
        cellZ = 1.0f;
    m_Grid->Clear(cellX, cellZ);
    for (int i = 0; i < nagents; ++i)
    {
        float rect[4];
        SweptRect(agents[i]->npos, agents[i]->vel, agents[i]->params.radius, rect);
        m_Grid->AddItem((std::uint16_t)i, rect[0], rect[1], rect[2], rect[3]);
    }
    for (int o = 0; o < nobstacles; ++o)
    {
        if (!m_ObstacleInUse[o])
            continue;
        float rect[4];
        SweptRect(m_Obstacles[o].pos, m_Obstacles[o].vel, m_Obstacles[o].radius, rect);
        // The obstacle's id uses its record index and not a running count of records in use, since
        // FindNeighbours gets the record back by subtracting nagents.
        m_Grid->AddItem((std::uint16_t)(nagents + o), rect[0], rect[1], rect[2], rect[3]);
    }
}

// Neighbours of every avoiding agent on the mesh.
void NavCrowd::UpdateNeighbours(NavCrowdAgent** agents, int nagents)
{
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        if (a.state == kCrowdAgentStateOffMesh || !(a.params.updateFlags & kCrowdObstacleAvoidance))
            continue;
        FindNeighbours(agents, nagents, i);
    }
}

// Boundaries: the walls near every avoiding agent, collected again once it has moved a quarter of
// their range; none for an agent at its last polygon or about to reach its end or a link.
void NavCrowd::UpdateBoundaries(NavCrowdAgent** agents, int nagents)
{
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        if (a.state == kCrowdAgentStateOffMesh || !(a.params.updateFlags & kCrowdObstacleAvoidance))
            continue;
        // The corners read here were found at the end of the previous step, because UpdateCorners
        // runs later in this one.
        const bool farCorner = a.cornerCount == 0 ||
            !(a.cornerFlags[0] & (kStraightPathEnd | kStraightPathOffMeshConnection));
        if (a.corridor.GetPathCount() > 0 && a.corridor.GetLastPoly() != a.corridor.GetFirstPoly() && farCorner)
        {
            // The range grows with speed: radius 0.5 at speed 3.5 gives 7.5, so the walls are
            // collected again after 1.875 of movement. An agent that slows down gets a shorter
            // range and so a shorter refresh distance.
            const float range = a.params.radius + 2.0f * Length(a.vel);
            const float* c = a.boundary.GetCenter();
            // A centre at FLT_MAX stands for a boundary with nothing collected. It is taken as
            // infinitely far away, so the test below passes and the walls are collected at once.
            const float planar = c[0] == FLT_MAX ? FLT_MAX : Dist2D(a.npos, c);
            if (planar >= range * 0.25f)
                a.boundary.Update(a.corridor.GetFirstPoly(), a.npos, range, m_NavQuery, &m_Filters[AgentIndex(&a)]);
        }
        else
            a.boundary.Reset();
    }
}

// Corners of every walking agent, with its corridor shortened where a straight way is cheaper.
void NavCrowd::UpdateCorners(NavCrowdAgent** agents, int nagents)
{
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        if (a.state != kCrowdAgentStateWalking)
            continue;
        const NavQueryFilter* filter = &m_Filters[AgentIndex(&a)];
        a.cornerCount = a.corridor.FindCorners(a.cornerVerts, a.cornerFlags, a.cornerPolys, kCrowdMaxCorners,
            m_NavQuery, filter);
        if (!a.cornerCount || !(a.params.updateFlags & kCrowdOptimizeVisibility))
            continue;
        // With one corner there is no second leg to compare with, so the corridor is straightened
        // towards that corner without a cost test.
        if (a.cornerCount == 1)
        {
            const float* target = &a.cornerVerts[0];
            a.corridor.OptimizePathVisibility(target, Dist2D(a.npos, target), m_NavQuery, filter);
            continue;
        }
        const float* first = &a.cornerVerts[0];
        const float* second = &a.cornerVerts[3];
        float t, normal[3], direct;
        std::uint32_t blocking;
        // Tries to skip the first corner by going directly to the second. A t other than 1 means
        // the ray stopped before the second corner, and the corridor stays as it is.
        m_NavQuery->RaycastWithCost(a.corridor.GetFirstPoly(), a.npos, second, filter, &t, normal, &blocking, &direct);
        if (t != 1.0f)
            continue;
        float toFirst, firstToSecond;
        m_NavQuery->RaycastWithCost(a.corridor.GetFirstPoly(), a.npos, first, filter, &t, normal, &blocking, &toFirst);
        m_NavQuery->RaycastWithCost(a.cornerPolys[0], first, second, filter, &t, normal, &blocking, &firstToSecond);
        // A clear line is not enough: it may cross costly areas which the path goes round. If the
        // direct line costs 12 and the two legs cost 4 and 5, the detour of 9 is kept. The corner
        // arrays are not refreshed here, so this step still steers by the corners found above.
        if (direct < toFirst + firstToSecond)
            a.corridor.OptimizePathVisibility(second, Dist2D(a.corridor.GetPos(), second), m_NavQuery, filter);
    }
}

// Off-mesh triggers: an agent close to a link at its last corner waits for it, and starts over it
// when the link is usable.
void NavCrowd::TriggerOffMeshConnections(NavCrowdAgent** agents, int nagents)
{
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        if (a.state == kCrowdAgentStateOffMesh)
            continue;
        const int idx = AgentIndex(&a);
        bool triggered = false;
        if (a.cornerCount > 0 && (a.cornerFlags[a.cornerCount - 1] & kStraightPathOffMeshConnection))
        {
            const float* corner = &a.cornerVerts[(a.cornerCount - 1) * 3];
            // With radius 0.5 the agent triggers within 1.125 of the link's corner, measured in
            // the plane.
            if (Dist2D(a.npos, corner) < a.params.radius * 2.25f)
                triggered = true;
        }
        if (!triggered)
        {
            // An agent that was pushed away, or whose corners no longer end at a link, stops
            // waiting and walks on.
            if (a.state == kCrowdAgentStateWaitingOffMesh)
                a.state = kCrowdAgentStateWalking;
            continue;
        }
        // Waiting is set before the link is tested. If the link is not usable, or the corridor
        // cannot be moved over it, the agent stays in this state with a desired speed of zero from
        // steering, unless braking sets another, and tries again in the next step.
        a.state = kCrowdAgentStateWaitingOffMesh;
        const NavPolyRef link = a.cornerPolys[a.cornerCount - 1];
        if (!m_Mesh->IsOffMeshConnectionUsable(link))
            continue;
        NavCrowdOffMeshAnim& anim = m_AgentAnims[idx];
        NavPolyRef refs[2];
        if (!a.corridor.MoveOverOffMeshConnection(link, refs, anim.startPos, anim.endPos, m_NavQuery))
            continue;
        // Marks the link as taken only once the corridor has moved over it. UpdateMovement clears
        // the mark when the animation ends.
        const_cast<NavMeshData*>(m_Mesh)->SetOffMeshConnectionOccupied(link, true);
        Copy(anim.initPos, a.npos);
        anim.polyRef = link;
        anim.t = 0.0f;
        // The animation is measured in planar distance and not in seconds; UpdateMovement advances
        // t by distance as well. A purely vertical link has length 0 and ends with the first
        // advance.
        anim.tmax = Dist2D(anim.startPos, anim.endPos);
        a.state = kCrowdAgentStateOffMesh;
        // Later phases still visit this agent, so corners and neighbours from before the link must
        // not stay behind.
        a.cornerCount = 0;
        a.neiCount = 0;
    }
}

// Steering: the desired velocity of every walking or waiting agent, with turns anticipated,
// braking at the goal and separation from the neighbours.
void NavCrowd::UpdateSteering(NavCrowdAgent** agents, int nagents, float dt)
{
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        a.braking = 0;
        if (a.state != kCrowdAgentStateWalking && a.state != kCrowdAgentStateWaitingOffMesh)
            continue;
        float dir[3] = { 0.0f, 0.0f, 0.0f };
        if (a.params.updateFlags & kCrowdAnticipateTurns)
        {
            if (a.cornerCount > 0)
            {
                const float* p0 = &a.cornerVerts[0];
                // Takes the second corner if there is one, else the first again. With a single
                // corner both directions are the same, and the formula below gives a straight line
                // to it.
                const float* p1 = &a.cornerVerts[(a.cornerCount - 1 < 1 ? a.cornerCount - 1 : 1) * 3];
                float dir0[3], dir1[3];
                Sub(dir0, p0, a.npos);
                Sub(dir1, p1, a.npos);
                dir0[1] = 0.0f;
                dir1[1] = 0.0f;
                const float len0 = Length(dir0);
                const float len1 = Length(dir1);
                if (len1 > 0.001f)
                    Scale(dir1, dir1, 1.0f / len1);
                // Takes away half the distance to the first corner along the direction of the
                // second, so the agent swings wide before the turn. With corners at (4, 0) and (4,
                // 4) relative to the agent, the result is about (2.59, -1.41): it leans away from
                // the side it will turn to.
                dir[0] = dir0[0] - dir1[0] * len0 * 0.5f;
                dir[1] = 0.0f;
                dir[2] = dir0[2] - dir1[2] * len0 * 0.5f;
                Normalize(dir);
            }
        }
        else if (a.state == kCrowdAgentStateWalking)
        {
            if (a.cornerCount > 0)
                Sub(dir, &a.cornerVerts[0], a.npos);
            else if (a.corridor.GetPathCount() > 0)
                Sub(dir, a.corridor.GetTarget(), a.npos);
            dir[1] = 0.0f;
            Normalize(dir);
        }
        float speed = a.params.maxSpeed;
        if (a.stopped || a.state == kCrowdAgentStateWaitingOffMesh)
            speed = 0.0f;
        if (a.params.updateFlags & kCrowdAutoBraking)
        {
            const float brakeRange = a.params.radius * 2.0f;
            const float d = DistanceToGoal(a, brakeRange);
            const float s = Length(a.vel);
            const float m = s * dt;
            // The goal lies within this step's travel, so the agent is put on it instead of
            // overshooting. The second half serves fast agents, whose step is longer than the
            // brake range that caps d. With a range of 1, a step of 1.5 and the goal at 1.2, d is
            // 1 and the first half fails, but the second finds 1.2 < 1.5.
            if ((d < m + 0.0001f && d < brakeRange) || (brakeRange < m && DistanceToGoal(a, m) < m))
            {
                speed = 0.0f;
                a.corridor.SnapToTarget();
                Copy(a.npos, a.corridor.GetPos());
                Set(a.vel, 0, 0, 0);
                a.boundary.Reset();
                a.braking = 1;
            }
            else if (d < brakeRange && d * a.params.maxSpeed < brakeRange * s)
            {
                // Slows at the constant rate that brings the agent to rest at distance d. At speed
                // 3 with d = 0.75 the rate is 9 / 1.5 = 6, so a dt of 0.02 gives 2.88. The test
                // above has ensured d > s * dt, so d is not zero and less than half the speed is
                // lost.
                speed = s - s * s * dt / (2.0f * d);
                a.boundary.Reset();
                a.braking = 1;
            }
        }
        a.desiredSpeed = speed;
        float dvel[3];
        Scale(dvel, dir, speed);
        if (a.params.updateFlags & kCrowdSeparation)
        {
            const float separationDist = a.params.radius * 2.5f;
            const float invSeparationDist = 1.0f / separationDist;
            const float separationWeight = 0.7f;
            float disp[3] = { 0.0f, 0.0f, 0.0f };
            float count = 0.0f;
            for (int j = 0; j < a.neiCount; ++j)
            {
                // Separation is between agents; ids from nagents upwards are obstacles, left to
                // avoidance and the collision passes.
                if (a.neis[j].idx >= nagents)
                    continue;
                const NavCrowdAgent& b = *agents[a.neis[j].idx];
                float diff[3] = { a.npos[0] - b.npos[0], 0.0f, a.npos[2] - b.npos[2] };
                const float distSqr = LengthSqr(diff);
                if (distSqr < 0.00001f || distSqr > Sqr(separationDist))
                    continue;
                const float distance = std::sqrt(distSqr);
                const float f = PriorityFactor(a.params.priority, b.params.priority, 1.0f, 2.0f);
                // Falls from 0.7 near contact to zero at the separation distance. With radius 0.4
                // that distance is 1, so an equal neighbour at 0.5 weighs 0.75 * 0.7 = 0.525, and
                // a more important one 1.05. Dividing by the distance below makes diff a unit
                // vector.
                const float weight = (1.0f - Sqr(distance * invSeparationDist)) * separationWeight * f;
                Mad(disp, disp, diff, weight / distance);
                count += 1.0f;
            }
            if (count > 0.0001f)
            {
                Mad(dvel, dvel, disp, 1.0f / count);
                const float speedSqr = LengthSqr(dvel);
                const float desiredSqr = Sqr(a.desiredSpeed);
                if (speedSqr > desiredSqr && speedSqr > 0.0f)
                    Scale(dvel, dvel, desiredSqr / speedSqr);
            }
        }
        Copy(a.dvel, dvel);
    }
}

// Velocity planning: the new velocity of every agent on the mesh, sampled around its neighbours and
// walls when it avoids them, else its desired velocity.
void NavCrowd::PlanVelocities(NavCrowdAgent** agents, int nagents, NavCrowdDebugInfo* debug, NavQueryContext* context)
{
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        if (a.state == kCrowdAgentStateOffMesh)
            continue;
        if (!(a.params.updateFlags & kCrowdObstacleAvoidance))
        {
            Copy(a.nvel, a.dvel);
            continue;
        }
        // One query object serves all agents in turn, so the circles and segments of the previous
        // agent have to go first.
        m_ObstacleQuery->Reset();
        for (int j = 0; j < a.neiCount; ++j)
        {
            const int id = a.neis[j].idx;
            if (id < nagents)
            {
                const NavCrowdAgent& b = *agents[id];
                // Agents of equal priority each take half of the avoidance, and against a more
                // important one the agent takes it all.
                const float w = PriorityFactor(a.params.priority, b.params.priority, 0.5f, 1.0f);
                m_ObstacleQuery->AddCircle(b.npos, b.params.radius, w, b.vel, b.dvel);
            }
            else
            {
                const NavCrowdObstacle& ob = m_Obstacles[id - nagents];
                // An obstacle has no desired velocity of its own, so its current one is passed for
                // both. The weight of 1 leaves all the avoiding to the agent.
                m_ObstacleQuery->AddCircle(ob.pos, ob.radius, 1.0f, ob.vel, ob.vel);
            }
        }
        for (int j = 0; j < a.boundary.GetSegmentCount(); ++j)
        {
            const float* s = a.boundary.GetSegment(j);
            const float* p = s;
            const float* q = s + 3;
            // The sign of this cross product tells on which side of the wall the agent is. With
            // the agent at the origin, p = (-1, 1) and q = (1, 1) give 2 and the wall is kept;
            // with the ends swapped the result is -2 and it is skipped.
            if ((q[0] - a.npos[0]) * (p[2] - a.npos[2]) - (p[0] - a.npos[0]) * (q[2] - a.npos[2]) < 0.0f)
                continue;
            m_ObstacleQuery->AddSegment(p, q);
        }
        const float* goal = a.cornerCount > 0 ? &a.cornerVerts[0] : a.corridor.GetTarget();
        // The mask keeps the index inside the eight parameter sets; type 9 would use set 1.
        const NavObstacleAvoidanceParams* params = &m_ObstacleQueryParams[a.params.obstacleAvoidanceType & 7];
        NavObstacleAvoidanceDebugData* vod = (debug && i == debug->idx) ? debug->vod : nullptr;
        StartTimer(context, kNavTimerSampling);
        int samples;
        if (params->gridSize == 0)
            samples = m_ObstacleQuery->SampleVelocityAdaptive(a.npos, a.params.radius, a.desiredSpeed, a.vel, a.dvel,
                goal, a.nvel, params, vod);
        else
            samples = m_ObstacleQuery->SampleVelocityGrid(a.npos, a.params.radius, a.desiredSpeed, a.vel, a.dvel, goal,
                a.nvel, params, vod);
        StopTimer(context, kNavTimerSampling);
        m_VelocitySampleCount += samples;
    }
}

// Integration and collisions: every agent on the mesh moves, its velocity changing at most by its
// acceleration, then four passes push overlapping agents and obstacles apart.
void NavCrowd::IntegrateAndCollide(NavCrowdAgent** agents, int nagents, float dt)
{
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        // Recorded before the off-mesh test, because UpdateMovement works out the actual velocity
        // of animated agents as well. A snap to the goal during steering has already happened, so
        // that jump is not counted.
        Copy(a.previousPos, a.npos);
        if (a.state == kCrowdAgentStateOffMesh)
            continue;
        // The position advances by the velocity of the previous step; the newly planned one takes
        // effect in the next step.
        Mad(a.npos, a.npos, a.vel, dt);
        const float maxDelta = a.params.maxAcceleration * dt;
        // Limits the change of velocity as a vector, so turning uses up acceleration too: an
        // acceleration of 8 with dt = 0.02 allows a change of 0.16.
        if (!a.braking)
        {
            float dv[3];
            Sub(dv, a.nvel, a.vel);
            const float ds = Length(dv);
            if (ds > maxDelta && ds > 0.0f)
                Scale(dv, dv, maxDelta / ds);
            Add(a.vel, a.vel, dv);
        }
        else
        {
            // A braking agent follows dvel and ignores the sampled velocity. Speeding up is still
            // held to the acceleration, but slowing down is applied in full, since a limit would
            // carry the agent past its goal.
            if (Length(a.vel) < Length(a.dvel))
            {
                float dv[3];
                Sub(dv, a.dvel, a.vel);
                const float ds = Length(dv);
                if (ds > maxDelta && ds > 0.0f)
                    Scale(dv, dv, maxDelta / ds);
                Add(a.dvel, a.vel, dv);
            }
            Copy(a.vel, a.dvel);
            Copy(a.nvel, a.dvel);
        }
    }

    // Each pass first computes all displacements and then applies them, so the result of a pass
    // does not depend on the order of the agents. Moving an agent inside the first loop would
    // break that.
    for (int iter = 0; iter < 4; ++iter)
    {
        for (int i = 0; i < nagents; ++i)
        {
            NavCrowdAgent& a = *agents[i];
            if (a.state == kCrowdAgentStateOffMesh)
                continue;
            const int ownIndex = AgentIndex(&a);
            Set(a.disp, 0, 0, 0);
            float w = 0.0f;
            for (int j = 0; j < a.neiCount; ++j)
            {
                const int id = a.neis[j].idx;
                const float* pos;
                float radius;
                int priority, otherIndex;
                if (id < nagents)
                {
                    const NavCrowdAgent& b = *agents[id];
                    pos = b.npos;
                    radius = b.params.radius;
                    priority = b.params.priority;
                    otherIndex = AgentIndex(&b);
                }
                else
                {
                    const NavCrowdObstacle& ob = m_Obstacles[id - nagents];
                    pos = ob.pos;
                    radius = ob.radius;
                    priority = 255;
                    otherIndex = nagents;
                }
                float diff[3] = { a.npos[0] - pos[0], 0.0f, a.npos[2] - pos[2] };
                const float distSqr = LengthSqr(diff);
                if (distSqr > Sqr(a.params.radius + radius))
                    continue;
                const float distance = std::sqrt(distSqr);
                if (distance >= 0.0001f)
                {
                    const float f = PriorityFactor(a.params.priority, priority, 0.5f, 1.0f);
                    // Two equal agents of radius 0.5 at distance 0.8 overlap by 0.2, and each
                    // moves 0.2 * 0.5 * 0.7 = 0.07, which leaves them 0.94 apart after one pass.
                    // Later passes work off the rest.
                    const float pen = (a.params.radius + radius - distance) * f * 0.7f;
                    Mad(a.disp, a.disp, diff, pen / distance);
                }
                else if (ownIndex <= otherIndex)
                {
                    const float side[3] = { a.dvel[2], 0.0f, -a.dvel[0] };
                    Mad(a.disp, a.disp, side, 0.01f);
                }
                else
                {
                    const float side[3] = { -a.dvel[2], 0.0f, a.dvel[0] };
                    Mad(a.disp, a.disp, side, 0.01f);
                }
                w += 1.0f;
            }
            // Averages the pushes, so an agent with many overlaps is not thrown out by their sum.
            if (w > 0.0001f)
                Scale(a.disp, a.disp, 1.0f / w);
        }
        for (int i = 0; i < nagents; ++i)
        {
            NavCrowdAgent& a = *agents[i];
            if (a.state == kCrowdAgentStateOffMesh)
                continue;
            Add(a.npos, a.npos, a.disp);
        }
    }
}

// Movement: the off-mesh animations advance, the corridors follow the agents, and each agent's
// actual velocity is what it moved this step.
void NavCrowd::UpdateMovement(NavCrowdAgent** agents, int nagents, float dt)
{
    // Off-mesh animations.
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        const int idx = AgentIndex(&a);
        NavCrowdOffMeshAnim& anim = m_AgentAnims[idx];
        // A zero polyRef means that no animation is running. A stopped agent pauses on the link,
        // which stays occupied meanwhile.
        if (a.stopped || !anim.polyRef || !(a.params.updateFlags & kCrowdAutoTraverseOffMeshLink))
            continue;
        // The link is crossed at twice the agent's maximum speed: a length of 4 at maxSpeed 2
        // takes about one second.
        anim.t += 2.0f * a.params.maxSpeed * dt;
        if (anim.t > anim.tmax)
        {
            const_cast<NavMeshData*>(m_Mesh)->SetOffMeshConnectionOccupied(anim.polyRef, false);
            anim.polyRef = 0;
            // As a walking agent again, it is picked up by the corridor loop below in this same
            // step, which also finds its new corners.
            a.state = kCrowdAgentStateWalking;
            Copy(a.npos, anim.endPos);
            continue;
        }
        // The first part of the animation leads from where the agent triggered to the start of the
        // link, the rest over the link. With a length of 4 and radius 0.5 it lasts until t =
        // Min(0.6, 1.125) = 0.6.
        const float ta = Min(anim.tmax * 0.15f, a.params.radius * 2.25f);
        if (anim.t < ta)
            Lerp(a.npos, anim.initPos, anim.startPos, ta > 0.0f ? anim.t / ta : 1.0f);
        else
        {
            const float span = anim.tmax - ta;
            Lerp(a.npos, anim.startPos, anim.endPos, span > 0.0f ? (anim.t - ta) / span : 1.0f);
        }
    }
    // Corridors follow the agents.
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        if (a.state == kCrowdAgentStateOffMesh)
            continue;
        const NavQueryFilter* filter = &m_Filters[AgentIndex(&a)];
        // Integration and pushes moved the agent without regard to the mesh. The corridor follows
        // as far as it can, and its own position is copied back, so the two agree at the end of
        // the step.
        a.corridor.MovePosition(a.npos, m_NavQuery, filter);
        Copy(a.npos, a.corridor.GetPos());
        a.cornerCount = a.corridor.FindCorners(a.cornerVerts, a.cornerFlags, a.cornerPolys, kCrowdMaxCorners,
                m_NavQuery, filter);
    }
    // Actual velocities.
    const float invDt = 1.0f / dt;
    // Unlike vel, avel includes the collision pushes and the corridor's correction. Update has
    // refused a dt of zero, so the division by it is defined.
    for (int i = 0; i < nagents; ++i)
    {
        NavCrowdAgent& a = *agents[i];
        float delta[3];
        Sub(delta, a.npos, a.previousPos);
        Scale(a.avel, delta, invDt);
    }
}

void NavCrowd::Update(float dt, NavCrowdDebugInfo* debug, NavQueryContext* context)
{
    // The negated comparison refuses zero, negative and NaN steps, and isfinite refuses infinity.
    // A refused call changes nothing, not even the sample count of the last step.
    if (!(dt > 0.0f) || !std::isfinite(dt) || !m_NavQuery || !m_Grid || !m_Mesh)
        return;
    m_VelocitySampleCount = 0;
    NavCrowdAgent** agents = m_ActiveAgents;
    // The list is built once and its order gives the ids used in the grid and the neighbour lists,
    // so it must stay unchanged until the step ends.
    const int nagents = GetActiveAgents(agents, m_MaxAgents);

    StartTimer(context, kNavTimerRequestsAndTopology);
    UpdateMoveRequests(dt);
    UpdateTopologyOptimization(agents, nagents, dt);
    StopTimer(context, kNavTimerRequestsAndTopology);

    StartTimer(context, kNavTimerProximity);
    StartTimer(context, kNavTimerGrid);
    UpdateProximityGrid(agents, nagents);
    StopTimer(context, kNavTimerGrid);
    StartTimer(context, kNavTimerNeighboursAndBoundaries);
    UpdateNeighbours(agents, nagents);
    StopTimer(context, kNavTimerNeighboursAndBoundaries);
    StartTimer(context, kNavTimerNeighboursAndBoundaries);
    UpdateBoundaries(agents, nagents);
    StopTimer(context, kNavTimerNeighboursAndBoundaries);
    StopTimer(context, kNavTimerProximity);

    StartTimer(context, kNavTimerSteeringAndMovement);
    UpdateCorners(agents, nagents);
    // Must follow UpdateCorners, because it checks the path as far as the first corner.
    CheckPathValidity(agents, nagents);
    // Must come before steering, which reads the waiting state set here and holds such agents
    // back.
    TriggerOffMeshConnections(agents, nagents);
    UpdateSteering(agents, nagents, dt);
    StopTimer(context, kNavTimerSteeringAndMovement);

    StartTimer(context, kNavTimerVelocityPlanning);
    PlanVelocities(agents, nagents, debug, context);
    StopTimer(context, kNavTimerVelocityPlanning);

    StartTimer(context, kNavTimerIntegrationAndCollisions);
    IntegrateAndCollide(agents, nagents, dt);
    StopTimer(context, kNavTimerIntegrationAndCollisions);

    StartTimer(context, kNavTimerSteeringAndMovement);
    UpdateMovement(agents, nagents, dt);
    StopTimer(context, kNavTimerSteeringAndMovement);
}
