/*
 * Picks a velocity for an agent by scoring candidate velocities against nearby circles and wall
 * segments and keeping the one with the lowest penalty. After Init, obstacles are added, then one
 * of the two samplers runs; both go through BeginSampling, which derives per-obstacle data and
 * caches the parameters that ProcessSample reads for each candidate. The grid sampler tries evenly
 * spaced velocities once, while the adaptive one repeats a ring pattern around the best result
 * with a shrinking radius. All of this works in the xz plane, with candidate y held at zero.
 * Scores can also be recorded, term by term, in an optional debug buffer.
 */
#include "Runtime/NavMesh/NavObstacleAvoidance.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/NavMesh/NavMath.h"

using namespace nav;

// ---------------------------------------------------------------------------------------------
// Debug data

NavObstacleAvoidanceDebugData::NavObstacleAvoidanceDebugData()
    : m_SampleCount(0), m_MaxSamples(0), m_Vel(nullptr), m_Size(nullptr), m_Penalty(nullptr),
      m_DesiredPenalty(nullptr), m_CurrentPenalty(nullptr), m_SidePenalty(nullptr), m_ImpactPenalty(nullptr)
{
}

NavObstacleAvoidanceDebugData::~NavObstacleAvoidanceDebugData() { Free(); }

void NavObstacleAvoidanceDebugData::Free()
{
    float** arrays[] = { &m_Vel, &m_Size, &m_Penalty, &m_DesiredPenalty, &m_CurrentPenalty, &m_SidePenalty,
        &m_ImpactPenalty };
    for (float** a : arrays)
    {
        ORVEL_FREE(kMemNavigation, *a);
        *a = nullptr;
    }
    // With capacity and count both zero, AddSample rejects everything until Init succeeds again.
    m_MaxSamples = 0;
    m_SampleCount = 0;
}

bool NavObstacleAvoidanceDebugData::Init(int maxSamples)
{
    // Old samples are dropped first, so even a call that fails on its argument leaves the object
    // empty.
    Free();
    if (maxSamples <= 0)
        return false;
    m_Vel = (float*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(float) * 3 * maxSamples);
    float** arrays[] = { &m_Size, &m_Penalty, &m_DesiredPenalty, &m_CurrentPenalty, &m_SidePenalty, &m_ImpactPenalty };
    bool ok = m_Vel != nullptr;
    for (float** a : arrays)
    {
        *a = (float*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(float) * maxSamples);
        ok = ok && *a != nullptr;
    }
    // All or nothing: if one array is missing, the others are released, because AddSample writes
    // to all seven without checking them.
    if (!ok)
    {
        Free();
        return false;
    }
    m_MaxSamples = maxSamples;
    return true;
}

void NavObstacleAvoidanceDebugData::AddSample(const float* vel, float sampleSize, float penalty, float desiredPenalty,
    float currentPenalty, float sidePenalty, float impactPenalty)
{
    // Samples beyond the capacity are dropped silently; the sampler's own result does not depend
    // on them.
    if (m_SampleCount >= m_MaxSamples)
        return;
    const int i = m_SampleCount++;
    Copy(&m_Vel[i * 3], vel);
    m_Size[i] = sampleSize;
    m_Penalty[i] = penalty;
    m_DesiredPenalty[i] = desiredPenalty;
    m_CurrentPenalty[i] = currentPenalty;
    m_SidePenalty[i] = sidePenalty;
    m_ImpactPenalty[i] = impactPenalty;
}

// ---------------------------------------------------------------------------------------------
// Query

NavObstacleAvoidanceQuery::NavObstacleAvoidanceQuery()
    : m_InvHorizTime(0), m_InvVmax(0), m_MaxCircles(0), m_CircleCount(0), m_Circles(nullptr), m_MaxSegments(0),
      m_SegmentCount(0), m_Segments(nullptr)
{
    std::memset(&m_Params, 0, sizeof(m_Params));
}

NavObstacleAvoidanceQuery::~NavObstacleAvoidanceQuery()
{
    ORVEL_FREE(kMemNavigation, m_Circles);
    ORVEL_FREE(kMemNavigation, m_Segments);
}

