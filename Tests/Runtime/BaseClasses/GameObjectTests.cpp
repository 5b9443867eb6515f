/*
 * These tests drive game objects and their components through activation, tagging, layers,
 * messages, attachment, repair and serialization. Recording components write their wake-ups and
 * deactivations to a shared journal and keep received messages in their own lists, so most tests
 * clear the journal, do one action and compare the exact sequence. The fixture keeps the objects
 * made through its helpers and destroys them in reverse order. Write and Read push an object
 * through the binary transfer and back, which lets the storage tests check single bytes as well as
 * restored state.
 */
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"

using namespace ObjectModelTest;

namespace
{
    class GameObjectTest : public ObjectModelFixture
    {
    protected:
        // Going backwards destroys children before their parents, because a parent has to exist
        // before Node can be given it.
        void TearDown() override
        {
            for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
                DestroyGameObjectAndComponents(*it);
        }

        GameObject* Node(const char* name, GameObject* parent)
        {
            m_Made.push_back(MakeNode(name, parent));
            return m_Made.back();
        }
        // Unlike Node, this makes an object without a transform; the consistency test relies on
        // that when it expects one to be added.
        GameObject* Plain(const char* name)
        {
            m_Made.push_back(MakeGameObject(name));
            return m_Made.back();
        }
        // The entry is added directly, not through AttachComponent, so the set-up sends no
        // OnDidAddComponent that would upset later message checks. The class ID can be varied
        // because wake-up order and message handling depend on it.
        RecordingComponent* Add(GameObject* gameObject, const char* name, int classID = kRecordingComponentClassID)
        {
            RecordingComponent* component = MakeRecordingComponent(name, classID);
            gameObject->AddComponentEntry(*component);
            return component;
        }

        // Holds each object made by Node or Plain, in creation order. TearDown destroys them all,
        // so a test must not destroy one itself.
        std::vector<GameObject*> m_Made;
    };

    std::vector<UInt8> Write(Object& object, UInt32 flags)
    {
        dynamic_array<UInt8> buffer(kMemSerialization);
        MemoryCacheWriter writer(buffer);
        BinaryWriteTransfer transfer(flags);
        transfer.SetCachedWriter(writer);
        object.TransferWrite(transfer);
        // Writing has to be completed before the buffer is copied out, or bytes still held by the
        // cached writer could be missing.
        EXPECT_TRUE(transfer.CompleteWriting());
        return std::vector<UInt8>(buffer.begin(), buffer.end());
    }

    void Read(Object& object, const std::vector<UInt8>& bytes, UInt32 flags)
    {
        MemoryCacheReader reader(bytes.data(), bytes.size());
        BinaryReadTransfer transfer(flags);
        transfer.SetCachedReader(reader, 0, bytes.size());
        object.TransferRead(transfer);
        // EndReading reports how much was consumed. Requiring the full size catches a read that
        // stops early even when the fields it did read look right.
        EXPECT_EQ(bytes.size(), transfer.EndReading());
    }

    // Searches direct children only, so nested fields need nested calls. A missing name records a
    // failure and returns the node itself, since a reference has to refer to something; the checks
    // that follow then run against the parent.
    const TypeTree& Child(const TypeTree& node, const char* name)
    {
        for (const TypeTree& child : node.m_Children)
            if (std::string(child.m_Name.c_str()) == name)
                return child;
        ADD_FAILURE() << "no field " << name << " under " << node.m_Name.c_str();
        return node;
    }
}

