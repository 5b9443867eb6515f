/*
 * Manages a game object's components, its activation and the messages sent to its components.
 * Component entries pair a class ID with a reference, so class lookups and message dispatch can
 * filter before resolving. An object's activity depends on its own flag and its ancestors and is
 * cached; an activation pass recomputes it down the hierarchy, deactivates components at once and
 * queues the others to wake after the walk. Active objects sit in a tagged or an untagged list,
 * and tag searches walk the tagged one. Parents and children are reached through the table given
 * to SetTransformHierarchyAccess.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <set>
#include <string>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------------------------
// Active lists

void GameObjectListNode::Unlink()
{
    // A null next means the node is in no list, so unlinking twice does nothing. Both links are
    // cleared at the end to keep that meaning.
    if (next == nullptr)
        return;
    next->prev = prev;
    prev->next = next;
    next = prev = nullptr;
}

// Leaves the current list first, so a node sits in one list at a time. The head's own links must
// not be null. Inserting A and then B gives head, B, A, with head.prev at A, the oldest node.
void GameObjectListNode::InsertAfter(GameObjectListNode& head)
{
    Unlink();
    next = head.next;
    prev = &head;
    head.next->prev = this;
    head.next = this;
}

namespace
{
    GameObjectLists* gGameObjectLists = nullptr;
    const TransformHierarchyAccess* gHierarchyAccess = nullptr;

    void UnlinkAll(GameObjectList& list)
    {
        while (!list.empty())
            list.head.next->Unlink();
    }
}

GameObjectLists& GetGameObjectLists()
{
    if (gGameObjectLists == nullptr)
        gGameObjectLists = ORVEL_NEW(GameObjectLists, kMemBaseObject)();
    return *gGameObjectLists;
}

void SetTransformHierarchyAccess(const TransformHierarchyAccess* access)
{
    // Only the pointer is kept, so the table has to outlive its use. With null, GetParent finds no
    // parent and the activation walk visits no children.
    gHierarchyAccess = access;
}

const TransformHierarchyAccess* GetTransformHierarchyAccess()
{
    return gHierarchyAccess;
}

// ---------------------------------------------------------------------------------------------
// The wake-up queue of one activation pass: components are filed by class and woken category by
// category once the walk is over (rigid bodies, then the other components, then script
// behaviours by instance ID).

struct ActivationAwakeQueue
{
    enum { kCategoryCount = 3 };
    // Instance IDs are stored instead of pointers: the ID of a destroyed component can be looked
    // up and found missing, while a pointer to it would dangle.
    std::vector<SInt32> categories[kCategoryCount];

    void Add(Component& component)
    {
        const int classID = component.GetCachedClassID();
        int category = 1;
        if (IsDerivedFrom(classID, ClassID(Rigidbody)))
            category = 0;
        else if (IsDerivedFrom(classID, ClassID(MonoBehaviour)))
            category = 2;
        categories[category].push_back(component.GetInstanceID());
    }

    void AwakeAll(AwakeFromLoadMode mode)
    {
        // Script behaviours with IDs 40, 12 and 31 wake as 12, 31, 40, whatever order the walk met
        // them in. The other two categories keep the order of the walk, descendants before
        // ancestors.
        std::sort(categories[2].begin(), categories[2].end());
        for (int c = 0; c < kCategoryCount; ++c)
        {
            for (size_t i = 0; i < categories[c].size(); ++i)
            {
                // A component woken earlier may have destroyed this one.
                Object* object = Object::IDToPointerNoLock(categories[c][i]);
                if (object != nullptr)
                    object->AwakeAfterLoad(mode);
            }
        }
    }
};

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(MemLabelId label)
    : EditorExtension(label)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(0)
    , m_IsActiveCached(kActiveCacheDirty)
    , m_IsDestroying(0)
    , m_IsActivating(0)
    , m_SupportedMessages(0)
{
    // The lists link nodes, not game objects; owner is how a tag search gets from a node back to
    // its object.
    m_ActiveListNode.owner = this;
}

GameObject::~GameObject()
{
    // The node is a part of this object, so its neighbours must be joined to each other before the
    // memory goes away.
    m_ActiveListNode.Unlink();
    m_Name.Release();
    Container().swap(m_Component);
}

void GameObject::Reset()
{
    Super::Reset();
    // Layer and tag are written directly, without the list update and the kLayersChanged message
    // that SetLayer and SetTag bring.
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    // A null or empty name is ignored and the present name stays.
    if (name == nullptr || name[0] == '\0')
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    // The components take the same flags as their game object; AttachComponent does this for a
    // component that is added later.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = m_Component[i].second.Resolve();
        if (component != nullptr)
            component->SetHideFlags(flags);
    }
}

// Compares stored class IDs, so entries of other classes are not resolved. The first match
// decides: if its reference resolves to null, the result is null and the search does not go on.
Component* GameObject::QueryComponentExactClassID(int classID)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].first == classID)
            return m_Component[i].second.Resolve();
    return nullptr;
}

// When several components match, the one that comes first in the component list is taken.
Component* GameObject::QueryComponentDerivedFrom(int classID)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (::IsDerivedFrom(m_Component[i].first, classID))
            return m_Component[i].second.Resolve();
    return nullptr;
}

// Counts by stored class ID without resolving, so an entry whose component is gone is counted too.
int GameObject::CountComponentsDerivedFrom(int classID)
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (::IsDerivedFrom(m_Component[i].first, classID))
            ++count;
    return count;
}

int GameObject::GetComponentIndex(const Component* component)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].second.Resolve() == component)
            return (int)i;
    return -1;
}

// Links the component and the game object in both directions and does no more: hide flags,
// wake-up, kDidAddComponent and the messages mask are left to the caller. AttachComponent is the
// full form.
void GameObject::AddComponentEntry(Component& component)
{
    ComponentPair entry;
    entry.first = component.GetCachedClassID();
    entry.second.SetObject(&component);
    m_Component.push_back(entry);
    component.SetGameObjectInternal(this);
}

void GameObject::AttachComponent(Component& component)
{
    ComponentPair entry;
    entry.first = component.GetCachedClassID();
    entry.second.SetObject(&component);
    m_Component.push_back(entry);
    component.SetHideFlags(GetHideFlags());
    component.SetGameObjectInternal(this);
    // The component is linked both ways before it wakes, so it can reach its game object and be
    // found there. The message follows the wake-up and goes to the new component as well, if its
    // class has a callback for it.
    component.AwakeAfterLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);

    MessagePayload data = MessagePayload::FromObject(ClassID(Component), &component);
    SendMessageAny(kDidAddComponent, data);
    UpdateSupportedMessages();
}

void GameObject::EraseComponentEntry(int index)
{
    if (index < 0 || index >= (int)m_Component.size())
        return;
    // The component must be resolved before its entry is erased, as the entry holds the reference.
    // The component is detached, not destroyed.
    Component* component = m_Component[index].second.Resolve();
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    UpdateSupportedMessages();
}

// --- Hierarchy ---

Component* GameObject::GetTransformComponent()
{
    return QueryComponentExactClassID(ClassID(Transform));
}

// Null stands for a missing access table, a missing Transform or a Transform without a parent.
// IsActive then goes by the object's own state alone.
GameObject* GameObject::GetParent()
{
    if (gHierarchyAccess == nullptr)
        return nullptr;
    Component* transform = GetTransformComponent();
    return transform ? gHierarchyAccess->getParentGameObject(*transform) : nullptr;
}

// Answers from the cache unless it is dirty. Otherwise the object's own state is worked out first
// and, if that is active, the parent's answer replaces it, which fills dirty caches up the
// hierarchy too. An object with flag 1 under an inactive parent caches 0.
bool GameObject::IsActive() const
{
    if (m_IsActiveCached != kActiveCacheDirty)
        return m_IsActiveCached != 0;

    bool active = (m_IsActive & 1) != 0 && !IsPersistent() && !ResidesInPrefab();
    m_IsActiveCached = active ? 1 : 0;
    if (active)
    {
        GameObject* parent = const_cast<GameObject*>(this)->GetParent();
        if (parent != nullptr)
        {
            active = parent->IsActive();
            m_IsActiveCached = active ? 1 : 0;
        }
    }
    return active;
}

// --- Activation ---

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation, ActivationAwakeQueue& queue)
{
    // The flag stays set while children and components are handled, so a nested call that comes
    // back to this object reports an error and returns instead of walking it again.
    if (m_IsActivating)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", this);
        return;
    }
    m_IsActivating = 1;

    bool state;
    bool changed;
    // A dirty cache holds no earlier state to compare with, so it counts as a change and the
    // components are handled whichever way the new state falls.
    if (m_IsActiveCached == kActiveCacheDirty)
    {
        state = IsActive();
        changed = true;
    }
    else
    {
        // The old state is saved before the cache is made dirty and computed again. A parent
        // visited in this pass has refreshed its own cache by now. If it went from 1 to 0, a child
        // that cached 1 gets 0 and has changed; a child whose own flag is 0 stays at 0 and its
        // components are left alone.
        const bool oldState = m_IsActiveCached != 0;
        m_IsActiveCached = kActiveCacheDirty;
        state = IsActive();
        changed = oldState != state;
    }

    // Children first, so descendants are visited before their ancestors.
    Component* transform = GetTransformComponent();
    if (transform != nullptr && gHierarchyAccess != nullptr)
    {
        // The children are visited even when this object's state did not change, since each
        // compares its own cache. The count is read again at every step.
        for (int i = 0; i < gHierarchyAccess->getChildCount(*transform); ++i)
        {
            GameObject* child = gHierarchyAccess->getChildGameObject(*transform, i);
            if (child != nullptr)
                child->ActivateAwakeRecursively(operation, queue);
        }
    }

    if (changed)
    {
        // By index, re-reading the list each time: components may change it.
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].second.Resolve();
            if (component == nullptr)
                continue;
            if (state)
            {
                // The back pointer is set before the component is queued, so it is in place when
                // AwakeAll wakes the component.
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
            {
                component->Deactivate(operation);
            }
        }
        // The list is updated before the queue runs, so a component woken afterwards can already
        // find this object by its tag. On deactivation the object leaves the list after its
        // components were told.
        if (state)
            UpdateActiveListMembership();
        else
            m_ActiveListNode.Unlink();
    }

    m_IsActivating = 0;
}

void GameObject::RunActivationPass(DeactivateOperation operation)
{
    ActivationAwakeQueue queue;
    // The whole subtree is walked before the first component wakes, so the components wake with
    // the caches and active lists of the subtree already updated.
    ActivateAwakeRecursively(operation, queue);
    queue.AwakeAll(kActivateAwakeFromLoad);
}

void GameObject::Activate()
{
    // Under an inactive parent the flag is set, but the pass finds 0 before and after and wakes
    // nothing in this object. Its components wake when the parent is activated.
    if (IsActive())
        return;
    m_IsActive = 1;
    RunActivationPass(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    // The call also fills a dirty cache, which gives the pass an old state of 1 to compare with
    // the new 0. An object that is already inactive needs no pass; clearing its flag keeps it
    // inactive when its parent is activated.
    if (IsActive())
    {
        m_IsActive = 0;
        RunActivationPass(operation);
    }
    else
    {
        m_IsActive = 0;
    }
}

// Writes the own flags of a subtree and leaves the caches as they are. The pass that follows needs
// the old cached values to tell which objects changed.
struct GameObjectActivation
{
    static void SetSelfActiveRecursive(GameObject& gameObject, bool active)
    {
        const TransformHierarchyAccess* access = GetTransformHierarchyAccess();
        Component* transform = gameObject.GetTransformComponent();
        if (transform != nullptr && access != nullptr)
        {
            for (int i = 0; i < access->getChildCount(*transform); ++i)
            {
                GameObject* child = access->getChildGameObject(*transform, i);
                if (child != nullptr)
                    SetSelfActiveRecursive(*child, active);
            }
        }
        gameObject.m_IsActive = active ? 1 : 0;
    }
};

void GameObject::SetActiveRecursively(bool active)
{
    if (ResidesInPrefab())
    {
        std::string message = std::string("Prefab GameObject's can not be made active! (") + GetName() + ")";
        ErrorStringObject(message, this);
        return;
    }
    GameObjectActivation::SetSelfActiveRecursive(*this, active);
    RunActivationPass(kNormalDeactivate);
}

void GameObject::RefreshActivationAfterReparent()
{
    // With a dirty cache there is no state from the old parent to correct, and the next IsActive
    // asks the new one. Otherwise the pass compares the state under the old parent with that under
    // the new.
    if (m_IsActiveCached == kActiveCacheDirty)
        return;
    RunActivationPass(kNormalDeactivate);
}

void GameObject::UpdateActiveListMembership()
{
    // An inactive object ends up in no list. An active one is inserted afresh, which makes it the
    // newest in its list even if it was there before.
    m_ActiveListNode.Unlink();
    if (!IsActive())
        return;
    GameObjectLists& lists = GetGameObjectLists();
    m_ActiveListNode.InsertAfter(m_Tag != 0 ? lists.tagged.head : lists.untagged.head);
}

// --- Layer, tag ---

void GameObject::SetLayer(UInt32 layer)
{
    // The layer is unsigned, so this one test also refuses negative values: -1 arrives as
    // 4294967295. A refused layer leaves the old one in place and sends no message.
    if (layer >= kLayerCount)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]", this);
        return;
    }
    m_Layer = layer;
    MessagePayload data;
    SendMessageAny(kLayersChanged, data);
}

void GameObject::SetTag(UInt16 tag)
{
    m_Tag = tag;
    // Changing the tag from 0 to another value, or back, moves an active object between the lists.
    // This happens before the message, so a handler that searches by tag finds the object under
    // its new one.
    UpdateActiveListMembership();
    MessagePayload data;
    SendMessageAny(kLayersChanged, data);
}

// --- Messages ---

void GameObject::SendMessageAny(const MessageIdentifier& identifier, MessagePayload& data)
{
    // Nothing is sent without a message handler or with a negative message ID. In the loop the
    // callback test comes before Resolve, so components whose class does not take the message are
    // not resolved.
    const MessageHandler* handler = GetMessageHandlerPtr();
    if (handler == nullptr || identifier.messageID < 0)
        return;
    // By index, re-reading the list each time: handlers may add or remove components.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler->HasMessageCallback(classID, identifier.messageID))
            continue;
        Component* component = m_Component[i].second.Resolve();
        if (component != nullptr)
            handler->HandleMessage(component, classID, identifier.messageID, data);
    }
}

bool GameObject::HasReceiverForMessage(const MessageIdentifier& identifier)
{
    const MessageHandler* handler = GetMessageHandlerPtr();
    if (handler == nullptr || identifier.messageID < 0)
        return false;
    // Having a callback is not enough here: the component must also say through WillReact that it
    // would act on the message. The first one that does ends the search.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler->HasMessageCallback(classID, identifier.messageID))
            continue;
        Component* component = m_Component[i].second.Resolve();
        if (component != nullptr && handler->WillReact(component, classID, identifier.messageID))
            return true;
    }
    return false;
}

void GameObject::UpdateSupportedMessages()
{
    // The mask joins the bits of all components: 1 and 4 give 5. If the component with 4 leaves,
    // the mask becomes 1 and the remaining components are told; if the bits come out the same,
    // nobody is. During destruction the mask stays 0 and no component is notified.
    const UInt32 oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    UInt32 mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = m_Component[i].second.Resolve();
        if (component != nullptr)
            mask |= component->GetSupportedMessages();
    }
    m_SupportedMessages = mask;
    if (mask == oldMask)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = m_Component[i].second.Resolve();
        if (component != nullptr)
            component->SupportedMessagesDidChange((int)mask);
    }
}

void GameObject::NotifyWillDestroy()
{
    // Set before the components are told, so if one of them causes UpdateSupportedMessages to run,
    // the mask goes to 0 without further notifications.
    m_IsDestroying = 1;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        Component* component = m_Component[i].second.Resolve();
        if (component != nullptr)
            component->WillDestroyComponent();
    }
}

// --- Loading ---

void GameObject::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Reading leaves the activity cache dirty. UpdateActiveListMembership asks IsActive, which
    // fills it, and then lists the object if it is active.
    UpdateSupportedMessages();
    UpdateActiveListMembership();
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();

    // 1. Entries whose component can be neither found nor loaded.
    for (size_t i = 0; i < m_Component.size();)
    {
        const SInt32 componentID = m_Component[i].second.GetInstanceID();
        if (!IsObjectLoadedOrLoadable(componentID))
        {
            std::string message = std::string("Component ") + ClassIDToString(m_Component[i].first) +
                " could not be loaded when loading game object. Cleaning up!";
            ErrorStringObject(message, this);
            // The next entry moves into index i, so i advances only past entries that stay. The
            // third step works the same way.
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    // 2. Resolve every entry.
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].second.Resolve();

    // 3. Every component points back to this object.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].second.Resolve();
        if (component != nullptr)
        {
            // A back pointer to this object keeps the entry, and a null one is repaired. If it
            // names another game object, the component belongs there, and only the entry in this
            // list is removed.
            GameObject* owner = component->GetGameObjectPtr();
            if (owner == this)
            {
                ++i;
                continue;
            }
            if (owner == nullptr)
            {
                std::string message = std::string("Component (") + ClassIDToString(component->GetClassID()) +
                    ") has a broken GameObject reference. Fixing!";
                ErrorStringObject(message, this);
                component->SetGameObjectInternal(this);
                ++i;
                continue;
            }
            std::string message = std::string("Failed to load component (") + ClassIDToString(component->GetClassID()) +
                ")! Removing it!";
            ErrorStringObject(message, this);
            component->SetHideFlags(13);
        }
        else
        {
            std::string message = std::string("Failed to load component (") + ClassIDToString(m_Component[i].first) +
                ")! Removing it!";
            ErrorStringObject(message, this);
        }
        m_Component.erase(m_Component.begin() + i);
    }

    // 4. Every game object has a Transform.
    bool hasTransform = false;
    for (size_t i = 0; i < m_Component.size(); ++i)
        hasTransform = hasTransform || m_Component[i].first == ClassID(Transform);
    if (!hasTransform)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", this);
        // Adding a component is the component functions' work; with the Transform class
        // registered without a factory nothing is produced here.
        Object* transform = Object::Produce(ClassID(Transform), 0, GetMemoryLabel(), kCreateObjectDefault);
        if (Component* component = DynamicCastByClassID<Component>(transform))
        {
            // The component is reset before AttachComponent, which links and wakes it.
            component->Reset();
            AttachComponent(*component);
        }
    }

    // 5. The messages mask.
    UpdateSupportedMessages();
}

// --- Serialization ---

namespace
{
    // Names longer than this are not kept in the buffer after their read.
    const std::size_t kKeptNameCapacity = 1024;

    std::string& NameReadBuffer()
    {
        static thread_local std::string buffer;
        return buffer;
    }

    void ReleaseNameReadBuffer(std::string& buffer)
    {
        // Capacity decides, not length: after a name of 3000 characters the buffer is given up,
        // while one that has only held short names stays. Swapping with an empty string releases
        // the memory, which clearing would not do.
        if (buffer.capacity() > kKeptNameCapacity)
            std::string().swap(buffer);
    }
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // An in-memory copy passes over the component list, so reading one leaves the target's own
    // components in place.
    if (!transfer.IsInMemoryCopy())
        transfer.Transfer(m_Component, "m_Component", kHiddenField | kStrongReference | kGameObjectLink);
    // Layer, name, tag and active flag refer to no other object, so a transfer that only remaps
    // references has nothing to do in them.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Layer, "m_Layer");
        if constexpr (TransferFunction::IsReading())
        {
            // A level reads thousands of names: they pass through one buffer per thread that
            // keeps its capacity, instead of a string made and freed for each game object.
            // It starts as the current name, which a read that finds no stored name keeps.
            std::string& name = NameReadBuffer();
            name.assign(m_Name.c_str());
            transfer.Transfer(name, "m_Name");
            // The name ends at its first zero character: five stored characters "ab", zero, "cd"
            // give "ab". The text is assigned before the buffer may be released.
            m_Name.Assign(std::string_view(name.data(), std::strlen(name.c_str())), GetMemoryLabel());
            ReleaseNameReadBuffer(name);
        }
        else
        {
            std::string name(m_Name.c_str());
            transfer.Transfer(name, "m_Name");
        }
        transfer.Transfer(m_Tag, "m_Tag");
        bool isActive = (m_IsActive & 1) != 0;
        transfer.Transfer(isActive, "m_IsActive");
        if constexpr (TransferFunction::IsReading())
        {
            // The cached state was worked out from the old flag, so it is made dirty and the next
            // IsActive computes it again.
            m_IsActive = isActive ? 1 : 0;
            m_IsActiveCached = kActiveCacheDirty;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)

// ---------------------------------------------------------------------------------------------
// Searches and broadcast

GameObject* FindGameObjectWithTag(UInt16 tag)
{
    // Tag 0 means untagged, and such objects are in the other list, so they cannot be searched
    // for.
    if (tag == 0)
        return nullptr;
    GameObjectList& list = GetGameObjectLists().tagged;
    // Insertion is at the front, so walking backwards from the head starts with the object listed
    // longest. Inactive objects are in no list and are not found.
    for (GameObjectListNode* node = list.head.prev; node != &list.head; node = node->prev)
        if (node->owner->GetTag() == tag)
            return node->owner;
    return nullptr;
}

void FindGameObjectsWithTag(UInt16 tag, std::vector<GameObject*>& out)
{
    if (tag == 0)
        return;
    GameObjectList& list = GetGameObjectLists().tagged;
    for (GameObjectListNode* node = list.head.prev; node != &list.head; node = node->prev)
        if (node->owner->GetTag() == tag)
            out.push_back(node->owner);
}

void SendMessageToEveryActiveGameObject(const MessageIdentifier& identifier, MessagePayload& data)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(ClassID(GameObject), &gameObjects, false);
    // Handlers may destroy or deactivate game objects, so the IDs are collected first, and each
    // object is looked up and its activity checked again just before its turn. The set also fixes
    // the order: IDs 30, -4 and 12 are served as -4, 12, 30.
    std::set<SInt32> active;
    for (size_t i = 0; i < gameObjects.size(); ++i)
        if (static_cast<GameObject*>(gameObjects[i])->IsActive())
            active.insert(gameObjects[i]->GetInstanceID());
    for (std::set<SInt32>::const_iterator it = active.begin(); it != active.end(); ++it)
    {
        GameObject* gameObject = DynamicCastByClassID<GameObject>(Object::IDToPointerNoLock(*it));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(identifier, data);
    }
}

void SendMessageToObject(Object& object, const MessageIdentifier& identifier, MessagePayload& data)
{
    const MessageHandler* handler = GetMessageHandlerPtr();
    if (handler == nullptr || identifier.messageID < 0)
        return;
    // The message goes to this one object by its cached class ID; for a game object it is not
    // passed on to the components.
    const int classID = object.GetCachedClassID();
    if (handler->HasMessageCallback(classID, identifier.messageID))
        handler->HandleMessage(&object, classID, identifier.messageID, data);
}

// ---------------------------------------------------------------------------------------------
// Registration

Object* GameObject::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<GameObject>(label);
}

void GameObject::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(GameObject), sizeof(GameObject), &GameObject::CreateInstance);
}

void GameObject::InitializeClass()
{
    // Called for its side effect: the lists exist from class initialisation on.
    GetGameObjectLists();
}

void GameObject::CleanupClass()
{
    if (gGameObjectLists != nullptr)
    {
        // Game objects that still exist would keep links into the deleted list heads, and their
        // destructors would write through them. Unlinking first leaves their nodes in no list.
        UnlinkAll(gGameObjectLists->tagged);
        UnlinkAll(gGameObjectLists->untagged);
        ORVEL_DELETE(gGameObjectLists, kMemBaseObject);
        gGameObjectLists = nullptr;
    }
    CleanupMessageHandler();
}

void RegisterClass_GameObject()
{
    RegisterClassCallbacks(ClassID(GameObject), &GameObject::RegisterClassRecord, &GameObject::InitializeClass,
        nullptr, &GameObject::CleanupClass);
}
