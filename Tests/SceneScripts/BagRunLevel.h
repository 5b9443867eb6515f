#pragma once
// The bag world of the headless game runs, as the data-folder builder takes it: grocery types of
// one colour each as unit boxes, the bag (a grid of 8 × 12 cells and 2 rows above its rim, its
// floor at the world's origin, one cell a world unit) with its walls and grey back, the belt along
// y 15 with a delivery laid on it, a mode-D aisle that scores a grocery released into the bag and
// finishes the bag when the delivery's last grocery has settled, and the tags, layers and physics
// step the bag world needs.

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <utility>

namespace BagRunData
{
    struct Rgb { int r, g, b; };
    // Grocery types 1 to 4, the bag's back, the belt.
    inline constexpr Rgb kTypeColours[5] = { { 0, 0, 0 }, { 230, 40, 40 }, { 40, 200, 60 }, { 40, 80, 230 }, { 230, 210, 40 } };
    inline constexpr Rgb kBagBack = { 90, 90, 90 };
    inline constexpr Rgb kBelt = { 120, 70, 30 };

    inline std::string ColourShader(const Rgb& c)
    {
        std::ostringstream out;
        out << "Shader \"Test/Flat\" { SubShader { Pass { Color (" << c.r / 255.0 << "," << c.g / 255.0 << "," << c.b / 255.0
            << ",1) } } }";
        return out.str();
    }

    inline nlohmann::json Ref(const std::string& path) { return { { "ref", path } }; }

    inline nlohmann::json Transform(double x, double y, double z, nlohmann::json scale = { 1, 1, 1 })
    {
        return { { "class", "Transform" }, { "fields", { { "m_LocalPosition", { x, y, z } }, { "m_LocalScale", scale } } } };
    }

    inline nlohmann::json Box(double sx, double sy, double sz, bool trigger = false)
    {
        return { { "class", "BoxCollider" }, { "fields", { { "m_Size", { sx, sy, sz } }, { "m_IsTrigger", trigger } } } };
    }

    // A visible cube of a colour's material.
    inline nlohmann::json Cube(const std::string& path, const std::string& colour, double x, double y, double z, nlohmann::json scale)
    {
        return { { "path", path },
            { "components",
                { Transform(x, y, z, std::move(scale)),
                    { { "class", "MeshFilter" }, { "fields", { { "m_Mesh", Ref("Meshes/Cube") } } } },
                    { { "class", "MeshRenderer" }, { "fields", { { "m_Materials", { Ref("Materials/" + colour) } } } } } } } };
    }

    // The parts of a unit-box grocery below its root: its bounds box, its model, and its grid and
    // physics colliders on tagged children.
    inline nlohmann::json GroceryParts(const std::string& root, int type)
    {
        const std::string at = root.empty() ? "" : root + "/";
        return { { { "path", at + "Box" }, { "components", { { { "script", "BoundsGizmo" } } } } },
            Cube(at + "Model", "Type" + std::to_string(type), 0, 0, 0, { 0.9, 0.9, 0.9 }),
            { { "path", at + "GridCollider" }, { "tag", "GridChild" } },
            { { "path", at + "GridCollider/Cell" }, { "components", { Transform(0, 0, 0), Box(0.98, 0.98, 1) } } },
            { { "path", at + "PhysicsCollider" }, { "tag", "PhysicsChild" }, { "active", false } },
            { { "path", at + "PhysicsCollider/Cell" }, { "components", { Transform(0, 0, 0), Box(0.98, 0.98, 1) } } } };
    }

    inline nlohmann::json GroceryComponents(int type, double x, double y)
    {
        return { Transform(x, y, 0), { { "script", "QOB_Fragility" } },
            { { "script", "QOB_Grocery" }, { "fields", { { "record", { { "groceryType", type } } } } } } };
    }

    // A grocery standing in the scene with its pivot cell at (column, row) of the bag.
    inline void AddGrocery(nlohmann::json& objects, const std::string& path, int type, int column, int row)
    {
        objects.push_back({ { "path", path }, { "tag", "Grocery" }, { "components", GroceryComponents(type, column + 0.5, row + 0.5) } });
        for (nlohmann::json& part : GroceryParts(path, type))
            objects.push_back(std::move(part));
    }

    inline nlohmann::json GroceryPrefab(int type)
    {
        return { { "path", "Prefabs/Type" + std::to_string(type) }, { "tag", "Grocery" }, { "components", GroceryComponents(type, 0, 0) },
            { "gameObjects", GroceryParts("", type) } };
    }

    inline nlohmann::json MainCamera()
    {
        return { { "path", "Main Camera" }, { "tag", "MainCamera" },
            { "components",
                { Transform(4, 8, -10),
                    { { "class", "Camera" },
                        { "fields", { { "m_ClearFlags", 2 }, { "m_BackGroundColor", { { "r", 0 }, { "g", 0 }, { "b", 0 }, { "a", 1 } } },
                                        { "orthographic", true }, { "orthographic size", 9.0 }, { "far clip plane", 100.0 } } } } } } };
    }

