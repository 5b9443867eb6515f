// Scene queries: closest, any and all ray hits with layer masks, sphere overlaps, capsule sweeps,
// a collider's own ray cast, and the batch segment raycaster on several threads.

#include "Tests/Runtime/Physics/PhysicsTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "Runtime/Physics/PhysicsQueries.h"

using namespace PhysicsTest;

namespace
{
    using PhysicsQueryTest = PhysicsFixture;

    const float kInfinity = std::numeric_limits<float>::infinity();
    // In binary -5 has every bit set except bit 2, so this mask takes all layers but layer 2. A
    // mask of -1 takes that one too.
    const int kDefaultMask = -5;

    // A ray straight down from height y. From the default height of 10, a surface at y 3.5 is hit
    // at distance 6.5.
    Ray Down(float x, float z, float y = 10) { return Ray(Vector3f(x, y, z), Vector3f(0, -1, 0)); }

    TEST_F(PhysicsQueryTest, RaysFindTheClosestAnyAndEveryHitThroughTheLayerMask)
    {
        GameObject* low = Box("Low", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
        GameObject* high = Box("High", Vector3f(0, 3, 0), Vector3f(1, 1, 1), false);
        GameObject* ignored = Box("Ignored", Vector3f(0, 6, 0), Vector3f(1, 1, 1), false);
        // Layer 2 is the one kDefaultMask leaves out, so this box, though topmost, is hit only
        // with mask -1.
        ignored->SetLayer(2);

        struct Case
        {
            Ray ray;
            float distance;
            int mask;
            const char* closest;  // null: no hit
            // How many hits RaycastAll must give for the same ray, distance and mask.
            size_t all;
        };
        // The box tops are at y 0.5, 3.5 and 6.5, so rays from y 10 meet Ignored at 3.5, High at
        // 6.5 and Low at 9.5. A limit of 6.4 therefore ends just short of High, and 3.0 ends at y
        // 7, above everything.
        const Case cases[] = {
            {Down(0, 0), kInfinity, kDefaultMask, "High", 2},
            {Down(0, 0), kInfinity, -1, "Ignored", 3},
            {Down(0, 0), 6.4f, -1, "Ignored", 1},        // 6 + 0.5 + ... reaches only the top box
            {Down(0, 0), 3.0f, kDefaultMask, nullptr, 0}, // stops above High
            {Down(5, 0), kInfinity, -1, nullptr, 0},      // beside everything
            {Ray(Vector3f(0, 3, -1e30f), Vector3f(0, 0, 1)), kInfinity, -1, "High", 1},
            {Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInfinity, -1, nullptr, 0},  // starts inside Low
        };
        // The three queries have to agree on each row: closest and any on whether there is a hit,
        // and the full list on how many.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.ray.m_Origin.x << " " << c.ray.m_Origin.y << " " << c.ray.m_Origin.z
                                            << " d " << c.distance << " mask " << c.mask);
            RaycastHitRecord hit;
            const bool found = physics->Raycast(c.ray, c.distance, hit, c.mask);
            EXPECT_EQ(c.closest != nullptr, found);
            EXPECT_EQ(c.closest != nullptr, physics->RaycastAny(c.ray, c.distance, c.mask));
            // The record is read only after a hit, since a miss has no collider to name.
            if (found)
            {
                EXPECT_STREQ(c.closest, hit.collider->GetGameObject().GetName());
            }
            EXPECT_EQ(c.all, physics->RaycastAll(c.ray, c.distance, c.mask).size());
        }