bool NavObstacleAvoidanceQuery::Init(int maxCircles, int maxSegments)
{
    ORVEL_FREE(kMemNavigation, m_Circles);
    ORVEL_FREE(kMemNavigation, m_Segments);
    m_Circles = nullptr;
    m_Segments = nullptr;
    // Capacities stay zero until both arrays exist, so after a failed Init the Add methods store
    // nothing. An array that did get allocated stays owned and is released by the next Init or the
    // destructor.
    m_MaxCircles = m_MaxSegments = 0;
    m_CircleCount = m_SegmentCount = 0;
    if (maxCircles < 0 || maxSegments < 0)
        return false;
    // One extra element keeps the request non-zero for a capacity of 0, so a null result can be
    // read as failure.
    m_Circles = (NavObstacleCircle*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(NavObstacleCircle) * (maxCircles + 1));
    m_Segments = (NavObstacleSegment*)ORVEL_MALLOC_NULL(kMemNavigation, sizeof(NavObstacleSegment) * (maxSegments + 1));
    if (!m_Circles || !m_Segments)
        return false;
    m_MaxCircles = maxCircles;
    m_MaxSegments = maxSegments;
    return true;
}

void NavObstacleAvoidanceQuery::AddCircle(const float* pos, float radius, float weight, const float* vel,
    const float* desiredVel)
{
    if (m_CircleCount >= m_MaxCircles)
        return;
    NavObstacleCircle& circle = m_Circles[m_CircleCount++];
    // Clears dp and np as well; they hold no usable direction until Prepare fills them.
    std::memset(&circle, 0, sizeof(circle));
    Copy(circle.p, pos);
    circle.rad = radius;
    circle.weight = weight;
    Copy(circle.vel, vel);
    Copy(circle.dvel, desiredVel);
}

void NavObstacleAvoidanceQuery::AddSegment(const float* p, const float* q)
{
    if (m_SegmentCount >= m_MaxSegments)
        return;
    NavObstacleSegment& seg = m_Segments[m_SegmentCount++];
    Copy(seg.p, p);
    Copy(seg.q, q);
    // Provisional: Prepare sets the real value once the agent position is known.
    seg.touch = false;
}

// Derives what depends on the agent but not on the candidate, so it runs once per sampling call:
// the direction to each circle, the side to penalise, and which segments the agent touches.
void NavObstacleAvoidanceQuery::Prepare(const float* pos, const float* desiredVel)
{
    for (int i = 0; i < m_CircleCount; ++i)
    {
        NavObstacleCircle& circle = m_Circles[i];
        Sub(circle.dp, circle.p, pos);
        // A circle centred on the agent gives no direction, so x is forced to 1 to give Normalize
        // a usable length.
        if (LengthSqr(circle.dp) < 1e-5f)
            circle.dp[0] = 1.0f;
        Normalize(circle.dp);
        float dv[3];
        Sub(dv, circle.dvel, desiredVel);
        // Of the two perpendiculars to dp, np is the one on the side of the relative desired
        // velocity. In (x, z), dp = (1, 0) and dv = (0, 1) give -1, so np = (0, 1); dv = (0, -1)
        // gives 1, so np = (0, -1). The 0.01 threshold sends near-ties, such as equal desired
        // velocities, to the first branch.
        if (dv[0] * circle.dp[2] - dv[2] * circle.dp[0] < 0.01f)
        {
            circle.np[0] = -circle.dp[2];
            circle.np[2] = circle.dp[0];
        }
        else
        {
            circle.np[0] = circle.dp[2];
            circle.np[2] = -circle.dp[0];
        }
        circle.np[1] = 0.0f;
    }
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        NavObstacleSegment& seg = m_Segments[i];
        float t;
        // The distance is squared, so touching means closer than 0.01 units.
        seg.touch = DistancePtSegSqr2D(pos, seg.p, seg.q, t) < 0.0001f;
    }
}

