/*
 * Defines the storage of the engine's message identifiers and one array that lists their
 * addresses. Each definition gives the message name, the option bits, the parameter kind and, for
 * some integer messages, the type a script method declares; the message ID starts at -1. The array
 * points at these same objects, so an ID written through GetEngineMessageIdentifiers is the one
 * read by code that names kOnTriggerEnter directly. A new message needs a definition here, an
 * entry in the array and an extern declaration in Messages.h.
 */
#include "Runtime/BaseClasses/Messages.h"

// Defined in one file, in declaration order, and reached through an explicit list: the table
// does not depend on static initialisation order or on which objects a static link keeps.

MessageIdentifier kOnTriggerEnter("OnTriggerEnter", 1, 56, nullptr);
// The constructor is constexpr and gets constant arguments, so the identifiers hold their values
// before dynamic initialisers run. They are not const because messageID is filled in later.
MessageIdentifier kOnTriggerExit("OnTriggerExit", 1, 56, nullptr);
// Kind 56 lies between 1 and 99999, so the payload is an object of the class with that ID or of a
// derived one.
MessageIdentifier kOnTriggerStay("OnTriggerStay", 1, 56, nullptr);
// 100004 is kMessageKindCollision, while the 2D messages below use 100007, so a handler written
// for one family cannot read the payload of the other.
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", 1, 100004, nullptr);
MessageIdentifier kOnCollisionExit("OnCollisionExit", 1, 100004, nullptr);
MessageIdentifier kOnCollisionStay("OnCollisionStay", 1, 100004, nullptr);
MessageIdentifier kOnCollision2DEnter("OnCollision2DEnter", 1, 100007, nullptr);
MessageIdentifier kOnCollision2DExit("OnCollision2DExit", 1, 100007, nullptr);
MessageIdentifier kOnCollision2DStay("OnCollision2DStay", 1, 100007, nullptr);
// Kind 100002 is a float: the payload carries its bits, to be read with GetFloat and not with
// GetInt.
MessageIdentifier kOnJointBreak("OnJointBreak", 1, 100002, nullptr);
// Options 0 lacks kSendToScripts, so a class's general handler does not apply and only a handler
// for this very message gets the integer.
MessageIdentifier kTransformChanged("OnTransformChanged", 0, 100000, nullptr);
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", 1, 1, nullptr);
MessageIdentifier kDidModifyMeshValidity("OnDidModifyMeshValidity", 0, 0, nullptr);
// IDs follow the quoted name, not the variable: this one sorts as "OnDidModifyMeshDelete", after
// "OnDidModifyMeshBounds". Changing the text can therefore shift the IDs of other messages.
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", 0, 0, nullptr);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", 0, 0, nullptr);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0, 0, nullptr);
MessageIdentifier kDidModifyMeshBlendShapeCount("OnDidModifyMeshBlendShapeCount", 0, 0, nullptr);
MessageIdentifier kLayersChanged("OnLayersChanged", 0, 0, nullptr);
// Option 2 is kDontUseMessageTable, set on this identifier alone: its ID stays -1 and the handler
// table never delivers it.
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", 2, 0, nullptr);
MessageIdentifier kDidAddComponent("OnDidAddComponent", 0, 2, nullptr);
MessageIdentifier kBecameVisible("OnBecameVisible", 1, 0, nullptr);
MessageIdentifier kBecameInvisible("OnBecameInvisible", 1, 0, nullptr);
// 5 is kSendToScripts (1) plus kDontSendToDisabled (4): scripts receive it, but not while their
// component is disabled.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 5, 0, nullptr);
MessageIdentifier kPreCull("OnPreCull", 5, 0, nullptr);
MessageIdentifier kPostRender("OnPostRender", 5, 0, nullptr);
MessageIdentifier kPreRender("OnPreRender", 5, 0, nullptr);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", 1, 100003, nullptr);
MessageIdentifier kAnimatorMove("OnAnimatorMove", 5, 0, nullptr);
// Separate from kAnimatorMove: that one goes to scripts without a payload, this one skips the
// general handler and carries kind 100006.
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, 100006, nullptr);
MessageIdentifier kAnimatorIK("OnAnimatorIK", 5, 100000, nullptr);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, 0, nullptr);
MessageIdentifier kShiftLightmapIndex("ShiftLightmapIndex", 1, 100000, nullptr);
// The payload is still a plain integer of kind 100000; the last argument only names the type that
// a script method declares for it.
MessageIdentifier kServerInitialized("OnServerInitialized", 1, 100000, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", 1, 100000, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", 1, 0, nullptr);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", 1, 100000, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", 1, 100000, "NetworkDisconnection");
MessageIdentifier kFailedToConnect("OnFailedToConnect", 1, 100000, "NetworkConnectionError");
MessageIdentifier kFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 1, 100000, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 1, 100000, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", 1, 100000, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", 1, 100000, nullptr);
MessageIdentifier kApplicationPause("OnApplicationPause", 1, 100001, nullptr);
MessageIdentifier kApplicationFocus("OnApplicationFocus", 1, 100001, nullptr);
MessageIdentifier kApplicationQuit("OnApplicationQuit", 1, 0, nullptr);
MessageIdentifier kTerrainChanged("OnTerrainChanged", 1, 100000, "TerrainChangedFlags");
MessageIdentifier kSetLightmapIndex("SetLightmapIndex", 1, 100000, nullptr);
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0, nullptr);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", 0, 0, nullptr);
// Option 4 without option 1: the general handler does not apply, and the payload is of kind
// 100005.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", 4, 100005, nullptr);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", 0, 0, nullptr);