        RaycastHitRecord hit;
        // Aimed off the box's centre, so that x of the hit point shows the ray's own position and
        // not the object's. The distance is 10 - 3.5 = 6.5.
        ASSERT_TRUE(physics->Raycast(Down(0.1f, 0.2f), kInfinity, hit, kDefaultMask));
        EXPECT_NEAR(6.5f, hit.distance, 1e-4f);
        EXPECT_NEAR(3.5f, hit.point.y, 1e-4f);
        EXPECT_NEAR(0.1f, hit.point.x, 1e-5f);
        EXPECT_NEAR(1.0f, hit.normal.y, 1e-5f);
        EXPECT_EQ(0u, hit.faceID);
        EXPECT_EQ(Vector2f(0, 0), hit.barycentric);
        EXPECT_EQ(Vector2f(0, 0), CalculateRaycastTexCoord(hit.collider, hit.barycentric, hit.point, hit.faceID, 0))
            << "a box has no texture coordinates";
        (void)low;
        (void)high;
    }

    TEST_F(PhysicsQueryTest, RaycastAllGivesEveryHitUnsortedAndClipsInfinity)
    {
        // Boxes made far to near along the ray: the hits come in the kit's order, each at its distance.
        for (int i = 9; i >= 0; --i)
            Box("Step", Vector3f(0, 0, (float)i * 3), Vector3f(1, 1, 1), false);
        // Held by reference, so everything needed from the list is read before another query runs.
        const std::vector<RaycastHitRecord>& hits = physics->RaycastAll(Ray(Vector3f(0, 0, -5), Vector3f(0, 0, 1)), kInfinity, -1);
        ASSERT_EQ(10u, hits.size());
        std::vector<float> distances;
        for (const RaycastHitRecord& hit : hits)
        {
            distances.push_back(hit.distance);
            // An infinite length was passed in; it must not turn into an infinite or undefined hit
            // point.
            EXPECT_TRUE(std::isfinite(hit.point.z));
        }
        // The order of the hits is not part of the contract, so a sorted copy is compared. The ray
        // starts at z -5 and box i has its near face at 3i - 0.5, which gives 4.5 + 3i: 4.5 for
        // the first and 31.5 for the last.
        std::vector<float> sorted = distances;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < 10; ++i)
            EXPECT_NEAR(4.5f + 3.0f * (float)i, sorted[i], 1e-3f);
    }

    // The setting takes effect when a collider becomes a trigger, not when a ray is cast. Seen
    // became one before the switch and remains visible; Hidden became one after it and is not.
    TEST_F(PhysicsQueryTest, TriggersAreInvisibleToRaysWhenTheSettingsSaySo)
    {
        GameObject* seen = Box("Seen", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
        seen->QueryComponent<BoxCollider>()->SetIsTrigger(true);
        physics->SetRaycastsHitTriggers(false);
        GameObject* hidden = Box("Hidden", Vector3f(3, 0, 0), Vector3f(1, 1, 1), false);
        hidden->QueryComponent<BoxCollider>()->SetIsTrigger(true);
        RaycastHitRecord hit;
        EXPECT_TRUE(physics->Raycast(Down(0, 0), kInfinity, hit, -1)) << "made while triggers were hit";
        EXPECT_FALSE(physics->Raycast(Down(3, 0), kInfinity, hit, -1));
        // Its own ray cast still hits it, and only it.
        BoxCollider* trigger = hidden->QueryComponent<BoxCollider>();
        // A collider's own cast tests its shape directly, so the scene setting does not hide it.
        // At x 0 it misses, though Seen stands there, because other colliders are not considered.
        EXPECT_TRUE(trigger->Raycast(Down(3, 0), kInfinity, hit));
        EXPECT_EQ(trigger, hit.collider);
        EXPECT_FALSE(trigger->Raycast(Down(0, 0), kInfinity, hit));
        // Disabling the collider takes its shape away, and the cast must then report a miss.
        trigger->SetEnabled(false);
        EXPECT_FALSE(trigger->Raycast(Down(3, 0), kInfinity, hit)) << "no shape";
        // Puts back the value the other tests expect.
        physics->SetRaycastsHitTriggers(true);
    }

    TEST_F(PhysicsQueryTest, StaticCollidersMovedBetweenStepsAreFoundAtOnce)
    {
        GameObject* box = Box("Moved", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
        // The step lets the simulation take in the old position first. No step follows the move,
        // so the queries themselves must pick up the changed transform.
        Steps(1);
        TransformOf(box).SetPosition(Vector3f(20, 0, 0));
        RaycastHitRecord hit;
        // The old place must be empty as well; a shape left behind there would still be hit.
        EXPECT_FALSE(physics->Raycast(Down(0, 0), kInfinity, hit, -1));
        EXPECT_TRUE(physics->Raycast(Down(20, 0), kInfinity, hit, -1));
        EXPECT_EQ(1u, physics->OverlapSphere(Vector3f(20, 0, 0), 0.1f, -1).size());
    }

    TEST_F(PhysicsQueryTest, OverlapSphereSeesEveryLayerAndOnlyRealOverlaps)
    {
        GameObject* ignored = Box("Ignored", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
        ignored->SetLayer(2);
        // Corner of this box is 1.5 * sqrt(2) - 0.5 away from the centre: its bounds meet the
        // sphere, its shape does not.
        Box("Corner", Vector3f(2, 0, 2), Vector3f(1, 1, 1), false);
        // The radius lies between two distances: Corner's faces begin at 1.5 on x and z, inside
        // 1.9, but its nearest edge, at (1.5, 0, 1.5), is about 2.12 away. A test of bounds alone
        // would return two colliders.
        const std::vector<Collider*>& all = physics->OverlapSphere(Vector3f(0, 0, 0), 1.9f, -1);
        ASSERT_EQ(1u, all.size());
        EXPECT_EQ(ignored->QueryComponent<BoxCollider>(), all[0]);
        // The default mask drops the box on layer 2, and Corner is out of reach, so nothing
        // remains.
        EXPECT_TRUE(physics->OverlapSphere(Vector3f(0, 0, 0), 1.9f, kDefaultMask).empty());
        EXPECT_TRUE(physics->OverlapSphere(Vector3f(50, 0, 0), 1.0f, -1).empty());
    }

    TEST_F(PhysicsQueryTest, CapsuleSweepsReportDistancesOverlapsAtStartAndAtMost128Hits)
    {
        Box("Wall", Vector3f(0, 0, 10), Vector3f(4, 4, 1), false);
        GameObject* start = Box("AtStart", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
        // The capsule stands around the origin, inside AtStart, and moves along z. The wall's near
        // face is at z 9.5 and the radius is 0.5, so the wall is met after 9.0.
        const std::vector<RaycastHitRecord>& hits =
            physics->CapsuleCastAll(Vector3f(0, -0.5f, 0), Vector3f(0, 0.5f, 0), 0.5f, Vector3f(0, 0, 1), kInfinity, -1);
        ASSERT_EQ(2u, hits.size());
        for (const RaycastHitRecord& hit : hits)
        {
            if (hit.collider == start->QueryComponent<BoxCollider>())
                EXPECT_EQ(0.0f, hit.distance) << "overlapping where the sweep starts";
            else
                EXPECT_NEAR(9.0f, hit.distance, 0.02f) << "the wall's face minus the radius";
            EXPECT_EQ(Vector2f(0, 0), hit.barycentric);
        }
        // The sphere sweep is the capsule sweep with both points at the ray's origin.
        const std::vector<RaycastHitRecord> capsule =
            physics->CapsuleCastAll(Vector3f(0, 0, -3), Vector3f(0, 0, -3), 0.25f, Vector3f(0, 0, 1), 20, -1);
        EXPECT_EQ(2u, capsule.size());
        // Zero radius sweeps still hit what a ray hits.
        EXPECT_EQ(2u, physics->CapsuleCastAll(Vector3f(0, 0, -3), Vector3f(0, 0, -3), 0, Vector3f(0, 0, 1), 20, -1).size());

        // A grid of 14 by 10 small boxes, all at z 30. Its farthest corner, at (-2.1, -1.6), is
        // about 2.64 from the axis, so a sphere of radius 3 sweeps over all 140 and only the cap
        // of 128 limits the result. The sweep starts at z 20, beyond the wall.
        for (int i = 0; i < 140; ++i)
            Box("Many", Vector3f((float)(i % 14) * 0.3f - 2.0f, (float)(i / 14) * 0.3f - 1.5f, 30), Vector3f(0.2f, 0.2f, 0.2f), false);
        EXPECT_EQ(128u, physics->CapsuleCastAll(Vector3f(0, 0, 20), Vector3f(0, 0, 20), 3.0f, Vector3f(0, 0, 1), 100, -1).size());
    }

    TEST_F(PhysicsQueryTest, SegmentBatchesGiveTheClosestNonTriggerHitPerSegment)
    {
        Box("Near", Vector3f(0, 0, 5), Vector3f(1, 1, 1), false);
        Box("Far", Vector3f(0, 0, 8), Vector3f(1, 1, 1), false);
        GameObject* trigger = Box("Trigger", Vector3f(0, 0, 2), Vector3f(1, 1, 1), false);
        trigger->QueryComponent<BoxCollider>()->SetIsTrigger(true);
        GameObject* body = Box("Body", Vector3f(4, 0, 5), Vector3f(1, 1, 1), true);
        // Without gravity the body stays at x 4, where the fourth segment expects it.
        BodyOf(body).SetUseGravity(false);

        IRaycast* raycast = GetPhysXRaycast();
        ASSERT_NE(nullptr, raycast) << "physics installs its raycaster when it starts";
        dynamic_array<RaycastSegment> segments;
        // The first member is a number of the caller's own, from 7 to 11 here. The results do not
        // give it back: their segmentIndex is the position in the batch, so the hits below are 0
        // and 3.
        segments.push_back(RaycastSegment{7, Vector3f(0, 0, 0), Vector3f(0, 0, 10)});   // trigger skipped, Near
        segments.push_back(RaycastSegment{8, Vector3f(0, 0, 3), Vector3f(0, 0, 3)});    // zero length
        // About half a millionth long. Like the segment of no length, it must give no result and
        // leave the others undisturbed.
        segments.push_back(RaycastSegment{9, Vector3f(0, 0, 3), Vector3f(0, 0, 3.0000005f)});
        segments.push_back(RaycastSegment{10, Vector3f(4, 0, 0), Vector3f(4, 0, 10)});  // the body
        segments.push_back(RaycastSegment{11, Vector3f(9, 0, 0), Vector3f(9, 0, 10)});  // nothing
        // A segment yields at most one result, so room for one per segment is enough. Hits are
        // packed at the front, and the returned count tells how many entries are filled.
        std::vector<RaycastResult> results(segments.size());
        ASSERT_EQ(2u, raycast->Raycast(segments, results.data(), -1, false));
        EXPECT_EQ(0, results[0].segmentIndex);
        EXPECT_NEAR(4.5f, results[0].point.z, 1e-4f);
        EXPECT_NEAR(-1.0f, results[0].normal.z, 1e-5f);
        // Saved because the later call writes into the same results array, and the threads compare
        // against this id.
        const SInt32 nearID = results[0].colliderInstanceID;
        EXPECT_EQ(nearID, results[0].bodyInstanceID) << "a static collider stands for itself";
        EXPECT_EQ(3, results[1].segmentIndex);
        EXPECT_EQ(body->QueryComponent<BoxCollider>()->GetInstanceID(), results[1].colliderInstanceID);
        EXPECT_EQ(BodyOf(body).GetInstanceID(), results[1].bodyInstanceID);
        // The last argument limits the cast to static shapes: the segment that struck the body
        // drops out and only Near is left.
        EXPECT_EQ(1u, raycast->Raycast(segments, results.data(), -1, true)) << "static shapes only";

        // Four workers and the main thread cast the same batch at once: every answer the same.
        std::atomic<int> wrong{0};
        auto work = [&] {
            // The segments are shared and only read, while each thread writes to a buffer of its
            // own.
            std::vector<RaycastResult> mine(segments.size());
            for (int i = 0; i < 200; ++i)
            {
                const size_t count = raycast->Raycast(segments, mine.data(), -1, false);
                // The count is tested first, so the entries are looked at only when both were
                // written.
                if (count != 2 || mine[0].colliderInstanceID != nearID || mine[1].segmentIndex != 3)
                    ++wrong;
            }
        };
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i)
            workers.emplace_back(work);
        work();
        for (std::thread& worker : workers)
            worker.join();
        EXPECT_EQ(0, wrong.load());
    }

    // Each thread casts its own batch over a field of static boxes, bodies and triggers, again and
    // again, while the others cast theirs: every answer equals the one a lone caller got. (The
    // ThreadSanitizer run of scripts/tsan runs this test.)
    TEST_F(PhysicsQueryTest, SegmentBatchesFromFourWorkersAndTheMainThreadMatchALoneCaller)
    {
        // A grid of 10 by 10 boxes, 2 apart and 1 to 3 high. Indexes 3, 10, 17 and so on get a
        // body, and 5, 16, 27 and so on become triggers; some, such as 38, are both. The batches
        // thus meet static, moving and skipped shapes.
        for (int i = 0; i < 100; ++i)
        {
            const Vector3f at((float)(i % 10) * 2.0f, 0, (float)(i / 10) * 2.0f);
            GameObject* box = Box("Field", at, Vector3f(1, 1 + (float)(i % 3), 1), i % 7 == 3);
            if (i % 7 == 3)
                BodyOf(box).SetUseGravity(false);
            if (i % 11 == 5)
                box->QueryComponent<BoxCollider>()->SetIsTrigger(true);
        }
        // Four workers and the main thread, each with a batch of 40 segments.
        constexpr int kThreads = 5;
        std::vector<dynamic_array<RaycastSegment>> batches(kThreads);
        for (int t = 0; t < kThreads; ++t)
            for (int j = 0; j < 40; ++j)
            {
                // Down onto the field, along a row, and a few of no length.
                const float x = (float)((j * 7 + t * 3) % 21) - 0.5f, z = (float)((j * 5 + t) % 19);
                // The kinds take turns by j: straight down, along a row in x, and no length. The
                // thread number shifts x and z, so the batches differ and an answer from another
                // thread's batch would be noticed.
                if (j % 3 == 0)
                    batches[t].push_back(RaycastSegment{j, Vector3f(x, 5, z), Vector3f(x, -5, z)});
                else if (j % 3 == 1)
                    batches[t].push_back(RaycastSegment{j, Vector3f(-3, 0, z), Vector3f(25, 0, z)});
                else
                    batches[t].push_back(RaycastSegment{j, Vector3f(x, 0, z), Vector3f(x, 0, z)});
            }

        IRaycast* raycast = GetPhysXRaycast();
        ASSERT_NE(nullptr, raycast);
        // Makes room for a result per segment, casts, then cuts the list to the returned count.
        // What is left are the hits alone, so two lists can be compared by size and entry.
        auto cast = [&](int t, std::vector<RaycastResult>& out) {
            out.assign(batches[t].size(), RaycastResult{});
            out.resize(raycast->Raycast(batches[t], out.data(), -1, false));
        };
        // Entries are compared position by position, so the order of the hits has to match too.
        auto same = [](const std::vector<RaycastResult>& a, const std::vector<RaycastResult>& b) {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i].segmentIndex != b[i].segmentIndex || a[i].colliderInstanceID != b[i].colliderInstanceID ||
                    a[i].bodyInstanceID != b[i].bodyInstanceID || !(a[i].point == b[i].point))
                    return false;
            return true;
        };
        // The reference answers, taken one batch after another before any thread starts. From then
        // on the threads only read them.
        std::vector<std::vector<RaycastResult>> alone(kThreads);
        size_t hits = 0;
        for (int t = 0; t < kThreads; ++t)
        {
            cast(t, alone[t]);
            hits += alone[t].size();
        }
        // Without enough hits the comparison would pass on nearly empty lists and prove nothing.
        ASSERT_GT(hits, 50u) << "the batches must strike the field";

        std::atomic<int> wrong{0};
        auto work = [&](int t) {
            std::vector<RaycastResult> mine;
            for (int i = 0; i < 50; ++i)
            {
                cast(t, mine);
                if (!same(mine, alone[t]))
                    ++wrong;
            }
        };
        std::vector<std::thread> workers;
        // Workers take batches 1 to 4; the main thread casts batch 0 meanwhile.
        for (int t = 1; t < kThreads; ++t)
            workers.emplace_back(work, t);
        work(0);
        // All workers must be joined before the count is read, and before the locals they use by
        // reference go away.
        for (std::thread& worker : workers)
            worker.join();
        EXPECT_EQ(0, wrong.load());
    }

    TEST_F(PhysicsQueryTest, SegmentBatchesInDenseScenesMissNoCandidate)
    {
        // More than 256 shapes inside the batch's bounds; the one a segment hits is made last.
        for (int i = 0; i < 300; ++i)
            Box("Crowd", Vector3f((float)(i % 20), (float)(i / 20), 0), Vector3f(0.2f, 0.2f, 0.2f), false);
        Box("Last", Vector3f(30, 0, 0), Vector3f(1, 1, 1), false);
        dynamic_array<RaycastSegment> segments;
        // This segment runs along x -1, beside the crowd, and hits nothing. Its purpose is to
        // widen the batch's bounds: together with the next one they cover x -1 to 30 and y -5 to
        // 14, which takes in all 300 small boxes.
        segments.push_back(RaycastSegment{0, Vector3f(-1, 0, 0.5f), Vector3f(-1, 14, 0.5f)});
        segments.push_back(RaycastSegment{1, Vector3f(30, 5, 0), Vector3f(30, -5, 0)});
        RaycastResult results[2];
        // One hit is expected, from the segment at index 1 onto Last. If gathering stopped at a
        // fixed number of shapes, Last could be left out and the count would be 0.
        ASSERT_EQ(1u, GetPhysXRaycast()->Raycast(segments, results, -1, false));
        EXPECT_EQ(1, results[0].segmentIndex);
    }
}
