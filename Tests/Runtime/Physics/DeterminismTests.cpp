// The same scene stepped the same way gives bit-identical poses: twice in this process, and once
// more in a second process (this test program run again on the printing test alone).

#include "Tests/Runtime/Physics/PhysicsTestSupport.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <unistd.h>

using namespace PhysicsTest;

namespace
{
    // Both tests below take their hash from RunScene, so this process and the child process build
    // and step the scene through the same code.
    class DeterminismFixture : public PhysicsFixture
    {
    protected:
        // 200 boxes and spheres falling into a bin, 300 fixed steps; FNV-1a over the poses' bits.
        std::uint64_t RunScene()
        {
            // A fresh kit scene, as after a level unload: Bullet's broad phase and caches keep
            // the history of the objects that were in a scene.
            physics->ResetSceneIfEmpty();
            std::vector<GameObject*> scene;
            // Sizes are full extents: the floor's top lies at y 0, and walls centred 6 out and 1
            // thick leave a bin from -5.5 to 5.5 on x and z.
            scene.push_back(Box("Floor", Vector3f(0, -0.5f, 0), Vector3f(12, 1, 12), false));
            scene.push_back(Box("Wall", Vector3f(-6, 3, 0), Vector3f(1, 8, 12), false));
            scene.push_back(Box("Wall", Vector3f(6, 3, 0), Vector3f(1, 8, 12), false));
            scene.push_back(Box("Wall", Vector3f(0, 3, -6), Vector3f(12, 8, 1), false));
            scene.push_back(Box("Wall", Vector3f(0, 3, 6), Vector3f(12, 8, 1), false));
            std::vector<GameObject*> bodies;
            for (int i = 0; i < 200; ++i)
            {
                // Sixty-four bodies fill a layer of 8 by 8. Body 199 has 199 % 8 = 7, 199 / 64 = 3
                // and (199 / 8) % 8 = 0, so it starts at (3.7, 4.6, -4).
                const Vector3f position(-4.0f + (i % 8) * 1.1f, 1.0f + (i / 64) * 1.2f, -4.0f + ((i / 8) % 8) * 1.1f);
                GameObject* gameObject = Make("Body", position);
                if (i % 2 == 0)
                    Add<BoxCollider>(*gameObject)->SetSize(Vector3f(0.9f, 0.7f, 0.8f));
                else
                    Add<SphereCollider>(*gameObject)->SetRadius(0.45f);
                Rigidbody* body = Add<Rigidbody>(*gameObject);
                body->SetVelocity(Vector3f(0.1f * (i % 5), 0, -0.1f * (i % 3)));
                TransformOf(gameObject).SetRotation(NormalizeSafe(Quaternionf(0.1f * (i % 7), 0.2f, 0, 1)));
                bodies.push_back(gameObject);
            }
            Steps(300);
            std::uint64_t hash = 1469598103934665603ull;
            for (GameObject* gameObject : bodies)
            {
                Vector3f position;
                Quaternionf rotation;
                TransformOf(gameObject).GetPositionAndRotation(position, rotation);
                // The pose is hashed as raw bits, so even 0.0 and -0.0, which compare equal as
                // floats, would give different hashes.
                const float values[7] = {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w};
                unsigned char bytes[sizeof(values)];
                std::memcpy(bytes, values, sizeof(values));
                for (unsigned char byte : bytes)
                    hash = (hash ^ byte) * 1099511628211ull;
            }
            // Everything made here has to go before the next run, because ResetSceneIfEmpty leaves
            // a scene with objects in it as it is.
            for (GameObject* gameObject : bodies)
                DestroyObjectWithChecks(gameObject, true);
            for (GameObject* gameObject : scene)
                DestroyObjectWithChecks(gameObject, true);
            objects.clear();
            return hash;
        }
    };

    // The DISABLED_ prefix keeps this test out of ordinary runs; the test below starts it by name
    // in the child process.
    TEST_F(DeterminismFixture, DISABLED_PrintPoseHash)
    {
        std::printf("pose hash %016" PRIx64 "\n", RunScene());
    }

    TEST_F(DeterminismFixture, PosesAreBitIdenticalInThisAndASecondProcess)
    {
        const std::uint64_t first = RunScene();
        const std::uint64_t second = RunScene();
        EXPECT_EQ(first, second);

        char program[4096] = {};
        // readlink writes no terminator. The zeroed array and the one byte held back provide it.
        ASSERT_GT(readlink("/proc/self/exe", program, sizeof(program) - 1), 0);
        // The filter names the printing test alone, so the child doesn't start a further process.
        const std::string command = std::string("'") + program +
            "' --gtest_also_run_disabled_tests --gtest_filter=DeterminismFixture.DISABLED_PrintPoseHash 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        char line[256];
        std::uint64_t other = 0;
        bool found = false;
        // Lines of the test framework's own output don't match the format and are passed over.
        while (std::fgets(line, sizeof(line), pipe) != nullptr)
            if (std::sscanf(line, "pose hash %" SCNx64, &other) == 1)
                found = true;
        EXPECT_EQ(0, pclose(pipe));
        // A separate flag is needed because 0 is a possible hash.
        ASSERT_TRUE(found);
        EXPECT_EQ(first, other);
    }
}
