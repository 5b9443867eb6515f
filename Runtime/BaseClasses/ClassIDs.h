#pragma once

// Numeric class IDs of the engine's registered classes. The numbers are stored next to every
// object in serialized files, so they are part of the data format and never change.

enum ClassIDType
{
    ClassID_Object = 0,
    ClassID_GameObject = 1,
    ClassID_Component = 2,
    ClassID_LevelGameManager = 3,
    ClassID_Transform = 4,
    ClassID_TimeManager = 5,
    ClassID_GlobalGameManager = 6,
    ClassID_Behaviour = 8,
    ClassID_GameManager = 9,
    ClassID_AudioManager = 11,
    ClassID_ParticleAnimator = 12, // made by code only; not in the class registry
    ClassID_InputManager = 13,
    ClassID_EditorExtension = 18,
    ClassID_Camera = 20,
    ClassID_Material = 21,
    ClassID_MeshRenderer = 23,
    ClassID_Renderer = 25,
    ClassID_ParticleRenderer = 26, // no class of this engine; looked up only
    ClassID_Texture = 27,
    ClassID_Texture2D = 28,
    ClassID_SceneSettings = 29,
    ClassID_GraphicsSettings = 30,
    ClassID_MeshFilter = 33,
    ClassID_Mesh = 43,
    ClassID_QualitySettings = 47,
    ClassID_Shader = 48,
    ClassID_TextAsset = 49,
    ClassID_Rigidbody = 54,
    ClassID_PhysicsManager = 55,
    ClassID_Collider = 56,
    ClassID_MeshCollider = 64,
    ClassID_BoxCollider = 65,
    ClassID_AnimationManager = 71,
    ClassID_AnimationClip = 74,
    ClassID_WorldParticleCollider = 76, // made by code only; not in the class registry
    ClassID_TagManager = 78,
    ClassID_AudioListener = 81,
    ClassID_AudioSource = 82,
    ClassID_AudioClip = 83,
    ClassID_RenderTexture = 84,
    ClassID_MeshParticleEmitter = 87, // made by code only; not in the class registry
    ClassID_Cubemap = 89,
    ClassID_Avatar = 90,
    ClassID_AnimatorController = 91,
    ClassID_GUILayer = 92,
    ClassID_ScriptMapper = 94,
    ClassID_Animator = 95,
    ClassID_DelayedCallManager = 98,
    ClassID_RenderSettings = 104,
    ClassID_Animation = 111,
    ClassID_MonoBehaviour = 114,
    ClassID_MonoScript = 115,
    ClassID_MonoManager = 116,
    ClassID_Texture3D = 117, // made by code only; not in the class registry
    ClassID_NavMeshLayers = 126,
    ClassID_HaloManager = 127,
    ClassID_Font = 128,
    ClassID_PlayerSettings = 129,
    ClassID_NamedObject = 130,
    ClassID_GUITexture = 131,
    ClassID_GUIElement = 133,
    ClassID_PhysicMaterial = 134,
    ClassID_SphereCollider = 135,
    ClassID_CapsuleCollider = 136,
    ClassID_SkinnedMeshRenderer = 137,
    ClassID_BuildSettings = 141,
    ClassID_AssetBundle = 142,
    ClassID_ResourceManager = 147,
    ClassID_PreloadData = 150,
    ClassID_MasterServerInterface = 155,
    ClassID_LightmapSettings = 157,
    ClassID_AudioBehaviour = 180,
    ClassID_SubstanceArchive = 184, // made by code only; not in the class registry
    ClassID_ProceduralMaterial = 185, // made by code only; not in the class registry
    ClassID_ProceduralTexture = 186, // made by code only; not in the class registry
    ClassID_NavMeshSettings = 196,
    ClassID_ParticleSystem = 198,
    ClassID_ParticleSystemRenderer = 199,
    ClassID_LODGroup = 205,
    ClassID_Motion = 207,

    // Class IDs index the derived-from matrix; no class may use a larger number.
    kLargestClassIDInMatrix = 220,
    kClassIDMatrixStride = 221,
};

// ClassID(Transform) is the stored class ID of Transform.
#define ClassID(x) ClassID_##x
