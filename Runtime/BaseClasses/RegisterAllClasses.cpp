#include "Runtime/BaseClasses/RegisterAllClasses.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManagerEntryPoints.h"
#include "Runtime/Network/MasterServerInterfaceEntryPoints.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/BuildSettings.h"

// Owners that may be absent from the program; their steps are skipped while unbound.
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_BuildSettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_InputManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MasterServerInterface);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MonoBehaviour);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MonoManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MonoScript);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_PlayerSettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_PreloadData);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_QualitySettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_ResourceManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_TextAsset);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_TimeManager);

// Classes whose code lives in libraries above the engine core (the player runtime, the scripting
// host, serialization, networking) register through their owners' entry points: where the code is
// part of the program its registration runs, otherwise the class registers without code.

// Registers a class with its code when that code is linked into the program, otherwise as a
// record without factory.
#define REGISTER_CLASS_IF_LINKED(NAME)                                                              \
    do {                                                                                            \
        if (ORVEL_ENTRY_BOUND(RegisterClass_##NAME))                                                       \
            RegisterClass_##NAME();                                                                 \
        else                                                                                        \
            RegisterClassCallbacks(ClassID(NAME), &RegisterClassWithoutCode<ClassID(NAME)>, nullptr, \
                nullptr, nullptr);                                                                  \
    } while (0)

void RegisterAllClasses()
{
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_LevelGameManager();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    RegisterClass_GameManager();
    RegisterClass_EditorExtension();
    RegisterClassCallbacks(ClassID(Camera), &RegisterClassWithoutCode<ClassID(Camera)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Material), &RegisterClassWithoutCode<ClassID(Material)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(MeshRenderer), &RegisterClassWithoutCode<ClassID(MeshRenderer)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Renderer), &RegisterClassWithoutCode<ClassID(Renderer)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Texture), &RegisterClassWithoutCode<ClassID(Texture)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Texture2D), &RegisterClassWithoutCode<ClassID(Texture2D)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(SceneSettings), &RegisterClassWithoutCode<ClassID(SceneSettings)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(MeshFilter), &RegisterClassWithoutCode<ClassID(MeshFilter)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Mesh), &RegisterClassWithoutCode<ClassID(Mesh)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Shader), &RegisterClassWithoutCode<ClassID(Shader)>, nullptr, nullptr, nullptr);
    REGISTER_CLASS_IF_LINKED(TextAsset);
    RegisterClassCallbacks(ClassID(Rigidbody), &RegisterClassWithoutCode<ClassID(Rigidbody)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Collider), &RegisterClassWithoutCode<ClassID(Collider)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(BoxCollider), &RegisterClassWithoutCode<ClassID(BoxCollider)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(AnimationClip), &RegisterClassWithoutCode<ClassID(AnimationClip)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(AudioClip), &RegisterClassWithoutCode<ClassID(AudioClip)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(GUILayer), &RegisterClassWithoutCode<ClassID(GUILayer)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(RenderSettings), &RegisterClassWithoutCode<ClassID(RenderSettings)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Animation), &RegisterClassWithoutCode<ClassID(Animation)>, nullptr, nullptr, nullptr);
    REGISTER_CLASS_IF_LINKED(MonoBehaviour);
    REGISTER_CLASS_IF_LINKED(MonoScript);
    RegisterClassCallbacks(ClassID(HaloManager), &RegisterClassWithoutCode<ClassID(HaloManager)>, nullptr, nullptr, nullptr);
    RegisterClass_NamedObject();
    RegisterClassCallbacks(ClassID(PhysicMaterial), &RegisterClassWithoutCode<ClassID(PhysicMaterial)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(SphereCollider), &RegisterClassWithoutCode<ClassID(SphereCollider)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(CapsuleCollider), &RegisterClassWithoutCode<ClassID(CapsuleCollider)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(SkinnedMeshRenderer), &RegisterClassWithoutCode<ClassID(SkinnedMeshRenderer)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(LightmapSettings), &RegisterClassWithoutCode<ClassID(LightmapSettings)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(NavMeshSettings), &RegisterClassWithoutCode<ClassID(NavMeshSettings)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(ParticleSystemRenderer), &RegisterClassWithoutCode<ClassID(ParticleSystemRenderer)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Motion), &RegisterClassWithoutCode<ClassID(Motion)>, nullptr, nullptr, nullptr);
    REGISTER_CLASS_IF_LINKED(PreloadData);
    RegisterClassCallbacks(ClassID(Cubemap), &RegisterClassWithoutCode<ClassID(Cubemap)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(LODGroup), &RegisterClassWithoutCode<ClassID(LODGroup)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(PhysicsManager), &RegisterClassWithoutCode<ClassID(PhysicsManager)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(Font), &RegisterClassWithoutCode<ClassID(Font)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(RenderTexture), &RegisterClassWithoutCode<ClassID(RenderTexture)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(ParticleSystem), &RegisterClassWithoutCode<ClassID(ParticleSystem)>, nullptr, nullptr, nullptr);
    REGISTER_CLASS_IF_LINKED(TimeManager);
    RegisterClassCallbacks(ClassID(AudioManager), &RegisterClassWithoutCode<ClassID(AudioManager)>, nullptr, nullptr, nullptr);
    REGISTER_CLASS_IF_LINKED(InputManager);
    RegisterClassCallbacks(ClassID(GraphicsSettings), &RegisterClassWithoutCode<ClassID(GraphicsSettings)>, nullptr, nullptr, nullptr);
    REGISTER_CLASS_IF_LINKED(QualitySettings);
    RegisterClassCallbacks(ClassID(AnimationManager), &RegisterClassWithoutCode<ClassID(AnimationManager)>, nullptr, nullptr, nullptr);
    RegisterClass_TagManager();
    RegisterClassCallbacks(ClassID(ScriptMapper), &RegisterClassWithoutCode<ClassID(ScriptMapper)>, nullptr, nullptr, nullptr);
    RegisterClass_DelayedCallManager();
    REGISTER_CLASS_IF_LINKED(MonoManager);
    RegisterClassCallbacks(ClassID(NavMeshLayers), &RegisterClassWithoutCode<ClassID(NavMeshLayers)>, nullptr, nullptr, nullptr);
    REGISTER_CLASS_IF_LINKED(PlayerSettings);
    REGISTER_CLASS_IF_LINKED(BuildSettings);
    REGISTER_CLASS_IF_LINKED(ResourceManager);
    REGISTER_CLASS_IF_LINKED(MasterServerInterface);
    RegisterClassCallbacks(ClassID(Animator), &RegisterClassWithoutCode<ClassID(Animator)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(AudioListener), &RegisterClassWithoutCode<ClassID(AudioListener)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(AudioSource), &RegisterClassWithoutCode<ClassID(AudioSource)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(GUIElement), &RegisterClassWithoutCode<ClassID(GUIElement)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(GUITexture), &RegisterClassWithoutCode<ClassID(GUITexture)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(MeshCollider), &RegisterClassWithoutCode<ClassID(MeshCollider)>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(AssetBundle), &RegisterClassWithoutCode<ClassID(AssetBundle)>, nullptr, nullptr, nullptr);
}
