#include "Runtime/BaseClasses/RegisterAllClasses.h"

#include "Runtime/Animation/AnimationClassEntryPoints.h"
#include "Runtime/Animator/AnimatorClassEntryPoints.h"
#include "Runtime/Audio/AudioClassRegistrations.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"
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
#include "Runtime/Filters/Mesh/MeshRendererClassRegistration.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Meshes/MeshEntryPoints.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/SkinnedMeshRenderer.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManagerEntryPoints.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Network/MasterServerInterfaceEntryPoints.h"
#include "Runtime/Particles/ParticleSystemClassRegistration.h"
#include "Runtime/Physics/PhysicsClassRegistrations.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "PlatformDependent/CommonWebPlugin/AssetBundle.h"
#include "Runtime/Textures/LightmapSettings.h"

// Owners that may be absent from the program; their steps are skipped while unbound.
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_AnimationClip);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_AnimationManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Animation);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Animator);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_AudioManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_AudioClip);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_AudioBehaviour);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_AudioSource);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_AudioListener);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_BoxCollider);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MeshCollider);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_BuildSettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_CapsuleCollider);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Collider);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Font);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_InputManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MasterServerInterface);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Mesh);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MeshFilter);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MeshRenderer);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_SkinnedMeshRenderer);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MonoBehaviour);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MonoManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_MonoScript);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Motion);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_NavMeshLayers);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_NavMeshSettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_HaloManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_ParticleSystem);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_ParticleSystemRenderer);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_PhysicMaterial);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_PhysicsManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_PlayerSettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_PreloadData);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_QualitySettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Renderer);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Camera);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_GraphicsSettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_RenderSettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_SceneSettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_ResourceManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Rigidbody);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_SphereCollider);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_TextAsset);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Texture);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Texture2D);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_LightmapSettings);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Cubemap);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_RenderTexture);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_TimeManager);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Material);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_Shader);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_AssetBundle);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_ScriptMapper);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_LODGroup);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_GUILayer);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_GUIElement);
ORVEL_ENTRY_POINT_WEAK_BINDING(RegisterClass_GUITexture);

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
    REGISTER_CLASS_IF_LINKED(Camera);
    REGISTER_CLASS_IF_LINKED(Material);
    REGISTER_CLASS_IF_LINKED(MeshRenderer);
    REGISTER_CLASS_IF_LINKED(Renderer);
    REGISTER_CLASS_IF_LINKED(Texture);
    REGISTER_CLASS_IF_LINKED(Texture2D);
    REGISTER_CLASS_IF_LINKED(SceneSettings);
    REGISTER_CLASS_IF_LINKED(MeshFilter);
    REGISTER_CLASS_IF_LINKED(Mesh);
    REGISTER_CLASS_IF_LINKED(Shader);
    REGISTER_CLASS_IF_LINKED(TextAsset);
    REGISTER_CLASS_IF_LINKED(Rigidbody);
    REGISTER_CLASS_IF_LINKED(Collider);
    REGISTER_CLASS_IF_LINKED(BoxCollider);
    REGISTER_CLASS_IF_LINKED(AnimationClip);
    REGISTER_CLASS_IF_LINKED(AudioClip);
    REGISTER_CLASS_IF_LINKED(GUILayer);
    REGISTER_CLASS_IF_LINKED(RenderSettings);
    REGISTER_CLASS_IF_LINKED(Animation);
    REGISTER_CLASS_IF_LINKED(MonoBehaviour);
    REGISTER_CLASS_IF_LINKED(MonoScript);
    REGISTER_CLASS_IF_LINKED(HaloManager);
    RegisterClass_NamedObject();
    REGISTER_CLASS_IF_LINKED(PhysicMaterial);
    REGISTER_CLASS_IF_LINKED(SphereCollider);
    REGISTER_CLASS_IF_LINKED(CapsuleCollider);
    REGISTER_CLASS_IF_LINKED(SkinnedMeshRenderer);
    REGISTER_CLASS_IF_LINKED(LightmapSettings);
    REGISTER_CLASS_IF_LINKED(NavMeshSettings);
    REGISTER_CLASS_IF_LINKED(ParticleSystemRenderer);
    REGISTER_CLASS_IF_LINKED(Motion);
    REGISTER_CLASS_IF_LINKED(PreloadData);
    REGISTER_CLASS_IF_LINKED(Cubemap);
    REGISTER_CLASS_IF_LINKED(LODGroup);
    REGISTER_CLASS_IF_LINKED(PhysicsManager);
    REGISTER_CLASS_IF_LINKED(Font);
    REGISTER_CLASS_IF_LINKED(RenderTexture);
    REGISTER_CLASS_IF_LINKED(ParticleSystem);
    REGISTER_CLASS_IF_LINKED(TimeManager);
    REGISTER_CLASS_IF_LINKED(AudioManager);
    REGISTER_CLASS_IF_LINKED(InputManager);
    REGISTER_CLASS_IF_LINKED(GraphicsSettings);
    REGISTER_CLASS_IF_LINKED(QualitySettings);
    REGISTER_CLASS_IF_LINKED(AnimationManager);
    RegisterClass_TagManager();
    REGISTER_CLASS_IF_LINKED(ScriptMapper);
    RegisterClass_DelayedCallManager();
    REGISTER_CLASS_IF_LINKED(MonoManager);
    REGISTER_CLASS_IF_LINKED(NavMeshLayers);
    REGISTER_CLASS_IF_LINKED(PlayerSettings);
    REGISTER_CLASS_IF_LINKED(BuildSettings);
    REGISTER_CLASS_IF_LINKED(ResourceManager);
    REGISTER_CLASS_IF_LINKED(MasterServerInterface);
    REGISTER_CLASS_IF_LINKED(Animator);
    REGISTER_CLASS_IF_LINKED(AudioBehaviour);
    REGISTER_CLASS_IF_LINKED(AudioListener);
    REGISTER_CLASS_IF_LINKED(AudioSource);
    REGISTER_CLASS_IF_LINKED(GUIElement);
    REGISTER_CLASS_IF_LINKED(GUITexture);
    REGISTER_CLASS_IF_LINKED(MeshCollider);
    REGISTER_CLASS_IF_LINKED(AssetBundle);
}
