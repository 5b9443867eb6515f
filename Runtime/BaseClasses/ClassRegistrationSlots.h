#pragma once
// The class list's slots for classes whose code lives in libraries above the core (the player
// runtime, serialization, scripting, the subsystems). The core cannot call up, so it owns one slot
// per such class, in the order RegisterAllClasses registers them, and each owner fills its slot
// beside its RegisterClass_ function when the program starts:
//
//     // Runtime/Camera/Camera.cpp, after RegisterClass_Camera
//     ORVEL_CLASS_REGISTRATION(Camera);
//
// so a program holds a class's code exactly when it holds that registration. A slot nobody filled
// registers its class from its description without code (producing it fails): test programs link
// only the libraries they test and still read data that names every class of the list.
//
// The slots live in zero-initialised storage, so a registration made by a static initialiser of
// another file finds them whatever the order of initialisation. No lock: slots are filled before
// the engine starts (or by a test between its runs) and only read by RegisterAllClasses.

// The slots in registration order.
#define ORVEL_CLASS_REGISTRATION_SLOTS(X)                                                           \
    X(Camera) X(Material) X(MeshRenderer) X(Renderer) X(Texture) X(Texture2D) X(SceneSettings)      \
    X(MeshFilter) X(Mesh) X(Shader) X(TextAsset) X(Rigidbody) X(Collider) X(BoxCollider)            \
    X(AnimationClip) X(AudioClip) X(GUILayer) X(RenderSettings) X(Animation) X(MonoBehaviour)       \
    X(MonoScript) X(HaloManager) X(PhysicMaterial) X(SphereCollider) X(CapsuleCollider)             \
    X(SkinnedMeshRenderer) X(LightmapSettings) X(NavMeshSettings) X(ParticleSystemRenderer)         \
    X(Motion) X(PreloadData) X(Cubemap) X(LODGroup) X(PhysicsManager) X(Font) X(RenderTexture)      \
    X(ParticleSystem) X(TimeManager) X(AudioManager) X(InputManager) X(GraphicsSettings)            \
    X(QualitySettings) X(AnimationManager) X(ScriptMapper) X(MonoManager) X(NavMeshLayers)          \
    X(PlayerSettings) X(BuildSettings) X(ResourceManager) X(MasterServerInterface) X(Animator)      \
    X(AudioBehaviour) X(AudioListener) X(AudioSource) X(GUIElement) X(GUITexture) X(MeshCollider)  \
    X(AssetBundle)

#define ORVEL_CLASS_REGISTRATION_SLOT_ENUM(NAME) kClassRegistrationSlot_##NAME,
enum ClassRegistrationSlot
{
    ORVEL_CLASS_REGISTRATION_SLOTS(ORVEL_CLASS_REGISTRATION_SLOT_ENUM)
    kClassRegistrationSlotCount
};
#undef ORVEL_CLASS_REGISTRATION_SLOT_ENUM

typedef void ClassRegistrationFunction();

// Fills a slot; a later registration replaces the earlier one (tests install doubles), null empties
// it. Returns true, for the registering file's static initialiser; false for a slot out of range.
bool SetClassRegistration(int slot, ClassRegistrationFunction* registration);
// The slot's registration, null while nobody filled it or for a slot out of range.
ClassRegistrationFunction* GetClassRegistration(int slot);
// The class name of slot ("Camera"), null for a slot out of range.
const char* GetClassRegistrationSlotName(int slot);

// Fills the slot of NAME with RegisterClass_NAME, in the owner's file beside that function.
#define ORVEL_CLASS_REGISTRATION(NAME)                                                              \
    [[maybe_unused]] static const bool gClassRegistration_##NAME =                                 \
        SetClassRegistration(kClassRegistrationSlot_##NAME, &RegisterClass_##NAME)
