// The sampled velocity obstacles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/NavMesh/NavObstacleAvoidance.h"

namespace
{
NavObstacleAvoidanceParams CrowdDefaults(unsigned char gridSize = 0)
{
    NavObstacleAvoidanceParams p;
    std::memset(&p, 0, sizeof(p));
    p.velBias = 0.7f;
    p.weightDesVel = 0.2f;
    p.weightCurVel = 0.1f;
    p.weightSide = 0.8f;
    p.weightToi = 1.0f;
    p.weightGoal = 0.0f;
    p.horizTime = 2.0f;
    p.gridSize = gridSize;
    p.adaptiveDivs = 7;
    p.adaptiveRings = 3;
    p.adaptiveDepth = 3;
    return p;
}

const float kPos[3] = { 0, 0, 0 };
const float kVel[3] = { 1, 0, 0 };
const float kDesired[3] = { 2, 0, 0 };
const float kGoal[3] = { 10, 0, 0 };
}  // namespace

TEST(NavObstacleAvoidance, NothingToAvoidGivesTheDesiredVelocityAndNoSamples)
{
    NavObstacleAvoidanceQuery query;
    ASSERT_TRUE(query.Init(8, 8));
    const NavObstacleAvoidanceParams adaptive = CrowdDefaults(), grid = CrowdDefaults(9);
    const float desired[3] = { 0.3f, 0.1f, -1.7f };
    float out[3] = { 9, 9, 9 };
    EXPECT_EQ(0, query.SampleVelocityAdaptive(kPos, 0.5f, 2.0f, kVel, desired, kGoal, out, &adaptive));
    EXPECT_EQ(0, std::memcmp(out, desired, sizeof(out)));
    EXPECT_EQ(0, query.SampleVelocityGrid(kPos, 0.5f, 2.0f, kVel, desired, kGoal, out, &grid));
    EXPECT_EQ(0, std::memcmp(out, desired, sizeof(out)));
    // Something to avoid but no speed: zero.
    const float other[3] = { 1, 0, 0 }, still[3] = { 0, 0, 0 };
    query.AddCircle(other, 0.5f, 0.5f, still, still);
    EXPECT_EQ(0, query.SampleVelocityAdaptive(kPos, 0.5f, 1e-6f, kVel, desired, kGoal, out, &adaptive));
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(0.0f, out[2]);
}

TEST(NavObstacleAvoidance, TouchingWallAheadGivesTheImpactPenaltyOfWeightTimesTen)
{
    NavObstacleAvoidanceQuery query;
    ASSERT_TRUE(query.Init(8, 8));
    // A wall through the agent along z; the candidate heading into it.
    const float p[3] = { 0, 0, -1 }, q[3] = { 0, 0, 1 };
    query.AddSegment(p, q);
    NavObstacleAvoidanceParams params = CrowdDefaults();
    params.weightToi = 1.5f;
    float out[3];
    ASSERT_TRUE(query.BeginSampling(kPos, 2.0f, kDesired, out, &params, nullptr));
    EXPECT_TRUE(query.GetSegment(0)->touch);
    NavObstacleAvoidanceDebugData debug;
    ASSERT_TRUE(debug.Init(4));
    const float into[3] = { -1, 0, 0 }, away[3] = { 1, 0, 0 };
    query.ProcessSample(into, 0.1f, kPos, 0.5f, kVel, kDesired, kGoal, &debug);
    query.ProcessSample(away, 0.1f, kPos, 0.5f, kVel, kDesired, kGoal, &debug);
    ASSERT_EQ(2, debug.GetSampleCount());
    const float towards = debug.GetSampleTimeOfImpactPenalty(0), clear = debug.GetSampleTimeOfImpactPenalty(1);
    EXPECT_FLOAT_EQ(15.0f, towards == 15.0f ? towards : clear);
    EXPECT_FLOAT_EQ(params.weightToi / (0.1f + params.horizTime / params.horizTime),
        towards == 15.0f ? clear : towards);
}

TEST(NavObstacleAvoidance, CircleWeightsMixTheOthersVelocity)
{
    // A circle straight ahead moving away as fast as the candidate: with weight 1 the relative
    // velocity is zero (no impact); with weight 0 only the agent's own velocity is subtracted.
    const float ahead[3] = { 2, 0, 0 }, fleeing[3] = { 1, 0, 0 }, candidate[3] = { 1, 0, 0 };
    const float ownVelocity[3] = { 0, 0, 0 };
    for (float weight : { 0.0f, 1.0f })
    {
        NavObstacleAvoidanceQuery query;
        ASSERT_TRUE(query.Init(8, 8));
        query.AddCircle(ahead, 0.5f, weight, fleeing, fleeing);
        NavObstacleAvoidanceParams params = CrowdDefaults();
        float out[3];
        ASSERT_TRUE(query.BeginSampling(kPos, 2.0f, kDesired, out, &params, nullptr));
        NavObstacleAvoidanceDebugData debug;
        ASSERT_TRUE(debug.Init(1));
        query.ProcessSample(candidate, 0.1f, kPos, 0.5f, ownVelocity, kDesired, kGoal, &debug);
        const float impact = debug.GetSampleTimeOfImpactPenalty(0);
        if (weight == 1.0f)
            EXPECT_FLOAT_EQ(1.0f / (0.1f + 1.0f), impact);  // the horizon: no contact
        else
            EXPECT_FLOAT_EQ(1.0f / (0.1f + 1.0f * 0.5f), impact);  // contact at t = 1 of 2
    }
}

TEST(NavObstacleAvoidance, SamplersAvoidAndRepeatBitForBit)
{
    for (unsigned char gridSize : { (unsigned char)0, (unsigned char)11 })
    {
        SCOPED_TRACE(gridSize);
        const NavObstacleAvoidanceParams params = CrowdDefaults(gridSize);
        float first[3] = { 0, 0, 0 };
        int firstSamples = 0;
        for (int run = 0; run < 2; ++run)
        {
            NavObstacleAvoidanceQuery query;
            ASSERT_TRUE(query.Init(8, 8));
            const float head[3] = { 1.2f, 0, 0.05f }, still[3] = { 0, 0, 0 };
            query.AddCircle(head, 0.5f, 0.5f, still, still);
            float out[3];
            const int samples = gridSize ? query.SampleVelocityGrid(kPos, 0.5f, 2.0f, kVel, kDesired, kGoal, out, &params)
                                         : query.SampleVelocityAdaptive(kPos, 0.5f, 2.0f, kVel, kDesired, kGoal, out, &params);
            EXPECT_GT(samples, 0);
            // Steers off the straight line into the circle.
            EXPECT_GT(std::fabs(out[2]), 0.05f);
            if (run == 0)
            {
                std::memcpy(first, out, sizeof(first));
                firstSamples = samples;
            }
            else
            {
                EXPECT_EQ(0, std::memcmp(first, out, sizeof(out)));
                EXPECT_EQ(firstSamples, samples);
            }
        }
    }
}
