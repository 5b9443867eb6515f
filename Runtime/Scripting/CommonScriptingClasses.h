/*
 * Builds a struct of null pointers from one macro table, so that a handle's kind, field name and
 * managed name stay together on one row. ORVEL_COMMON_HANDLES applies the macro it is given to
 * each row; the struct passes in one that declares a field, and SlotType picks that field's
 * pointer type from the row's kind letter. Row order is therefore also member order and memory
 * order. No lookup happens here: the fields stay null until other code stores into them. The
 * closing assertion ties the number of rows to a constant, so changing only one of the two stops
 * the build.
 */
#pragma once

// The common managed handles: the fixed list of managed classes and methods the engine looks up
// once after the assemblies load (MonoManager::SetupCommonClasses). Every user tests its entry
// for null: a class or method the loaded assemblies do not have stays null, and the feature
// that needs it is off.
//
// Lookup kinds of the list:
//   E  class of namespace "OrvelEngine" through the class cache; "Unable to find type %s.%s" when missing
//   e  the same without a message
//   S  class of the given namespace through the class cache, no message
//   M  method (namespace, class, method) through the method cache, no search flags;
//      "Unable to find method %s in %s" when missing
//   m  the same without a message
//   G  MonoManager::GetEngineClass, not optional
//   A  class of namespace "OrvelEngine.SocialPlatforms.GameCenter" in any loaded assembly, no message
//   R  taken from the runtime
//   U  a position this engine does not fill (always null)

struct _MonoClass;
// Declared but not defined, like _MonoClass: the struct holds only pointers to these types, so
// their layout is not needed here. The declaration has to stay at global scope and ahead of
// SlotType, which names the type from inside a nested namespace. As the two types are unrelated,
// passing a class handle where a method handle is expected does not compile.
struct ScriptingMethod;