TEST_F(GameObjectTest, DeactivationReachesTheDeepestComponentsFirst)
{
    GameObject* root = Node("Root", nullptr);
    GameObject* child = Node("Child", root);
    GameObject* grandchild = Node("Grandchild", child);
    Add(root, "r1");
    Add(root, "r2");
    Add(child, "c1");
    Add(grandchild, "g1");
    // Activating from the bottom up only sets the own flags of the lower two, as their parents are
    // still off. Activating the root then switches on the whole chain.
    grandchild->Activate();
    child->Activate();
    root->Activate();
    ASSERT_TRUE(grandchild->IsActive());

    Journal().clear();
    // The walk finishes the children before the object itself: g1, then c1, then the root's
    // components in the order they were added, r1 before r2.
    root->Deactivate(kNormalDeactivate);
    EXPECT_EQ((std::vector<std::string>{ "deactivate g1 0", "deactivate c1 0", "deactivate r1 0", "deactivate r2 0" }),
        Journal());
    EXPECT_FALSE(grandchild->IsActive());
    // Deactivating a parent leaves the child's own flag alone, so the child comes back when the
    // parent does.
    EXPECT_TRUE(grandchild->IsSelfActive());
    EXPECT_FALSE(root->IsInActiveList());
    EXPECT_FALSE(grandchild->IsInActiveList());
}

TEST_F(GameObjectTest, ActivationWakesOnlyAfterTheWalkInCategoryOrder)
{
    GameObject* root = Node("Root", nullptr);
    GameObject* child = Node("Child", root);
    // The order of adding is deliberately not the order of waking. Added as r1, script, body, they
    // wake as body, c1, r1, script: the Rigidbody first and the MonoBehaviour last, with the
    // child's c1 ahead of the root's r1 in between.
    Add(root, "r1");
    Add(root, "script", ClassID(MonoBehaviour));
    Add(root, "body", ClassID(Rigidbody));
    RecordingComponent* c1 = Add(child, "c1");

    // A child activated under an inactive parent only sets its own flag.
    child->Activate();
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_FALSE(child->IsInActiveList());
    EXPECT_TRUE(Journal().empty());

    bool walkFinishedBeforeWake = false;
    // c1 is the second of four to wake. If both objects are already in the active list by then,
    // waking cannot have been mixed into the walk.
    c1->onAwake = [&](RecordingComponent&) { walkFinishedBeforeWake = root->IsInActiveList() && child->IsInActiveList(); };
    root->Activate();
    EXPECT_EQ((std::vector<std::string>{ "awake body 8", "awake c1 8", "awake r1 8", "awake script 8" }), Journal());
    EXPECT_TRUE(walkFinishedBeforeWake);
    EXPECT_TRUE(child->IsActive());

    // Already active: nothing happens.
    Journal().clear();
    root->Activate();
    EXPECT_TRUE(Journal().empty());
}

TEST_F(GameObjectTest, ReentrantPassIsRefusedButAWakeUpMayStartANestedPass)
{
    GameObject* root = Node("Root", nullptr);
    GameObject* child = Node("Child", root);
    RecordingComponent* r1 = Add(root, "r1");
    RecordingComponent* c1 = Add(child, "c1");
    child->Activate();
    root->Activate();

    // From inside the walk, a pass on an object being walked is refused.
    LogRecorder log;
    // c1 sits below the root, so its callback runs while the root's own pass is still under way.
    c1->onDeactivate = [&](RecordingComponent&) { root->RefreshActivationAfterReparent(); };
    Journal().clear();
    root->Deactivate(kNormalDeactivate);
    EXPECT_EQ(1, log.CountContaining("GameObject is already being activated or deactivated."));
    // The refusal affects only the nested call; the outer pass goes on and still deactivates r1.
    EXPECT_EQ((std::vector<std::string>{ "deactivate c1 0", "deactivate r1 0" }), Journal());
    // Without this reset, the deactivation started by r1's wake-up below would run the callback
    // again and ask for another pass on the root.
    c1->onDeactivate = nullptr;

    // After the walk the flags are clear: a wake-up that deactivates its game object works.
    r1->onAwake = [&](RecordingComponent& self) { self.GetGameObject().Deactivate(kNormalDeactivate); };
    Journal().clear();
    root->Activate();
    // r1 wakes last, so c1 is already awake when the nested pass starts. That pass then
    // deactivates both, again child first.
    EXPECT_EQ((std::vector<std::string>{ "awake c1 8", "awake r1 8", "deactivate c1 0", "deactivate r1 0" }), Journal());
    EXPECT_FALSE(root->IsActive());
    EXPECT_FALSE(child->IsActive());
}

