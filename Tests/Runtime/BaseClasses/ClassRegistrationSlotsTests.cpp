#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <string>

// The class list's slots keep the list's order: the classes above the core, in the order the
// engine has always registered them (the core's own classes between them register plainly).
TEST(ClassRegistrationSlots, SlotsStandInTheClassListOrder)
{
    const char* const expected[] = {"Camera", "Material", "MeshRenderer", "Renderer", "Texture", "Texture2D",
        "SceneSettings", "MeshFilter", "Mesh", "Shader", "TextAsset", "Rigidbody", "Collider", "BoxCollider",
        "AnimationClip", "AudioClip", "GUILayer", "RenderSettings", "Animation", "MonoBehaviour", "MonoScript",
        "HaloManager", "PhysicMaterial", "SphereCollider", "CapsuleCollider", "SkinnedMeshRenderer",
        "LightmapSettings", "NavMeshSettings", "ParticleSystemRenderer", "Motion", "PreloadData", "Cubemap",
        "LODGroup", "PhysicsManager", "Font", "RenderTexture", "ParticleSystem", "TimeManager", "AudioManager",
        "InputManager", "GraphicsSettings", "QualitySettings", "AnimationManager", "ScriptMapper", "MonoManager",
        "NavMeshLayers", "PlayerSettings", "BuildSettings", "ResourceManager", "MasterServerInterface", "Animator",
        "AudioBehaviour", "AudioListener", "AudioSource", "GUIElement", "GUITexture", "MeshCollider",
        "AssetBundle"};
    const int expectedCount = (int)(sizeof(expected) / sizeof(expected[0]));
    ASSERT_EQ(kClassRegistrationSlotCount, expectedCount);
    for (int slot = 0; slot < expectedCount; ++slot)
    {
        ASSERT_NE(GetClassRegistrationSlotName(slot), nullptr) << slot;
        EXPECT_EQ(std::string(GetClassRegistrationSlotName(slot)), expected[slot]) << "slot " << slot;
        // Every slot names a class of the engine's class list.
        bool described = false;
        int count = 0;
        const ClassDescription* descriptions = GetClassDescriptions(&count);
        for (int i = 0; i < count; ++i)
            described = described || std::string(descriptions[i].name) == expected[slot];
        EXPECT_TRUE(described) << expected[slot] << " is not in the class list";
    }
    EXPECT_EQ(GetClassRegistrationSlotName(-1), nullptr);
    EXPECT_EQ(GetClassRegistrationSlotName(kClassRegistrationSlotCount), nullptr);
}

TEST(ClassRegistrationSlots, ASlotOutOfRangeIsRefused)
{
    EXPECT_FALSE(SetClassRegistration(-1, &RegisterClass_GameObject));
    EXPECT_FALSE(SetClassRegistration(kClassRegistrationSlotCount, &RegisterClass_GameObject));
    EXPECT_EQ(GetClassRegistration(-1), nullptr);
    EXPECT_EQ(GetClassRegistration(kClassRegistrationSlotCount), nullptr);
}

// This program links the core alone: the classes above it still enter the registry, by their
// descriptions and without code, so data naming them reads and producing them fails.
TEST(ClassRegistrationSlots, AnEmptySlotRegistersItsClassWithoutCode)
{
    ObjectModelTest::EnsureObjectModel();
    const int emptySlots[] = {kClassRegistrationSlot_Camera, kClassRegistrationSlot_AudioSource,
        kClassRegistrationSlot_AssetBundle};
    const int classIDs[] = {ClassID(Camera), ClassID(AudioSource), ClassID(AssetBundle)};
    for (int i = 0; i < 3; ++i)
    {
        const char* name = GetClassRegistrationSlotName(emptySlots[i]);
        ASSERT_EQ(GetClassRegistration(emptySlots[i]), nullptr) << name << "'s owner is linked into the core tests";
        const ClassRecord* record = ClassIDToClassRecord(classIDs[i]);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(std::string(record->name), name);
        EXPECT_EQ(record->factory, nullptr) << name;
    }
    EXPECT_EQ(GetRegisterClassCallback(ClassID(Camera)), &RegisterClassWithoutCode<ClassID(Camera)>);
}