// ORVEL_COMMON_HANDLE(kind, field, nameSpace, className, methodName), in slot order.
#define ORVEL_COMMON_HANDLES(X)                                                                   \
    X(E, monoBehaviour, "OrvelEngine", "MonoBehaviour", nullptr)                                  \
    X(E, component, "OrvelEngine", "Component", nullptr)                                          \
    X(E, scriptableObject, "OrvelEngine", "ScriptableObject", nullptr)                            \
    X(E, vector2, "OrvelEngine", "Vector2", nullptr)                                              \
    X(E, vector3, "OrvelEngine", "Vector3", nullptr)                                              \
    X(E, vector4, "OrvelEngine", "Vector4", nullptr)                                              \
    X(E, rect, "OrvelEngine", "Rect", nullptr)                                                    \
    X(E, rectOffset, "OrvelEngine", "RectOffset", nullptr)                                        \
    X(E, quaternion, "OrvelEngine", "Quaternion", nullptr)                                        \
    X(E, matrix4x4, "OrvelEngine", "Matrix4x4", nullptr)                                          \
    X(E, bounds, "OrvelEngine", "Bounds", nullptr)                                                \
    X(E, resolution, "OrvelEngine", "Resolution", nullptr)                                        \
    X(E, particle, "OrvelEngine", "Particle", nullptr)                                            \
    X(E, color, "OrvelEngine", "Color", nullptr)                                                  \
    X(E, color32, "OrvelEngine", "Color32", nullptr)                                              \
    X(e, raycastHit, "OrvelEngine", "RaycastHit", nullptr)                                        \
    X(e, raycastHit2D, "OrvelEngine", "RaycastHit2D", nullptr)                                    \
    X(e, animationState, "OrvelEngine", "AnimationState", nullptr)                                \
    X(e, collider, "OrvelEngine", "Collider", nullptr)                                            \
    X(E, camera, "OrvelEngine", "Camera", nullptr)                                                \
    X(E, renderTexture, "OrvelEngine", "RenderTexture", nullptr)                                  \
    X(E, layerMask, "OrvelEngine", "LayerMask", nullptr)                                          \
    X(E, serializeField, "OrvelEngine", "SerializeField", nullptr)                                \
    X(R, enumBase, "System", "Enum", nullptr)                                                     \
    X(S, iEnumerator, "System.Collections", "IEnumerator", nullptr)                               \
    X(S, systemObject, "System", "Object", nullptr)                                               \
    X(S, uInt16, "System", "UInt16", nullptr)                                                     \
    X(S, uInt32, "System", "UInt32", nullptr)                                                     \
    X(S, int16, "System", "Int16", nullptr)                                                       \
    X(S, multicastDelegate, "System", "MulticastDelegate", nullptr)                               \
    X(S, byte, "System", "Byte", nullptr)                                                         \
    X(S, int32, "System", "Int32", nullptr)                                                       \
    X(S, string, "System", "String", nullptr)                                                     \
    X(S, floatSingle, "System", "Single", nullptr)                                                \
    X(S, floatDouble, "System", "Double", nullptr)                                                \
    X(E, waitForSeconds, "OrvelEngine", "WaitForSeconds", nullptr)                                \
    X(E, waitForFixedUpdate, "OrvelEngine", "WaitForFixedUpdate", nullptr)                        \
    X(E, waitForEndOfFrame, "OrvelEngine", "WaitForEndOfFrame", nullptr)                          \
    X(E, characterInfo, "OrvelEngine", "CharacterInfo", nullptr)                                  \
    X(M, font_InvokeFontTextureRebuildCallback_Internal, "OrvelEngine", "Font", "InvokeFontTextureRebuildCallback_Internal") \
    X(E, assetBundleCreateRequest, "OrvelEngine", "AssetBundleCreateRequest", nullptr)            \
    X(e, www, "OrvelEngine", "WWW", nullptr)                                                      \
    X(U, unused1, nullptr, nullptr, nullptr)                                                      \
    X(e, mesh, "OrvelEngine", "Mesh", nullptr)                                                    \
    X(E, coroutine, "OrvelEngine", "Coroutine", nullptr)                                          \
    X(e, collision, "OrvelEngine", "Collision", nullptr)                                          \
    X(e, contactPoint, "OrvelEngine", "ContactPoint", nullptr)                                    \
    X(e, controllerColliderHit, "OrvelEngine", "ControllerColliderHit", nullptr)                  \
    X(e, collision2D, "OrvelEngine", "Collision2D", nullptr)                                      \
    X(E, event, "OrvelEngine", "Event", nullptr)                                                  \
    X(E, engineObject, "OrvelEngine", "Object", nullptr)                                          \
    X(G, hideInInspector, "OrvelEngine", "HideInInspector", nullptr)                              \
    X(G, serializePrivateVariables, "OrvelEngine", "SerializePrivateVariables", nullptr)          \
    X(e, rpc, "OrvelEngine", "RPC", nullptr)                                                      \
    X(e, hostData, "OrvelEngine", "HostData", nullptr)                                            \
    X(e, bitStream, "OrvelEngine", "BitStream", nullptr)                                          \
    X(e, networkPlayer, "OrvelEngine", "NetworkPlayer", nullptr)                                  \
    X(e, networkViewID, "OrvelEngine", "NetworkViewID", nullptr)                                  \
    X(e, networkMessageInfo, "OrvelEngine", "NetworkMessageInfo", nullptr)                        \
    X(E, guiStyle, "OrvelEngine", "GUIStyle", nullptr)                                            \
    X(E, animationCurve, "OrvelEngine", "AnimationCurve", nullptr)                                \
    X(E, keyframe, "OrvelEngine", "Keyframe", nullptr)                                            \
    X(E, boneWeight, "OrvelEngine", "BoneWeight", nullptr)                                        \
    X(M, setupCoroutine_InvokeMember, "OrvelEngine", "SetupCoroutine", "InvokeMember")            \
    X(M, setupCoroutine_InvokeStatic, "OrvelEngine", "SetupCoroutine", "InvokeStatic")            \
    X(M, attributeHelperEngine_GetRequiredComponents, "OrvelEngine", "AttributeHelperEngine", "GetRequiredComponents") \
    X(M, attributeHelperEngine_CheckIsEditorScript, "OrvelEngine", "AttributeHelperEngine", "CheckIsEditorScript") \
    X(M, stackTraceUtility_ExtractStackTrace, "OrvelEngine", "StackTraceUtility", "ExtractStackTrace") \
    X(M, stackTraceUtility_ExtractStringFromExceptionInternal, "OrvelEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal") \
    X(M, stackTraceUtility_PostprocessStacktrace, "OrvelEngine", "StackTraceUtility", "PostprocessStacktrace") \
    X(M, iEnumerator_MoveNext, "System.Collections", "IEnumerator", "MoveNext")                   \
    X(M, application_CallLogCallback, "OrvelEngine", "Application", "CallLogCallback")            \
    X(m, iEnumerator_Current, "System.Collections", "IEnumerator", "get_Current")                 \
    X(m, iDisposable_Dispose, "System", "IDisposable", "Dispose")                                 \
    X(M, guiUtility_BeginGUI, "OrvelEngine", "GUIUtility", "BeginGUI")                            \
    X(M, guiUtility_EndGUI, "OrvelEngine", "GUIUtility", "EndGUI")                                \
    X(M, gui_CallWindowDelegate, "OrvelEngine", "GUI", "CallWindowDelegate")                      \
    X(m, terrain_CullAllTerrains, "OrvelEngine", "Terrain", "CullAllTerrains")                    \
    X(m, terrain_CullAllTerrainsShadowCaster, "OrvelEngine", "Terrain", "CullAllTerrainsShadowCaster") \
    X(e, detailPrototype, "OrvelEngine", "DetailPrototype", nullptr)                              \
    X(e, treePrototype, "OrvelEngine", "TreePrototype", nullptr)                                  \
    X(e, treeInstance, "OrvelEngine", "TreeInstance", nullptr)                                    \
    X(e, splatPrototype, "OrvelEngine", "SplatPrototype", nullptr)                                \
    X(E, animationEvent, "OrvelEngine", "AnimationEvent", nullptr)                                \
    X(E, assetBundleRequest, "OrvelEngine", "AssetBundleRequest", nullptr)                        \
    X(E, asyncOperation, "OrvelEngine", "AsyncOperation", nullptr)                                \
    X(E, cacheIndex, "OrvelEngine", "CacheIndex", nullptr)                                        \
    X(e, cachedFile, "OrvelEngine", "CachedFile", nullptr)                                        \
    X(E, event2, "OrvelEngine", "Event", nullptr)                                                 \
    X(e, imageEffectOpaque, "OrvelEngine", "ImageEffectOpaque", nullptr)                          \
    X(U, unused2, nullptr, nullptr, nullptr)                                                      \
    X(U, unused3, nullptr, nullptr, nullptr)                                                      \
    X(U, unused4, nullptr, nullptr, nullptr)                                                      \
    X(e, imageEffectTransformsToLDR, "OrvelEngine", "ImageEffectTransformsToLDR", nullptr)        \
    X(M, event_Internal_MakeMasterEventCurrent, "OrvelEngine", "Event", "Internal_MakeMasterEventCurrent") \
    X(M, sendMouseEvents_DoSendMouseEvents, "OrvelEngine", "SendMouseEvents", "DoSendMouseEvents") \
    X(M, stackTraceUtility_SetProjectFolder, "OrvelEngine", "StackTraceUtility", "SetProjectFolder") \
    X(E, gradient, "OrvelEngine", "Gradient", nullptr)                                            \
    X(E, gradientColorKey, "OrvelEngine", "GradientColorKey", nullptr)                            \
    X(E, gradientAlphaKey, "OrvelEngine", "GradientAlphaKey", nullptr)                            \
    X(U, unused5, nullptr, nullptr, nullptr)                                                      \
    X(U, unused6, nullptr, nullptr, nullptr)                                                      \
    X(U, unused7, nullptr, nullptr, nullptr)                                                      \
    X(U, unused8, nullptr, nullptr, nullptr)                                                      \
    X(U, unused9, nullptr, nullptr, nullptr)                                                      \
    X(e, proceduralPropertyDescription, "OrvelEngine", "ProceduralPropertyDescription", nullptr)  \
    X(E, animatorStateInfo, "OrvelEngine", "AnimatorStateInfo", nullptr)                          \
    X(E, animatorTransitionInfo, "OrvelEngine", "AnimatorTransitionInfo", nullptr)                \
    X(E, animationInfo, "OrvelEngine", "AnimationInfo", nullptr)                                  \
    X(R, floatSingleArray, "System", "Single[]", nullptr)                                         \
    X(E, skeletonBone, "OrvelEngine", "SkeletonBone", nullptr)                                    \
    X(E, humanBone, "OrvelEngine", "HumanBone", nullptr)                                          \
    X(A, gameCenterPlatform, "OrvelEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr) \
    X(A, gcScoreData, "OrvelEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr)           \
    X(A, gcAchievementData, "OrvelEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr) \
    X(A, gcAchievementDescriptionData, "OrvelEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr) \
    X(A, gcUserProfileData, "OrvelEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr) \
    X(e, webCamDevice, "OrvelEngine", "WebCamDevice", nullptr)

namespace CommonScriptingClassesDetail
{
    // Maps a kind letter to the type of its slot. This general form serves the class kinds E, e,
    // S, G and A, and also R, whose two rows (enumBase and floatSingleArray) are classes too. It
    // accepts a letter without a specialisation as well: a new kind holding something else would
    // become a _MonoClass pointer, and the size assertion would not notice because the size is the
    // same. Such a kind needs its own specialisation.
    template<char Kind> struct SlotType { typedef _MonoClass* type; };
    // The specialisations must come before CommonScriptingClasses, because its field declarations
    // instantiate SlotType, and specialising a kind after its first use is an error. A row such as
    // guiUtility_BeginGUI gets its ScriptingMethod pointer from this one.
    template<> struct SlotType<'M'> { typedef ScriptingMethod* type; };
    // The template argument is the character itself, so 'm' does not match 'M' and needs its own
    // line. The two kinds differ in whether a miss is reported, not in what the slot stores.
    // Without this line iDisposable_Dispose would be a _MonoClass pointer, and storing a method in
    // it would not compile.
    template<> struct SlotType<'m'> { typedef ScriptingMethod* type; };
    // Keeps a place in the block without giving it a meaning. The slot is still one pointer wide,
    // so its neighbours keep their offsets: counted from 0, unused1 is slot 42 and mesh is slot
    // 43. A void pointer does not convert implicitly to a class or method pointer, so using such a
    // slot as a handle by mistake fails to compile.
    template<> struct SlotType<'U'> { typedef void* type; };
}

// Clear assigns a freshly built block over this one, which puts every field back to null,
// including fields from rows added later, with no second list to maintain. The pointers are plain
// and own nothing: copying the block copies addresses, and clearing it frees no class or method.
// The fields event and event2 name the same managed class but are separate slots, so a change to
// one does not reach the other.
struct CommonScriptingClasses
{
// The # operator turns the kind letter into a string literal, and [0] takes its first character at
// compile time, which makes it usable as a template argument. The first row thus becomes a
// _MonoClass pointer named monoBehaviour, set to nullptr. The last three parameters are ignored
// here, so the nullptr names in the U rows do no harm. The semicolon belongs to the macro because
// the table puts nothing between its rows.
#define ORVEL_COMMON_HANDLE_FIELD(kind, field, nameSpace, className, methodName) \
    CommonScriptingClassesDetail::SlotType<(#kind)[0]>::type field = nullptr;
    // Members are laid out in the order they are declared, so component lies one pointer after
    // monoBehaviour, at offset 8 when pointers take eight bytes. A row inserted in the middle
    // moves all later slots, which matters to any code that reaches the block by position instead
    // of by field name. Another macro with the same five parameters can be passed to the table and
    // will visit the rows in this same order, so an array built that way lines up with the slots
    // index by index.
    ORVEL_COMMON_HANDLES(ORVEL_COMMON_HANDLE_FIELD)
#undef ORVEL_COMMON_HANDLE_FIELD

    void Clear() { *this = CommonScriptingClasses(); }
};

// The number of rows, with the U rows counted. It is written by hand and not derived from the
// table, so it has to change in the same edit that adds or removes a row. As an enumerator it is a
// compile-time constant without storage, usable as an array bound.
enum { kCommonScriptingHandleCount = 118 };
// Holds because each slot is a single pointer and pointers of equal size need no padding between
// them: 118 * 8 = 944 bytes with eight-byte pointers, 118 * 4 = 472 with four-byte ones. An extra
// data member or a virtual function in the struct would break it too. Only the size is checked:
// two swapped rows, or a row given the wrong kind letter, still pass.
static_assert(sizeof(CommonScriptingClasses) == kCommonScriptingHandleCount * sizeof(void*),
    "the common handles are 118 pointer slots");

// The engine's name for the block.
typedef CommonScriptingClasses CommonManagedHandles;