TEST_F(GameObjectTest, SetActiveRecursivelySetsEveryOwnFlag)
{
    GameObject* root = Node("Root", nullptr);
    GameObject* child = Node("Child", root);
    Add(child, "c1");
    // The child's own flag was never set, so a plain Activate on the root would leave it off.
    root->SetActiveRecursively(true);
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_TRUE(child->IsActive());
    EXPECT_EQ((std::vector<std::string>{ "awake c1 8" }), Journal());
    root->SetActiveRecursively(false);
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_FALSE(root->IsSelfActive());
}

TEST_F(GameObjectTest, TagSearchFindsTheEarliestLinkedActiveObject)
{
    const UInt16 tag = 20007;
    GameObject* first = Plain("First");
    GameObject* second = Plain("Second");
    GameObject* inactive = Plain("Inactive");
    // Tags are set before anything is active, which shows that the search goes by the active state
    // and not by the tag alone.
    first->SetTag(tag);
    second->SetTag(tag);
    inactive->SetTag(tag);
    EXPECT_EQ(tag, inactive->GetTag());
    EXPECT_EQ(nullptr, FindGameObjectWithTag(tag));     // none is active yet
    first->Activate();
    second->Activate();
    EXPECT_EQ(first, FindGameObjectWithTag(tag));
    EXPECT_FALSE(inactive->IsInActiveList());

    first->SetTag(tag);     // re-tagging moves it to the end of the order
    std::vector<GameObject*> found;
    FindGameObjectsWithTag(tag, found);
    EXPECT_EQ((std::vector<GameObject*>{ second, first }), found);
    EXPECT_EQ(second, FindGameObjectWithTag(tag));

    second->SetTag(0);
    // Tag 0 counts as untagged: the search gives null although second is active and carries it.
    EXPECT_EQ(nullptr, FindGameObjectWithTag(0));
    EXPECT_EQ(first, FindGameObjectWithTag(tag));
    EXPECT_TRUE(second->IsInActiveList());      // now in the untagged list
}

TEST_F(GameObjectTest, LayersAreRangeCheckedAndAnnounced)
{
    GameObject* gameObject = Plain("Layered");
    RecordingComponent* listener = Add(gameObject, "listener");
    RecordingComponent* other = Add(gameObject, "other", ClassID(Rigidbody));
    LogRecorder log;
    // 32 is the first value past the range. It is reported and ignored, so the layer stays 0 and
    // no component hears of a change.
    gameObject->SetLayer(32);
    EXPECT_EQ(1, log.CountContaining("A game object can only be in one layer. The layer needs to be in the range [0...31]"));
    EXPECT_EQ(0u, gameObject->GetLayer());
    EXPECT_TRUE(listener->messages.empty());

    gameObject->SetLayer(31);
    EXPECT_EQ(31u, gameObject->GetLayer());
    // The unsigned literal matters for layer 31, where the shift reaches the top bit of a 32-bit
    // int.
    EXPECT_EQ(1u << 31, gameObject->GetLayerMask());
    EXPECT_EQ((std::vector<std::string>{ "OnLayersChanged 0" }), listener->messages);
    EXPECT_TRUE(other->messages.empty());   // its class handles no message
    EXPECT_TRUE(gameObject->HasReceiverForMessage(kLayersChanged));
    EXPECT_FALSE(gameObject->HasReceiverForMessage(kTransformChanged));
}