namespace
{
// Ray from s along v against a circle of radius r at c: entry and exit times.
bool SweepCircleCircle(const float* c0, float r0, const float* v, const float* c1, float r1, float& tmin, float& tmax)
{
    float s[3];
    Sub(s, c1, c0);
    // Adding the radii reduces the moving circle to a point. With centres 5 apart, r = 1 and a
    // closing speed of 2: c = 24, a = 4, b = 10, d = 4, so entry is at 2 and exit at 3.
    const float r = r0 + r1;
    // Negative when the circles already overlap, which puts the entry time before zero and the
    // exit time after it.
    const float c = Dot2D(s, s) - r * r;
    const float a = Dot2D(v, v);
    // A relative speed below 0.01 counts as no hit and would make the divisions by a unstable.
    if (a < 0.0001f)
        return false;
    const float b = Dot2D(v, s);
    const float d = b * b - a * c;
    if (d < 0.0f)
        return false;
    const float sq = std::sqrt(d);
    tmin = (b - sq) / a;
    tmax = (b + sq) / a;
    return true;
}

// Solves for t along the ray, in multiples of u, and s along the segment. From the origin with u =
// (1, 0) in (x, z), a segment from (2, -1) to (2, 1) gives d = -2, t = 2 and s = 0.5, a hit.
// Near-parallel pairs are reported as misses, as are hits behind the start.
bool IntersectRaySeg(const float* ap, const float* u, const float* bp, const float* bq, float& t)
{
    float v[3], w[3];
    Sub(v, bq, bp);
    Sub(w, ap, bp);
    const float d = u[2] * v[0] - u[0] * v[2];
    if (std::fabs(d) < 1e-6f)
        return false;
    const float invD = 1.0f / d;
    t = (v[2] * w[0] - v[0] * w[2]) * invD;
    if (t < 0.0f)
        return false;
    const float s = (u[2] * w[0] - u[0] * w[2]) * invD;
    return s >= 0.0f && s <= 1.0f;
}
}  // namespace

// Returns the weighted sum of the penalties for one candidate; lower is better. BeginSampling must
// have succeeded first, since the cached parameters, inverses and Prepare results are read here.
// The cs argument only reaches the debug record.
float NavObstacleAvoidanceQuery::ProcessSample(const float* vcand, float cs, const float* pos, float rad,
    const float* vel, const float* dvel, const float* goal, NavObstacleAvoidanceDebugData* debug)
{
    // Starting at the horizon means later collisions do not affect the score.
    float tmin = m_Params.horizTime;
    float side = 0.0f;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const NavObstacleCircle& circle = m_Circles[i];
        float mix[3], vab[3];
        // The weight sets how much of the avoidance this agent takes on. Weight 0 measures the
        // candidate against the agent's own velocity, 1 against the circle's. With velocities 1
        // and -1 and weight 0.5 the reference is 0, so each side is expected to do half.
        mix[0] = vel[0] + (circle.vel[0] - vel[0]) * circle.weight;
        mix[1] = 0.0f;
        mix[2] = vel[2] + (circle.vel[2] - vel[2]) * circle.weight;
        vab[0] = vcand[0] - mix[0];
        vab[1] = 0.0f;
        vab[2] = vcand[2] - mix[2];
        // Grows towards 1 when the relative motion heads at the circle and towards np, which
        // favours passing on the other side. The clamp stops one circle from dominating the sum.
        side += Clamp(Min(Dot2D(circle.dp, vab) * 0.5f + 0.5f, Dot2D(circle.np, vab) * 2.0f), 0.0f, 1.0f);
        float htmin = 0.0f, htmax = 0.0f;
        if (!SweepCircleCircle(pos, rad, vab, circle.p, circle.rad, htmin, htmax))
            continue;
        if (htmin < 0.0f && htmax > 0.0f)
            htmin = -htmin * 0.5f;  // overlapping: push out quickly
        if (htmin >= 0.0f && htmin < tmin)
            tmin = htmin;
    }
    // Averaged so that the side term does not grow with the number of circles.
    if (m_CircleCount > 0)
        side /= (float)m_CircleCount;
    float ts = FLT_MAX;
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const NavObstacleSegment& seg = m_Segments[i];
        float htmin;
        if (seg.touch)
        {
            const float sdir[3] = { seg.q[0] - seg.p[0], 0.0f, seg.q[2] - seg.p[2] };
            // The normal depends on the order of p and q. For p = (0, 0) and q = (1, 0) in (x, z)
            // it is (0, 1): candidates with negative z ignore the segment, and the rest, including
            // zero velocity, count as blocked at once.
            const float snorm[3] = { -sdir[2], 0.0f, sdir[0] };
            if (Dot2D(snorm, vcand) < 0.0f)
                continue;
            ts = 0.0f;
            // No other segment can give an earlier time than 0.
            break;
        }
        if (!IntersectRaySeg(pos, vcand, seg.p, seg.q, htmin))
            continue;
        ts = Min(ts, htmin);
    }
    // Doubling the time makes a wall weigh less than a circle reached at the same moment; a
    // touched wall still gives 0.
    if (ts < FLT_MAX)
        tmin = Min(tmin, 2.0f * ts);

    const float vpen = m_Params.weightDesVel * (Dist2D(vcand, dvel) * m_InvVmax);
    const float vcpen = m_Params.weightCurVel * (Dist2D(vcand, vel) * m_InvVmax);
    const float spen = m_Params.weightSide * side;
    // The 0.1 bounds the term: an immediate hit costs 10 times the weight, a free path up to the
    // horizon about 0.91 times.
    const float tpen = m_Params.weightToi * (1.0f / (0.1f + tmin * m_InvHorizTime));
    float gpen = 0.0f;
    if (m_Params.weightGoal > 0.0f)
    {
        const float n = Length(dvel);
        const float d = Dist2D(pos, goal);
        // Applied only when the goal lies farther than the desired speed covers within the
        // horizon; this also keeps both divisors non-zero.
        if (n > 0.001f && d > m_Params.horizTime * n)
        {
            float moved[3];
            Mad(moved, pos, vcand, m_Params.horizTime);
            const float dPrime = Dist2D(goal, moved);
            const float T = m_Params.horizTime;
            const float c2 = Length2DSqr(vcand);
            // Scaled so that the desired speed straight at the goal costs exactly the weight. With
            // n = 2, T = 2.5 and d = 10 that is (5 + 5) / 10 = 1, while standing still gives (2.5
            // + 10) / 10 = 1.25.
            gpen = m_Params.weightGoal * (T * (1.0f + c2 / (n * n)) + 2.0f * dPrime / n) / (2.0f * d / n);
        }
    }
    const float penalty = vpen + vcpen + spen + tpen + gpen;
    // The goal term has no column of its own; it shows up only within the total.
    if (debug)
        debug->AddSample(vcand, cs, penalty, vpen, vcpen, spen, tpen);
    return penalty;
}

