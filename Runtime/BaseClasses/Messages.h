/*
 * Declares the identifiers that Messages.cpp defines, so that senders and handlers in different
 * source files refer to the same objects. Code that needs one message names its variable; code
 * that must visit them all takes the list from GetEngineMessageIdentifiers.
 */
#pragma once

// The engine's message identifiers, in the order the engine declares them.

#include "Runtime/BaseClasses/MessageIdentifier.h"

// With extern, including this header creates no object. Each message has one identifier, so an ID
// stored in it is seen by all users, and its address can stand for the message.
extern MessageIdentifier kOnTriggerEnter;
extern MessageIdentifier kOnTriggerExit;
extern MessageIdentifier kOnTriggerStay;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kOnCollision2DEnter;
extern MessageIdentifier kOnCollision2DExit;
extern MessageIdentifier kOnCollision2DStay;
extern MessageIdentifier kOnJointBreak;
extern MessageIdentifier kTransformChanged;
extern MessageIdentifier kParticleCollisionEvent;
extern MessageIdentifier kDidModifyMeshValidity;
extern MessageIdentifier kDidDeleteMesh;
extern MessageIdentifier kDidModifyBounds;
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kDidModifyMeshBlendShapeCount;
extern MessageIdentifier kLayersChanged;
// Its messageID stays -1, so it must not be used to index a table by message ID.
extern MessageIdentifier kDestroyedComponentNotification;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kBecameInvisible;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kPreCull;
extern MessageIdentifier kPostRender;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kAnimatorMove;
// Carries a payload of kind 100006, unlike kAnimatorMove, which has none; the two are not
// interchangeable when sending.
extern MessageIdentifier kAnimatorMoveBuiltin;
extern MessageIdentifier kAnimatorIK;
extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kShiftLightmapIndex;
extern MessageIdentifier kServerInitialized;
extern MessageIdentifier kPlayerConnected;
extern MessageIdentifier kConnectedToServer;
extern MessageIdentifier kPlayerDisconnected;
extern MessageIdentifier kDisconnectedFromServer;
extern MessageIdentifier kFailedToConnect;
extern MessageIdentifier kFailedToConnectToMasterServer;
extern MessageIdentifier kDisconnectedFromMasterServer;
extern MessageIdentifier kMasterServerEvent;
extern MessageIdentifier kLevelWasLoaded;
extern MessageIdentifier kApplicationPause;
extern MessageIdentifier kApplicationFocus;
extern MessageIdentifier kApplicationQuit;
extern MessageIdentifier kTerrainChanged;
extern MessageIdentifier kSetLightmapIndex;
extern MessageIdentifier kDidModifyAnimatorController;
extern MessageIdentifier kDidModifyMotion;
extern MessageIdentifier kDidVelocityChange;
// The order of these declarations has no effect at run time; the order callers see is that of the
// array in Messages.cpp.
extern MessageIdentifier kDidModifyAvatar;

// The engine's identifiers in declaration order (51 entries).
MessageIdentifier* const* GetEngineMessageIdentifiers(int* count);