TEST_F(GameObjectTest, AttachingWakesTheComponentAnnouncesItAndUpdatesTheMask)
{
    GameObject* gameObject = Plain("Host");
    RecordingComponent* existing = Add(gameObject, "existing");
    gameObject->Activate();
    Journal().clear();

    RecordingComponent* added = MakeRecordingComponent("added");
    // The supported messages must be set before attaching, because attaching is what recomputes
    // the game object's mask.
    added->supportedMessages = GameObject::kHasOnTransformChangedListener;
    // Set on the game object first, so that the check below shows the component taking them over
    // when attached.
    gameObject->SetHideFlags(3);
    gameObject->AttachComponent(*added);

    EXPECT_EQ(gameObject, added->GetGameObjectPtr());
    EXPECT_EQ(3, added->GetHideFlags());
    EXPECT_EQ(1, gameObject->GetComponentIndex(added));
    // The new component wakes first. Then both components, the old one included, are told about
    // the mask.
    EXPECT_EQ((std::vector<std::string>{ "awake added 8", "mask existing 8", "mask added 8" }), Journal());
    EXPECT_EQ((std::vector<std::string>{ "OnDidAddComponent 2" }), existing->messages);
    // Only the added component declares a message, so the 8 comes from it alone, and the mask
    // falls back to 0 once its entry is erased.
    EXPECT_EQ(8u, gameObject->GetSupportedMessages());
    // Both components have this class, and the query returns the one with the lower index.
    EXPECT_EQ(existing, gameObject->QueryComponentExactClassID(kRecordingComponentClassID));
    EXPECT_EQ(2, gameObject->CountComponentsDerivedFrom(kRecordingComponentClassID));
    EXPECT_EQ(existing, gameObject->QueryComponentDerivedFrom(ClassID(Component)));

    // Erasing an entry clears the component's link but does not destroy it, so the test has to do
    // that itself.
    gameObject->EraseComponentEntry(1);
    EXPECT_EQ(nullptr, added->GetGameObjectPtr());
    EXPECT_EQ(0u, gameObject->GetSupportedMessages());
    EXPECT_STREQ("RecordingComponent", added->GetName());   // no game object: the class name
    DestroySingleObject(added);

    gameObject->NotifyWillDestroy();
    // The call only marks the object; it still exists and is destroyed in TearDown.
    EXPECT_TRUE(gameObject->IsDestroying());
}

TEST_F(GameObjectTest, ComponentsShareTheGameObjectsName)
{
    GameObject* gameObject = Plain("Named");
    RecordingComponent* component = Add(gameObject, "c");
    EXPECT_STREQ("Named", component->GetName());
    component->SetName("Renamed");
    EXPECT_STREQ("Renamed", gameObject->GetName());
    gameObject->SetName("");
    EXPECT_STREQ("Renamed", gameObject->GetName());
}

TEST_F(GameObjectTest, StoredFormRoundTripsAndInMemoryCopiesLeaveOutTheComponents)
{
    GameObject* source = Plain("Cube");
    RecordingComponent* component = Add(source, "c");
    source->SetLayer(9);
    source->SetTag(5);
    source->Activate();

    const std::vector<UInt8> copy = Write(*source, kInMemoryObjectCopy);
    // layer, name ("Cube", padded), tag, active flag
    const std::vector<UInt8> expected = { 9, 0, 0, 0, 4, 0, 0, 0, 'C', 'u', 'b', 'e', 5, 0, 1 };
    EXPECT_EQ(expected, copy);

    const std::vector<UInt8> full = Write(*source, 0);
    // The full form adds 16 bytes to the 15 of the copy: 4 for the number of entries, then 4 for
    // the class ID and 8 for the reference of the single component. The reference therefore starts
    // at offset 8, where the instance ID is read.
    ASSERT_EQ(4u + 4u + 8u + expected.size(), full.size());
    SInt32 storedID;
    // memcpy avoids reading an integer through a pointer to bytes, which could break alignment and
    // aliasing rules.
    std::memcpy(&storedID, &full[8], 4);
    EXPECT_EQ(component->GetInstanceID(), storedID);

    GameObject* target = Plain("Target");
    Read(*target, full, 0);
    EXPECT_STREQ("Cube", target->GetName());
    EXPECT_EQ(9u, target->GetLayer());
    EXPECT_EQ(5, target->GetTag());
    EXPECT_TRUE(target->IsSelfActive());
    ASSERT_EQ(1, target->GetComponentCount());
    // Reading stores just the ID; the pointer is looked up from it when the component is asked for
    // on the next line.
    EXPECT_TRUE(target->GetComponentContainer()[0].second.HoldsInstanceID());
    EXPECT_EQ(component, target->GetComponentPtrAtIndex(0));
    // The component is now listed by source as well. Target is destroyed first, so without
    // clearing its list it would take the component with it and source would be left with a dead
    // entry.
    target->GetComponentContainerInternal().clear();

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, target, sizeof(GameObject));
    target->TransferTypeTree(typeTree);
    EXPECT_STREQ("GameObject", tree.m_Type.c_str());
    EXPECT_EQ(4, tree.m_Version);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ((std::vector<std::string>{ "m_Component:vector", "m_Layer:UInt32", "m_Name:string", "m_Tag:UInt16",
        "m_IsActive:bool" }), fields);
    const TypeTree& components = Child(tree, "m_Component");
    EXPECT_EQ(0x10041u, components.m_MetaFlag);
    // A vector is described in two levels: an Array node, and under it a data node that describes
    // one element.
    const TypeTree& pair = Child(Child(components, "Array"), "data");
    EXPECT_STREQ("pair", pair.m_Type.c_str());
    EXPECT_STREQ("SInt32", Child(pair, "first").m_Type.c_str());
    const TypeTree& reference = Child(pair, "second");
    EXPECT_STREQ("PPtr<Component>", reference.m_Type.c_str());
    EXPECT_EQ(0x1u, Child(reference, "m_PathID").m_MetaFlag & 0x1u);
    EXPECT_EQ(4, Child(tree, "m_Layer").m_ByteSize);
}