    // The bag: its grid, tilt, walls and floor, and its grey back.
    inline void AddBag(nlohmann::json& objects)
    {
        objects.push_back({ { "path", "Bag" }, { "tag", "Bag" },
            { "components", { Transform(0, 0, 0), { { "script", "BagController" } }, { { "script", "TiltGravity" } } } } });
        objects.push_back({ { "path", "Bag/Interior" },
            { "components", { Transform(0, 0, 0), { { "script", "BagGrid" }, { "fields", { { "width", 8 }, { "height", 12 }, { "extraRows", 2 } } } } } } });
        objects.push_back({ { "path", "Bag/Floor" }, { "components", { Transform(4, -0.5, 0), Box(10, 1, 4) } } });
        objects.push_back({ { "path", "Bag/LeftWall" }, { "components", { Transform(-0.5, 6, 0), Box(1, 16, 4) } } });
        objects.push_back({ { "path", "Bag/RightWall" }, { "components", { Transform(8.5, 6, 0), Box(1, 16, 4) } } });
        objects.push_back(Cube("Bag/Back", "BagBack", 4, 6, 1.5, { 8, 12, 0.2 }));
    }

    inline nlohmann::json Materials(int types)
    {
        nlohmann::json assets = { { { "path", "Meshes/Cube" }, { "class", "Mesh" }, { "primitive", "Cube.fbx" } } };
        auto colour = [&](const std::string& name, const Rgb& c) {
            assets.push_back({ { "path", "Shaders/" + name }, { "class", "Shader" }, { "fields", { { "m_Script", ColourShader(c) } } } });
            assets.push_back({ { "path", "Materials/" + name }, { "class", "Material" }, { "fields", { { "m_Shader", Ref("Shaders/" + name) } } } });
        };
        for (int type = 1; type <= types; ++type)
            colour("Type" + std::to_string(type), kTypeColours[type]);
        colour("BagBack", kBagBack);
        colour("Belt", kBelt);
        return assets;
    }

    // The tags and layers the bag world's scripts look for, and a physics step of a 60th second.
    inline void AddBagWorldManagers(nlohmann::json& scene)
    {
        scene["managers"]["TagManager"] = { { "tags", { "Grocery", "PhysicsChild", "GridChild", "Bag", "Shadow", "SceneAnchor", "Belt",
                                                          "LevelSetup", "RandomEvents" } },
            { "User Layer 8", "Belt" }, { "User Layer 9", "Play" }, { "User Layer 10", "Tossed" }, { "User Layer 11", "Badge" },
            { "User Layer 12", "Pickable" } };
        scene["managers"]["TimeManager"] = { { "Fixed Timestep", 1.0 / 60.0 } };
    }

    // The belt along the top (its end trigger from x 15.75) and a delivery of grocery types 1 to
    // the given one, in order.
    inline void AddBeltAndDelivery(nlohmann::json& objects, int types)
    {
        objects.push_back({ { "path", "Belt" }, { "tag", "Belt" },
            { "components",
                { Transform(4, 15, 0), Box(26, 1, 2),
                    { { "script", "ConveyorBelt" },
                        { "fields", { { "endTrigger", { { "ref", "Belt/End" }, { "component", "BoxCollider" } } } } } },
                    { { "script", "GrocerySpawner" } } } } });
        objects.push_back(Cube("Belt/Surface", "Belt", 0, -0.5, 0.6, { 26, 1, 0.2 }));
        objects.push_back({ { "path", "Belt/End" }, { "components", { Transform(12.5, 0.5, 0), Box(1.5, 1, 2, true) } } });
        objects.push_back({ { "path", "RandomEvents" }, { "tag", "RandomEvents" },
            { "components", { { { "script", "RandomEventSet" }, { "fields", { { "triggerObjects", { Ref("Delivery") } } } } } } } });
        nlohmann::json items = nlohmann::json::array();
        for (int type = 1; type <= types; ++type)
            items.push_back(Ref("Prefabs/Type" + std::to_string(type)));
        objects.push_back({ { "path", "Delivery" },
            { "components", { { { "script", "RandomEventTrigger" }, { "fields", { { "items", items } } } } } } });
    }

    // A mode D laying its delivery on the still belt, with a goal paying a grocery's points when it
    // is released into the bag and a meter of the given thresholds; the bag finishes 1.5 s after
    // the delivery's last grocery has settled. The mode first, then the level set-up.
    inline nlohmann::json ModeDAisle(double threshold1, double threshold2, double threshold3)
    {
        const nlohmann::json tuning = { { "prefillBelt", true }, { "startSpeed", 0.0 }, { "speedUpDelay", 1000.0 }, { "beltMaxSpeed", 0.0 } };
        const nlohmann::json thresholds = { { "threshold1", threshold1 }, { "threshold2", threshold2 }, { "threshold3", threshold3 } };
        return { { { "path", "Mode" },
                     { "components",
                         { Transform(0, 0, 0), { { "script", "TuningData" }, { "fields", tuning } },
                             { { "script", "GameModeD" }, { "fields", { { "bagFinishDelay", 1.5 } } } }, { { "script", "LevelGoalH" } } } } },
            { { "path", "LevelSetup" }, { "tag", "LevelSetup" },
                { "components",
                    { { { "script", "HudMeter" }, { "fields", thresholds } },
                        { { "script", "LevelSetup" }, { "fields", { { "objective", { { "ref", "LevelSetup" }, { "script", "HudMeter" } } } } } } } } } };
    }

    // A grocery of the delivery worth ten points.
    inline nlohmann::json ScoredGroceryPrefab(int type)
    {
        nlohmann::json prefab = GroceryPrefab(type);
        prefab["components"][2]["fields"]["record"]["reservedValue"] = 10;
        return prefab;
    }
}
