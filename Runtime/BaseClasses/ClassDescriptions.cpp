/*
 * Holds the fixed list of engine classes and turns its entries into records of the class registry.
 * A class's register callback calls RegisterClassWithBases with its size and factory; name, base
 * and abstract flag come from the list. Missing bases are registered first, recursively up to
 * Object, so a record can link to its base whatever order the callbacks run in.
 */
#include "Runtime/BaseClasses/ClassDescriptions.h"

#include <cstdio>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // A base may have a larger ID than the class derived from it: AnimationClip (74) leads to
    // Motion (207), then 130, 18 and 0. Position in the list therefore says nothing about
    // registration order.
    const ClassDescription kClassDescriptions[] =
    {
        { 0, "Object", -1, true },
        { 1, "GameObject", 18, false },
        { 2, "Component", 18, false },
        { 3, "LevelGameManager", 9, true },
        { 4, "Transform", 2, false },
        { 5, "TimeManager", 6, false },
        { 6, "GlobalGameManager", 9, true },
        { 8, "Behaviour", 2, true },
        { 9, "GameManager", 0, true },
        { 11, "AudioManager", 6, false },
        { 13, "InputManager", 6, false },
        { 18, "EditorExtension", 0, false },
        { 20, "Camera", 8, false },
        { 21, "Material", 130, false },
        { 23, "MeshRenderer", 25, false },
        { 25, "Renderer", 2, true },
        { 27, "Texture", 130, true },
        { 28, "Texture2D", 27, false },
        { 29, "SceneSettings", 3, false },
        { 30, "GraphicsSettings", 6, false },
        { 33, "MeshFilter", 2, false },
        { 43, "Mesh", 130, false },
        { 47, "QualitySettings", 6, false },
        { 48, "Shader", 49, false },
        { 49, "TextAsset", 130, false },
        { 54, "Rigidbody", 2, false },
        { 55, "PhysicsManager", 6, false },
        { 56, "Collider", 2, true },
        { 64, "MeshCollider", 56, false },
        { 65, "BoxCollider", 56, false },
        { 71, "AnimationManager", 6, false },
        { 74, "AnimationClip", 207, false },
        { 78, "TagManager", 6, false },
        { 81, "AudioListener", 180, false },
        { 82, "AudioSource", 180, false },
        { 83, "AudioClip", 130, false },
        { 84, "RenderTexture", 27, false },
        { 89, "Cubemap", 28, false },
        { 92, "GUILayer", 8, false },
        { 94, "ScriptMapper", 6, false },
        { 95, "Animator", 8, false },
        { 98, "DelayedCallManager", 6, false },
        { 104, "RenderSettings", 3, false },
        { 111, "Animation", 8, false },
        { 114, "MonoBehaviour", 8, false },
        { 115, "MonoScript", 49, false },
        { 116, "MonoManager", 6, false },
        { 126, "NavMeshLayers", 6, false },
        { 127, "HaloManager", 3, false },
        { 128, "Font", 130, false },
        { 129, "PlayerSettings", 6, false },
        { 130, "NamedObject", 18, true },
        { 131, "GUITexture", 133, false },
        { 133, "GUIElement", 8, true },
        { 134, "PhysicMaterial", 130, false },
        { 135, "SphereCollider", 56, false },
        { 136, "CapsuleCollider", 56, false },
        { 137, "SkinnedMeshRenderer", 25, false },
        { 141, "BuildSettings", 6, false },
        { 142, "AssetBundle", 130, false },
        { 147, "ResourceManager", 6, false },
        { 150, "PreloadData", 130, false },
        { 155, "MasterServerInterface", 6, false },
        { 157, "LightmapSettings", 3, false },
        { 180, "AudioBehaviour", 8, true },
        { 196, "NavMeshSettings", 3, false },
        { 198, "ParticleSystem", 2, false },
        { 199, "ParticleSystemRenderer", 25, false },
        { 205, "LODGroup", 2, false },
        { 207, "Motion", 130, true },
    };

    const int kClassDescriptionCount = sizeof(kClassDescriptions) / sizeof(kClassDescriptions[0]);
    static_assert(sizeof(kClassDescriptions) / sizeof(kClassDescriptions[0]) == 70, "the engine registers 70 classes");
}

const ClassDescription* GetClassDescriptions(int* count)
{
    if (count != nullptr)
        *count = kClassDescriptionCount;
    return kClassDescriptions;
}

const ClassDescription* FindClassDescription(int classID)
{
    // The IDs have gaps, so an ID cannot serve as an index and the list is searched.
    for (int i = 0; i < kClassDescriptionCount; ++i)
        if (kClassDescriptions[i].classID == classID)
            return &kClassDescriptions[i];
    return nullptr;
}

void RegisterClassWithBases(int classID, int instanceSize, ObjectFactory* factory)
{
    // A class is often reached twice. Registering 74 pulls in 207 through its callback, and when
    // the registry's own loop later arrives at 207 there is nothing left to do.
    if (ClassIDToClassRecord(classID) != nullptr)
        return;
    const ClassDescription* description = FindClassDescription(classID);
    if (description == nullptr)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Class ID %d is not in the engine's class list", classID);
        ErrorString(message);
        return;
    }

    const int baseID = description->baseClassID;
    if (baseID >= 0 && ClassIDToClassRecord(baseID) == nullptr)
    {
        // The base's own callback goes first because it supplies the factory and instance size. A
        // record made from the description alone would stay without them, since a later
        // registration of an existing ID is ignored.
        ClassCallback* baseRegister = GetRegisterClassCallback(baseID);
        if (baseRegister != nullptr)
            baseRegister();
        // Still missing when the base has no callback or its callback added no record. The
        // recursion ends at Object, whose base ID is -1.
        if (ClassIDToClassRecord(baseID) == nullptr)
            RegisterClassWithBases(baseID, 0, nullptr);
    }
    // Comes last because RegisterClass looks up the base record at this moment and keeps a null
    // link if it finds none.
    RegisterClass(classID, baseID, description->name, instanceSize, factory, description->isAbstract);
}