TEST_F(GameObjectTest, ConsistencyRepairRemovesForeignAndMissingComponents)
{
    GameObject* owner = Plain("Owner");
    GameObject* other = Plain("Other");
    RecordingComponent* foreign = Add(other, "foreign");
    RecordingComponent* orphan = MakeRecordingComponent("orphan");
    RecordingComponent* mine = Add(owner, "mine");

    // Entries pushed straight into the container skip the link from component to game object,
    // which is how the broken states are made. The foreign one points to another owner, the orphan
    // to none, and the third names an ID with no object behind it.
    GameObject::Container& entries = owner->GetComponentContainerInternal();
    GameObject::ComponentPair foreignEntry;
    foreignEntry.first = foreign->GetCachedClassID();
    foreignEntry.second.SetInstanceID(foreign->GetInstanceID());
    entries.push_back(foreignEntry);
    GameObject::ComponentPair orphanEntry;
    orphanEntry.first = orphan->GetCachedClassID();
    orphanEntry.second.SetInstanceID(orphan->GetInstanceID());
    entries.push_back(orphanEntry);
    GameObject::ComponentPair missingEntry;
    missingEntry.first = kRecordingComponentClassID;
    missingEntry.second.SetInstanceID(-999998);
    entries.push_back(missingEntry);

    LogRecorder log;
    owner->CheckConsistency();
    EXPECT_EQ(1, log.CountContaining("Component RecordingComponent could not be loaded when loading game object. Cleaning up!"));
    EXPECT_EQ(1, log.CountContaining("Failed to load component (RecordingComponent)! Removing it!"));
    EXPECT_EQ(1, log.CountContaining("Component (RecordingComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_EQ(1, log.CountContaining("Transform component could not be found on game object. Adding one!"));
    // Four entries go in: mine and the orphan stay, the foreign and the missing one are dropped,
    // and an added transform makes three.
    ASSERT_EQ(3, owner->GetComponentCount());
    EXPECT_EQ(mine, owner->GetComponentPtrAtIndex(0));
    EXPECT_EQ(orphan, owner->GetComponentPtrAtIndex(1));
    EXPECT_EQ(ClassID(Transform), owner->GetComponentClassIDAtIndex(2));
    // The orphan was not tracked by the fixture; now that owner lists it, it is destroyed along
    // with owner.
    EXPECT_EQ(owner, orphan->GetGameObjectPtr());
    EXPECT_EQ(13, foreign->GetHideFlags());
    // The foreign component loses only its entry here. It still belongs to other, which destroys
    // it later.
    EXPECT_EQ(other, foreign->GetGameObjectPtr());
}

TEST_F(GameObjectTest, ComponentConsistencyReattachesAComponentItsGameObjectForgot)
{
    GameObject* gameObject = Plain("Forgetful");
    gameObject->Activate();
    RecordingComponent* component = MakeRecordingComponent("forgotten");
    // Sets the component's side of the link alone, so the game object has no entry for it.
    component->SetGameObjectInternal(gameObject);
    LogRecorder log;
    Journal().clear();
    component->CheckConsistency();
    EXPECT_EQ(1, log.CountContaining("CheckConsistency: GameObject does not reference component RecordingComponent. Fixing."));
    EXPECT_EQ(0, gameObject->GetComponentIndex(component));
    // The game object is active, so the repaired component also gets the wake-up it had missed.
    EXPECT_EQ((std::vector<std::string>{ "awake forgotten 8" }), Journal());
}

TEST_F(GameObjectTest, BroadcastReachesActiveGameObjectsOnly)
{
    GameObject* active = Plain("Active");
    GameObject* inactive = Plain("Inactive");
    RecordingComponent* a = Add(active, "a");
    RecordingComponent* b = Add(inactive, "b");
    active->Activate();
    MessagePayload data;
    SendMessageToEveryActiveGameObject(kLayersChanged, data);
    EXPECT_EQ((std::vector<std::string>{ "OnLayersChanged 0" }), a->messages);
    EXPECT_TRUE(b->messages.empty());
    // Sending to one object skips the active check that the broadcast makes, so b receives this
    // message although its game object is off.
    SendMessageToObject(*b, kLayersChanged, data);
    EXPECT_EQ((std::vector<std::string>{ "OnLayersChanged 0" }), b->messages);
}

namespace
{
    // The one NamedObject-derived class this test needs: produced through no factory.
    class TestAsset : public NamedObject
    {
    public:
        // No factory is involved, so the test creates these objects with NewObjectWithLabel and
        // has to release them with DeleteObjectMemory.
        explicit TestAsset(MemLabelId label) : NamedObject(label) {}
    };
}

TEST_F(GameObjectTest, NamedObjectsKeepTheirNameAndStoreIt)
{
    TestAsset* asset = NewObjectWithLabel<TestAsset>(kMemBaseObject);
    asset->SetName("Brick");
    // Comparing the raw word shows that setting an equal name leaves the stored string as it was;
    // comparing the text could not show that.
    const std::uintptr_t word = asset->GetNameString().GetRawWord();
    asset->SetName("Brick");
    EXPECT_EQ(word, asset->GetNameString().GetRawWord());

    const std::vector<UInt8> bytes = Write(*asset, 0);
    // Four bytes of length and five characters make 9, padded with three zeros to 12. "Cube" in
    // the earlier test already ends on a multiple of four and gets no padding.
    EXPECT_EQ((std::vector<UInt8>{ 5, 0, 0, 0, 'B', 'r', 'i', 'c', 'k', 0, 0, 0 }), bytes);
    TestAsset* copy = NewObjectWithLabel<TestAsset>(kMemBaseObject);
    Read(*copy, bytes, 0);
    EXPECT_STREQ("Brick", copy->GetName());
    EXPECT_EQ(nullptr, Object::Produce(ClassID(NamedObject), 0, kMemBaseObject, kCreateObjectDefault));
    DeleteObjectMemory(asset);
    DeleteObjectMemory(copy);
}

TEST_F(GameObjectTest, ComponentStoresItsGameObjectLinkUnlessCopiedInMemory)
{
    GameObject* gameObject = Plain("Linked");
    RecordingComponent* component = Add(gameObject, "c");
    // The link is the only thing this component stores, so an in-memory copy without it is empty.
    EXPECT_TRUE(Write(*component, kInMemoryObjectCopy).empty());
    const std::vector<UInt8> bytes = Write(*component, 0);
    ASSERT_EQ(8u, bytes.size());
    SInt32 id;
    std::memcpy(&id, bytes.data(), 4);
    EXPECT_EQ(gameObject->GetInstanceID(), id);

    RecordingComponent* reader = MakeRecordingComponent("reader");
    Read(*reader, bytes, 0);
    EXPECT_EQ(gameObject, reader->GetGameObjectPtr());
    // Reading set only the component's side of the link. No call here adds an entry for reader to
    // the game object, so it is destroyed by hand.
    DestroySingleObject(reader);
}
