// The awake queue's categories and its orders of waking.

#include "Runtime/Serialize/AwakeQueue.h"
#include "Tests/Runtime/Serialize/PersistentTestFixtures.h"

using namespace PersistentTest;

namespace
{
    // The cast is unchecked, so while this function is installed the behaviours in the queue must
    // be TestBehaviour objects, as those from Make are.
    int OrderOf(Object& behaviour) { return static_cast<TestBehaviour&>(behaviour).executionOrder; }

    class AwakeQueueTest : public PersistentTestBase
    {
    protected:
        // One C++ type stands for any category, because the class ID is whatever the caller
        // passes. The object is registered under a new instance ID and remembered in made, which
        // TearDown empties by destroying each entry.
        TestBehaviour* Make(int classID, const std::string& name, int order = 0)
        {
            TestBehaviour* object = NewObjectWithLabel<TestBehaviour>(kMemBaseObject, classID, name);
            AllocateAndRegisterInstanceID(object);
            object->executionOrder = order;
            made.push_back(object);
            return object;
        }
        void TearDown() override
        {
            // The order function belongs to the class and not to one queue, so it would stay
            // installed for later tests without this reset.
            AwakeQueue::SetExecutionOrderFunction(nullptr);
            for (Object* object : made)
                DestroySingleObject(object);
            PersistentTestBase::TearDown();
        }
        // Holds the objects that TearDown destroys. A test that destroys one itself must also take
        // it out of here.
        std::vector<Object*> made;
    };
}

TEST_F(AwakeQueueTest, CategoriesWakeInOrderAndBehavioursByExecutionOrder)
{
    AwakeQueue::SetExecutionOrderFunction(&OrderOf);
    // Made in this order, so each later object has the lower (more negative) instance ID.
    TestBehaviour* late = Make(ClassID(MonoBehaviour), "script-late", 0);
    TestBehaviour* early = Make(ClassID(MonoBehaviour), "script-early", -100);
    TestBehaviour* sameOrder = Make(ClassID(MonoBehaviour), "script-same", 0);
    TestBehaviour* transform = Make(ClassID(Transform), "transform");
    TestBehaviour* gameObject = Make(ClassID(GameObject), "gameobject");
    TestBehaviour* body = Make(ClassID(Rigidbody), "rigidbody");
    TestBehaviour* asset = Make(ClassID(Material), "material");
    TestBehaviour* managerObject = Make(ClassID(TimeManager), "timemanager");

    EXPECT_EQ(AwakeQueue::CategoryForClassID(ClassID(TimeManager)), AwakeQueue::kManagersQueue);
    EXPECT_EQ(AwakeQueue::CategoryForClassID(ClassID(Material)), AwakeQueue::kAssetQueue);
    EXPECT_EQ(AwakeQueue::CategoryForClassID(ClassID(GameObject)), AwakeQueue::kGameObjectAndComponentQueue);
    EXPECT_EQ(AwakeQueue::CategoryForClassID(ClassID(BoxCollider)), AwakeQueue::kGameObjectAndComponentQueue);
    EXPECT_EQ(AwakeQueue::CategoryForClassID(156), AwakeQueue::kClass156Queue);

    for (bool byInstanceID : {false, true})
    {
        AwakeQueue queue(kMemTempAlloc);
        // The objects go in as they were made, with the manager last, yet the manager has to wake
        // first. The waking order therefore comes from the queue's sorting and not from the order
        // of adding.
        for (Object* object : std::vector<Object*>{late, early, sameOrder, transform, gameObject, body, asset, managerObject})
            queue.Add(*object);
        EXPECT_EQ(queue.GetCount(AwakeQueue::kMonoBehaviourQueue), 3u);
        queue.RegisterObjectInstanceIDs();
        // Both passes wake the same objects, so the journal is emptied to keep the first pass out
        // of the second comparison.
        Journal().clear();
        if (byInstanceID)
            queue.AwakeAllByInstanceID(kDidLoadFromDisk);
        else
            queue.AwakeAll(kDidLoadFromDisk);
        // The scripts were made as late, early, same, so their IDs fall in that order. Ascending
        // IDs give same, early, late. By execution order, early comes first with -100, then late
        // before same, as both have 0 and late has the higher ID. The trailing 1 is the load mode.
        const std::vector<std::string> scripts = byInstanceID
            // Each category by ascending instance ID.
            ? std::vector<std::string>{"awake script-same 1", "awake script-early 1", "awake script-late 1"}
            // Lower execution order first; equal orders higher instance ID first.
            : std::vector<std::string>{"awake script-early 1", "awake script-late 1", "awake script-same 1"};
        std::vector<std::string> expected = {"awake timemanager 1", "awake material 1", "awake rigidbody 1"};
        // The transform was made before the game object and has the higher ID, so the ascending
        // pass wakes it second. The rigidbody comes before both in either pass.
        if (byInstanceID)
            expected.insert(expected.end(), {"awake gameobject 1", "awake transform 1"});
        else
            expected.insert(expected.end(), {"awake transform 1", "awake gameobject 1"});
        expected.insert(expected.end(), scripts.begin(), scripts.end());
        EXPECT_EQ(Journal(), expected);
    }
}

TEST_F(AwakeQueueTest, RegistersInOnePassAndSkipsObjectsThatAreGone)
{
    // Made the way the loading thread makes objects: with an ID, outside the map.
    TestAsset* loaded = static_cast<TestAsset*>(Object::Produce(kTestAssetClassID, 4002, kMemBaseObject,
        kCreateObjectFromNonMainThread));
    loaded->text = "loaded";
    ASSERT_EQ(Object::IDToPointer(4002), nullptr);
    TestBehaviour* gone = Make(ClassID(Transform), "gone");

    AwakeQueue queue(kMemTempAlloc);
    queue.Add(*loaded);
    queue.Add(*gone);
    queue.RegisterObjectInstanceIDs();
    EXPECT_EQ(Object::IDToPointer(4002), loaded);
    // Destroyed after it was registered but before the waking, so the queue still has an entry for
    // it and must pass over it.
    DestroySingleObject(gone);
    // The destroyed object is the last entry in made. Left there, it would be destroyed a second
    // time in TearDown.
    made.pop_back();
    Journal().clear();
    queue.AwakeAll(AwakeFromLoadMode(3));
    EXPECT_EQ(Journal(), std::vector<std::string>{"awake loaded 3"});
}