namespace
{
    // Keep this list in step with the definitions above: an identifier missing here is not
    // returned by GetEngineMessageIdentifiers, and a caller that assigns IDs from the list would
    // leave it at -1.
    MessageIdentifier* const kEngineMessageIdentifiers[] =
    {
        &kOnTriggerEnter,
        &kOnTriggerExit,
        &kOnTriggerStay,
        &kOnCollisionEnter,
        &kOnCollisionExit,
        &kOnCollisionStay,
        &kOnCollision2DEnter,
        &kOnCollision2DExit,
        &kOnCollision2DStay,
        &kOnJointBreak,
        &kTransformChanged,
        &kParticleCollisionEvent,
        &kDidModifyMeshValidity,
        &kDidDeleteMesh,
        &kDidModifyBounds,
        &kDidModifyMesh,
        &kDidModifyMeshBlendShapeCount,
        &kLayersChanged,
        &kDestroyedComponentNotification,
        &kDidAddComponent,
        &kBecameVisible,
        &kBecameInvisible,
        &kOnWillRenderObject,
        &kPreCull,
        &kPostRender,
        &kPreRender,
        &kControllerColliderHit,
        &kAnimatorMove,
        &kAnimatorMoveBuiltin,
        &kAnimatorIK,
        &kForceRecreateCollider,
        &kShiftLightmapIndex,
        &kServerInitialized,
        &kPlayerConnected,
        &kConnectedToServer,
        &kPlayerDisconnected,
        &kDisconnectedFromServer,
        &kFailedToConnect,
        &kFailedToConnectToMasterServer,
        &kDisconnectedFromMasterServer,
        &kMasterServerEvent,
        &kLevelWasLoaded,
        &kApplicationPause,
        &kApplicationFocus,
        &kApplicationQuit,
        &kTerrainChanged,
        &kSetLightmapIndex,
        &kDidModifyAnimatorController,
        &kDidModifyMotion,
        &kDidVelocityChange,
        &kDidModifyAvatar,
    };
}

// Returns a pointer to the static array, which the caller must not free; the entries can be
// modified, the array itself cannot.
MessageIdentifier* const* GetEngineMessageIdentifiers(int* count)
{
    // A caller that needs no count may pass null. The size comes from the array itself, so a new
    // entry is counted without further edits; now it gives 51.
    if (count != nullptr)
        *count = (int)(sizeof(kEngineMessageIdentifiers) / sizeof(kEngineMessageIdentifiers[0]));
    return kEngineMessageIdentifiers;
}
