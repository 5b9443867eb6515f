// The first frame as a new user meets it: a data folder written by the data-folder builder from
// a scene description (an orthographic camera with a solid clear colour, a red unlit cube at the
// origin, a cube on a layer the camera does not draw and one outside its view), played by
// orvel-player headless with a capture folder; the captured PNG is decoded and its pixels read.
// The same scene rendered below the screen's resolution shows scaled over the whole screen.

#include "Tests/Common/PngCapture.h"
#include "TestPaths.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    nlohmann::json TransformObject(float x, float y, float z, float scale)
    {
        return { { "class", "Transform" },
            { "fields", { { "m_LocalPosition", { x, y, z } }, { "m_LocalScale", { scale, scale, scale } } } } };
    }

    nlohmann::json Cube(const std::string& path, float x, int layer)
    {
        return { { "path", path }, { "layer", layer },
            { "components",
                { TransformObject(x, 0, 0, 8),
                    { { "class", "MeshFilter" }, { "fields", { { "m_Mesh", { { "ref", "Meshes/Cube" } } } } } },
                    { { "class", "MeshRenderer" },
                        { "fields", { { "m_Materials", { { { "ref", "Materials/Red" } } } } } } } } } };
    }

    // The description of the first-frame scene. The camera looks down +z from z = -10 with an
    // orthographic half height of 24 world units; it draws every layer but 9.
    nlohmann::json FirstFrameScene()
    {
        nlohmann::json camera = { { "path", "Main Camera" }, { "tag", "MainCamera" },
            { "components",
                { TransformObject(0, 0, -10, 1),
                    { { "class", "Camera" },
                        { "fields",
                            { { "m_ClearFlags", 2 },
                                { "m_BackGroundColor", { { "r", 0.2f }, { "g", 0.4f }, { "b", 0.6f }, { "a", 1.0f } } },
                                { "orthographic", true }, { "orthographic size", 24.0f },
                                { "m_CullingMask", { { "m_Bits", 0xFFFFFFFFu & ~(1u << 9) } } } } } } } } };
        const char* shader = "Shader \"Test/Red Unlit\" { SubShader { Pass { Color (1,0,0,1) } } }";
        return { { "levels",
            { { { "name", "Levels/First.level" },
                { "gameObjects",
                    { camera, Cube("Red Cube", 0, 0), Cube("Hidden Cube", 0, 9), Cube("Far Cube", 500, 0) } },
                { "assets",
                    { { { "path", "Meshes/Cube" }, { "class", "Mesh" }, { "fields", PrimitiveMeshFields("Cube.fbx") } },
                        { { "path", "Shaders/Red" }, { "class", "Shader" }, { "fields", { { "m_Script", shader } } } },
                        { { "path", "Materials/Red" }, { "class", "Material" },
                            { "fields", { { "m_Shader", { { "ref", "Shaders/Red" } } } } } } } } } } },
            { "deviceProfile",
                { { "model", "iPhone3,1" }, { "systemName", "iPhone OS" }, { "systemVersion", "6.1" }, { "idiom", "phone" },
                    { "languages", { "en" } },
                    { "screens", { { { "width", 320 }, { "height", 480 }, { "scale", 1 }, { "modes", { { 320, 480 } } } } } } } } };
    }

    // Runs `body` in a child process; its exit status (-1 when it did not exit normally).
    template<class Body>
    int InChild(Body body)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child == 0)
            _exit(body());
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    std::string ReadWhole(const std::string& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Builds the scene's data folder and plays it for four frames with frame 3 captured.
    bool BuildAndCapture(const nlohmann::json& scene, TemporaryFolder& work, PngCapture& capture, std::string& printed)
    {
        const std::string description = work / "scene.json";
        const std::string bundle = work / "Bundle";
        const std::string captures = work / "captures";
        {
            std::ofstream file(description);
            file << scene.dump(2);
        }
        const int built = InChild([&] {
            BuildErrors errors;
            const bool ok = BuildBundleFromFile(description, bundle, errors);
            for (const std::string& line : errors.Lines())
                std::fprintf(stderr, "%s\n", line.c_str());
            return ok ? 0 : 1;
        });
        if (built != 0)
            return false;
        const std::string output = work / "player.txt";
        const int played = InChild([&] {
            std::freopen(output.c_str(), "w", stdout);
            std::freopen(output.c_str(), "a", stderr);
            mkdir(captures.c_str(), 0755);
            execl(ORVEL_PLAYER_PATH, ORVEL_PLAYER_PATH, "--bundle", bundle.c_str(), "--frames", "4", "--capture-dir",
                captures.c_str(), "--capture-frames", "3", static_cast<char*>(nullptr));
            return 127;
        });
        printed = ReadWhole(output);
        return played == 0 && DecodePngCapture(captures + "/frame3.png", capture);
    }

    // The length of the run of red pixels through (x, y), along the row or the column.
    int RedRun(const PngCapture& capture, int x, int y, bool alongRow)
    {
        auto red = [&](int px, int py) {
            const unsigned char* p = capture.At(px, py);
            return p[0] > 200 && p[1] < 50 && p[2] < 50;
        };
        int length = 0;
        for (int step : { -1, 1 })
            for (int i = step == 1 ? 0 : -1;; i += step)
            {
                const int px = alongRow ? x + i : x, py = alongRow ? y : y + i;
                if (px < 0 || py < 0 || px >= capture.width || py >= capture.height || !red(px, py))
                    break;
                ++length;
            }
        return length;
    }
}