// Shared setup for both samplers. False means newVel is already final: the desired velocity when
// there are no obstacles, or zero when the agent can hardly move.
bool NavObstacleAvoidanceQuery::BeginSampling(const float* pos, float maxSpeed, const float* desiredVel, float* newVel,
    const NavObstacleAvoidanceParams* params, NavObstacleAvoidanceDebugData* debug)
{
    if (m_CircleCount == 0 && m_SegmentCount == 0)
    {
        Copy(newVel, desiredVel);
        return false;
    }
    Set(newVel, 0, 0, 0);
    if (maxSpeed < 1e-5f)
        return false;
    Prepare(pos, desiredVel);
    // ProcessSample reads this copy, so it must be in place before the first candidate is scored.
    std::memcpy(&m_Params, params, sizeof(m_Params));
    m_InvHorizTime = 1.0f / m_Params.horizTime;
    m_InvVmax = 1.0f / maxSpeed;
    if (debug)
        debug->Reset();
    return true;
}

int NavObstacleAvoidanceQuery::SampleVelocityGrid(const float* pos, float radius, float maxSpeed, const float* vel,
    const float* desiredVel, const float* goal, float* newVel, const NavObstacleAvoidanceParams* params,
    NavObstacleAvoidanceDebugData* debug)
{
    if (!BeginSampling(pos, maxSpeed, desiredVel, newVel, params, debug))
        return 0;
    const int gridSize = m_Params.gridSize;
    const float cvx = desiredVel[0] * m_Params.velBias;
    const float cvz = desiredVel[2] * m_Params.velBias;
    // The bias moves the grid centre towards the desired velocity and shrinks its span to match.
    // With maxSpeed 4, velBias 0.4 and 5 cells a side, cs is 1.2 and the grid reaches 2.4 either
    // way. A size of 1 leaves a single candidate at the centre.
    const float cs = gridSize > 1 ? maxSpeed * 2.0f * (1.0f - m_Params.velBias) / (float)(gridSize - 1) : 0.0f;
    const float half = (gridSize - 1) * cs * 0.5f;
    float minPenalty = FLT_MAX;
    int samples = 0;
    for (int y = 0; y < gridSize; ++y)
    {
        for (int x = 0; x < gridSize; ++x)
        {
            float vcand[3] = { cvx + x * cs - half, 0.0f, cvz + y * cs - half };
            // Cuts the corners of the square grid but allows half a cell beyond maxSpeed, so the
            // chosen velocity can slightly exceed it.
            if (Sqr(vcand[0]) + Sqr(vcand[2]) > Sqr(maxSpeed + cs / 2.0f))
                continue;
            const float penalty = ProcessSample(vcand, cs, pos, radius, vel, desiredVel, goal, debug);
            samples++;
            // Strict comparison: on a tie the earlier candidate wins. If every cell is skipped,
            // newVel keeps the zero set by BeginSampling.
            if (penalty < minPenalty)
            {
                minPenalty = penalty;
                Copy(newVel, vcand);
            }
        }
    }
    return samples;
}

