#pragma once

// The guarded operations that add components to game objects and destroy components, game
// objects and other objects: the component rules (derivation from Component, single instances,
// required components, script validity, abstract classes, the Transform that cannot be removed),
// the requirement tables they consult, the creation of game objects with a first set of
// components, and the teardown order of whole hierarchies:
//   1. deactivation, deepest components first;
//   2. will-destroy notifications, parents first;
//   3. deletion, children before their parent and a game object's components before it, in one
//      batch under the object-registry lock.
// Refusals are reported as text (error out-parameters or the log), never thrown. Main thread.
//
// Script components (class 114) are judged through the scripting host, which installs its
// services with SetComponentScriptingServices; without them no script component can be added.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"

// --- Requirement tables ---
// The sorted set of classes that classID requires (empty when none); built on first use.
const std::vector<SInt32>& FindComponentRequirements(int classID);
// Whether a game object may hold several components of exactly this class.
bool AllowsSeveralPerGameObject(int classID);
// Forgets the tables; the next query builds them again from the class registry.
void ClearComponentRequirementTables();

// --- Creation ---
// "New Game Object" for a null name; one Transform; active.
GameObject* NewGameObjectWithTransform(const char* name);
// Creates an active game object and adds the named components in order (the list ends with a
// null pointer). A name that fails is reported as an error and skipped.
GameObject* CreateGameObjectWithComponents(const char* name, const char* className, ...);

// --- Adding ---
// error may be null: the checks still run but format no text.
Component* AddComponent(GameObject& gameObject, int classID, Object* script = nullptr, std::string* error = nullptr);
Component* AddComponentByClassName(GameObject& gameObject, const std::string& className, std::string* error = nullptr);
// No rule checks: produce, reset, attach, set the script, reset and wake.
Component* AddComponentInternal(GameObject& gameObject, int classID, Object* script = nullptr, std::string* error = nullptr);
bool CheckRequiredClassAddable(GameObject& gameObject, int classID, std::string* error);
bool HasRoomForClass(GameObject& gameObject, int classID);

// --- Removing and destroying ---
bool CheckComponentRemovable(Component& component, std::string* error);
void DestroyObjectWithChecks(Object* object, bool force = false);
void DestroyGameObjectHierarchy(GameObject& gameObject);

// --- Queries ---
Component* GetComponentOfClass(GameObject& gameObject, int classID, Object* script = nullptr);
bool IsComponentOfManagedClass(Component& component, void* managedClass);
// "null", or "<name> (OrvelEngine.<class>)" (a script component: its script's full class name).
std::string ObjectToString(Object* object);

// --- Scripting host services ---
// Managed type a script class declares as required.
struct RequiredComponentType
{
    void* managedClass;             // null entries are skipped
    std::string namespaceName;
    std::string name;
};

struct ComponentScriptingServices
{
    // Kind of a script object: 0 a behaviour script; -1 not compiled yet, -3 class name does not
    // match the file, -4 abstract, -5 interface, -6 generic, anything else not a behaviour.
    int (*getScriptKind)(Object& script);
    bool (*isEditorScript)(Object& script);
    // The script's class name (used in the refusal texts).
    std::string (*getScriptClassName)(Object& script);
    // The script's full class name with its namespace (ObjectToString).
    std::string (*getScriptFullClassName)(Object& script);
    void* (*getScriptManagedClass)(Object& script);
    void (*getRequiredComponents)(Object& script, std::vector<RequiredComponentType>& out);
    // The script registered for a managed class, or null.
    Object* (*getScriptForManagedClass)(void* managedClass);
    // The script whose class has this name, or null.
    Object* (*findScriptByClassName)(const std::string& name);
    // Sets the script of a script component (it may destroy the component).
    void (*setScript)(Component& behaviour, Object* script);
    Object* (*getScriptOfComponent)(Component& behaviour);
    // The managed class of a component: its script's class, or the engine class's managed class.
    void* (*getManagedClassOfComponent)(Component& component);
    bool (*isManagedSubclassOf)(void* managedClass, void* baseClass);
    // A script component already inside its own destruction (OnDisable or OnDestroy running).
    bool (*isInsideDestruction)(Component& behaviour);
    // The execution order of a script component's script (0 for none); copies of script
    // components awake in this order.
    int (*getExecutionOrder)(Object& behaviour);
};

void SetComponentScriptingServices(const ComponentScriptingServices* services);
const ComponentScriptingServices* GetComponentScriptingServices();