TEST(FirstFrame, ThePlayerShowsTheRedCubeOnTheClearColourAndNothingElse)
{
    TemporaryFolder work;
    PngCapture capture;
    std::string printed;
    ASSERT_TRUE(BuildAndCapture(FirstFrameScene(), work, capture, printed)) << printed;
    ASSERT_GT(capture.width, 0);
    // The cube is 8 units wide on an orthographic view 48 units high: 8/48 of the height.
    const int cx = capture.width / 2, cy = capture.height / 2;
    const int halfSide = capture.height * 8 / 48 / 2;
    auto expectColor = [&](int x, int y, int r, int g, int b, const char* what) {
        const unsigned char* p = capture.At(x, y);
        EXPECT_NEAR(p[0], r, 2) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 2) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 2) << what << " at " << x << "," << y;
    };
    expectColor(cx, cy, 255, 0, 0, "cube centre");
    expectColor(cx - halfSide + 2, cy - halfSide + 2, 255, 0, 0, "inside the cube's corner");
    expectColor(cx - halfSide - 3, cy, 51, 102, 153, "left of the cube");
    expectColor(cx, cy + halfSide + 3, 51, 102, 153, "below the cube");
    expectColor(2, 2, 51, 102, 153, "image corner");
    expectColor(capture.width - 3, capture.height - 3, 51, 102, 153, "opposite corner");
}

// Rendering below the screen's resolution: "targetResolution" 5 draws 320 x 480 on a 640 x 1136
// screen, and the shell's present blits that image over the whole screen. The capture is the
// screen: the clear colour reaches every corner and the cube is stretched as the image is (its
// 8 units of a 48-unit high view are 8/48 of the height, and 8/32 of the width at the 2:3 aspect
// it was drawn with).
TEST(FirstFrame, ALowerTargetResolutionIsScaledOverTheWholeScreen)
{
    nlohmann::json scene = FirstFrameScene();
    scene["managers"] = { { "PlayerSettings", { { "targetResolution", 5 } } } };
    scene["deviceProfile"]["model"] = "iPhone5,1";
    scene["deviceProfile"]["screens"] = { { { "width", 320 }, { "height", 568 }, { "scale", 2 }, { "modes", { { 640, 1136 } } } } };
    TemporaryFolder work;
    PngCapture capture;
    std::string printed;
    ASSERT_TRUE(BuildAndCapture(scene, work, capture, printed)) << printed;
    ASSERT_EQ(capture.width, 640);
    ASSERT_EQ(capture.height, 1136);
    for (const auto& corner : { std::pair<int, int>{ 2, 2 }, { 637, 2 }, { 2, 1133 }, { 637, 1133 } })
    {
        const unsigned char* p = capture.At(corner.first, corner.second);
        EXPECT_NEAR(p[0], 51, 3) << corner.first << "," << corner.second;
        EXPECT_NEAR(p[1], 102, 3) << corner.first << "," << corner.second;
        EXPECT_NEAR(p[2], 153, 3) << corner.first << "," << corner.second;
    }
    EXPECT_NEAR(RedRun(capture, 320, 568, true), 160, 6) << "the cube's width";
    EXPECT_NEAR(RedRun(capture, 320, 568, false), 1136 * 8 / 48, 6) << "the cube's height";
}
