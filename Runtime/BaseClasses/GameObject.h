#pragma once

// GameObject: the node of the scene. It holds an ordered list of components, a layer, a tag, a
// name, its own active flag and a cached active-in-the-hierarchy state. The hierarchy itself
// lives in the Transform component: a game object's parent is the game object of its
// transform's parent.
//
// Activation walks the hierarchy children first; deactivation tells the deepest components
// first, activation queues every component and wakes them only after the whole walk. Active
// game objects are linked into one of two global lists, tagged and untagged, which the tag
// searches walk oldest first. Main thread only.

#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/ConstantString.h"

class GameObject;

// Link of a game object in one of the active lists (circular, with a sentinel head).
struct GameObjectListNode
{
    GameObjectListNode* next = nullptr;
    GameObjectListNode* prev = nullptr;
    GameObject* owner = nullptr;

    bool IsInList() const { return next != nullptr; }
    void Unlink();
    // Links this node right after head ("next" side); unlinks it first.
    void InsertAfter(GameObjectListNode& head);
};

// An empty list's head points at itself.
struct GameObjectList
{
    GameObjectListNode head;
    GameObjectList() { head.next = head.prev = &head; }
    bool empty() const { return head.next == &head; }
    GameObjectList(const GameObjectList&) = delete;
    GameObjectList& operator=(const GameObjectList&) = delete;
};

struct GameObjectLists
{
    GameObjectList tagged;      // active game objects whose tag is not 0
    GameObjectList untagged;    // active game objects with tag 0
};

// How game objects reach the hierarchy kept by their Transform component (class 4). The
// Transform class installs it; without it game objects have neither parent nor children.
struct TransformHierarchyAccess
{
    GameObject* (*getParentGameObject)(Component& transform);
    int (*getChildCount)(Component& transform);
    GameObject* (*getChildGameObject)(Component& transform, int index);
};
void SetTransformHierarchyAccess(const TransformHierarchyAccess* access);
const TransformHierarchyAccess* GetTransformHierarchyAccess();

class GameObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::pair<SInt32, LazyPPtr<Component> > ComponentPair;
    typedef std::vector<ComponentPair, stl_allocator<ComponentPair, kMemBaseObject> > Container;

    // Supported-messages mask bits reported by components.
    enum
    {
        kSupportsCollisionStay = 1 << 0,
        kSupportsCollisionEnterExit = 1 << 1,
        kHasOnTransformChangedListener = 1 << 3,
        kSupportsOnWillRenderObject = 1 << 4,
        kSupportsVelocityChanged = 1 << 5,
        kSupportsAnimatorMove = 1 << 6,
        kSupportsAnimatorIK = 1 << 7,
        kSupportsCollision2D = 1 << 8
    };

    enum { kActiveCacheDirty = 255, kLayerCount = 32 };

    explicit GameObject(MemLabelId label);
    ~GameObject() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    // An empty name is ignored.
    void SetName(const char* name) override;
    // Also applied to every component.
    void SetHideFlags(int flags) override;

    // --- Components ---
    int GetComponentCount() const { return (int)m_Component.size(); }
    // Resolves the entry; null when the component is gone.
    Component* GetComponentPtrAtIndex(int index) { return m_Component[index].second.Resolve(); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
    const Container& GetComponentContainer() const { return m_Component; }
    Container& GetComponentContainerInternal() { return m_Component; }

    Component* QueryComponentExactClassID(int classID);
    Component* QueryComponentDerivedFrom(int classID);
    int CountComponentsDerivedFrom(int classID);
    template<class T>
    T* QueryComponent() { return static_cast<T*>(QueryComponentDerivedFrom(T::GetClassIDStatic())); }
    int GetComponentIndex(const Component* component);

    // Appends the component, gives it this object's hide flags, wakes it (mode 8 when this
    // object is active, else 0), sends "OnDidAddComponent" and updates the messages mask.
    void AttachComponent(Component& component);
    // Appends (class ID, component) and sets the component's game object; nothing else.
    void AddComponentEntry(Component& component);
    // Erases the entry, clears the component's game object, updates the mask.
    void EraseComponentEntry(int index);

    // --- Activation ---
    // Active in the hierarchy: the own flag and every ancestor's.
    bool IsActive() const;
    bool IsSelfActive() const { return (m_IsActive & 1) != 0; }
    void Activate();
    void Deactivate(DeactivateOperation operation);
    void SetActiveRecursively(bool active);
    void RefreshActivationAfterReparent();
    bool IsActivating() const { return m_IsActivating != 0; }
    // Links or unlinks the object in the active lists after its state or tag changed.
    void UpdateActiveListMembership();
    bool IsInActiveList() const { return m_ActiveListNode.IsInList(); }

    // --- Layer, tag ---
    UInt32 GetLayer() const { return m_Layer; }
    UInt32 GetLayerMask() const { return 1u << m_Layer; }
    void SetLayer(UInt32 layer);
    UInt16 GetTag() const { return m_Tag; }
    void SetTag(UInt16 tag);

    // --- Messages ---
    void SendMessageAny(const MessageIdentifier& identifier, MessagePayload& data);
    bool HasReceiverForMessage(const MessageIdentifier& identifier);
    UInt32 GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();
    void SetSupportedMessagesDirty() { UpdateSupportedMessages(); }

    // --- Destruction ---
    void NotifyWillDestroy();
    bool IsDestroying() const { return m_IsDestroying != 0; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    friend struct GameObjectActivation;

    Component* GetTransformComponent();
    GameObject* GetParent();
    void ActivateAwakeRecursively(DeactivateOperation operation, struct ActivationAwakeQueue& queue);
    void RunActivationPass(DeactivateOperation operation);

    Container m_Component;
    UInt32 m_Layer;
    UInt16 m_Tag;
    UInt8 m_IsActive;
    mutable UInt8 m_IsActiveCached;
    UInt8 m_IsDestroying;
    UInt8 m_IsActivating;
    UInt32 m_SupportedMessages;
    ConstantString m_Name;
    GameObjectListNode m_ActiveListNode;
};

// The two active lists; created by the class's initialize callback (or on first use).
GameObjectLists& GetGameObjectLists();

// First active object with the tag, oldest link first; tag 0 finds nothing.
GameObject* FindGameObjectWithTag(UInt16 tag);
void FindGameObjectsWithTag(UInt16 tag, std::vector<GameObject*>& out);
// Sends the message to every live game object active in the hierarchy, in ascending instance ID.
void SendMessageToEveryActiveGameObject(const MessageIdentifier& identifier, MessagePayload& data);
// SendMessageAny for one object by its class (a game object, or a component's game object).
void SendMessageToObject(Object& object, const MessageIdentifier& identifier, MessagePayload& data);

void RegisterClass_GameObject();