int NavObstacleAvoidanceQuery::SampleVelocityAdaptive(const float* pos, float radius, float maxSpeed, const float* vel,
    const float* desiredVel, const float* goal, float* newVel, const NavObstacleAvoidanceParams* params,
    NavObstacleAvoidanceDebugData* debug)
{
    if (!BeginSampling(pos, maxSpeed, desiredVel, newVel, params, debug))
        return 0;
    const int kMaxPatternDivs = 32, kMaxPatternRings = 4;
    // Room for the centre plus the largest ring layout, as x and z pairs; the clamps below keep
    // the pattern within it.
    float pattern[(kMaxPatternDivs * kMaxPatternRings + 1) * 2];
    int npattern = 0;
    const int ndivs = ClampInt(m_Params.adaptiveDivs, 1, kMaxPatternDivs);
    const int nrings = ClampInt(m_Params.adaptiveRings, 1, kMaxPatternRings);
    const int depth = m_Params.adaptiveDepth;
    const float da = (1.0f / (float)ndivs) * 3.14159265f * 2.0f;
    // Turns the pattern so that the outer ring's first point lies along the desired velocity.
    const float dang = std::atan2(desiredVel[2], desiredVel[0]);
    pattern[npattern * 2 + 0] = 0.0f;
    pattern[npattern * 2 + 1] = 0.0f;
    npattern++;
    for (int j = 0; j < nrings; ++j)
    {
        // Rings run from the outside in: two rings have radii 1 and 0.5. Odd rings are turned by
        // half a division so that their points fall between those of the neighbouring rings.
        const float r = (float)(nrings - j) / (float)nrings;
        float a = dang + ((j & 1) ? 0.5f : 0.0f) * da;
        for (int i = 0; i < ndivs; ++i)
        {
            pattern[npattern * 2 + 0] = std::cos(a) * r;
            pattern[npattern * 2 + 1] = std::sin(a) * r;
            npattern++;
            a += da;
        }
    }
    float cr = maxSpeed * (1.0f - m_Params.velBias);
    float res[3] = { desiredVel[0] * m_Params.velBias, 0.0f, desiredVel[2] * m_Params.velBias };
    int samples = 0;
    for (int k = 0; k < depth; ++k)
    {
        float minPenalty = FLT_MAX;
        // If no candidate of a pass is within maxSpeed, the next pass is centred on zero velocity.
        float bvel[3] = { 0.0f, 0.0f, 0.0f };
        for (int i = 0; i < npattern; ++i)
        {
            float vcand[3] = { res[0] + pattern[i * 2 + 0] * cr, 0.0f, res[2] + pattern[i * 2 + 1] * cr };
            if (Sqr(vcand[0]) + Sqr(vcand[2]) > Sqr(maxSpeed + 0.001f))
                continue;
            const float penalty = ProcessSample(vcand, cr / 10.0f, pos, radius, vel, desiredVel, goal, debug);
            samples++;
            if (penalty < minPenalty)
            {
                minPenalty = penalty;
                Copy(bvel, vcand);
            }
        }
        // Each pass recentres on its winner and halves the radius, for example 2, 1, 0.5. The
        // centre point is in the pattern, so the previous winner is scored again and can be kept.
        Copy(res, bvel);
        cr *= 0.5f;
    }
    // With a depth of 0 this is the biased desired velocity, and the sample count is 0.
    Copy(newVel, res);
    return samples;
}
