/*
 * These tests write data through a block-based memory writer and clone objects, checking what a
 * copy shares with its source and what it gets for itself. The fixture builds small transform
 * hierarchies whose trace components carry a tag, a value and a reference, which makes remapping
 * visible after a clone. Roots and clones are handed to Own, while children are reached through
 * their parent. The last test temporarily changes a class record and the scripting services, and
 * must put both back before its assertions can leave the function.
 */
#include "Tests/Runtime/BaseClasses/TransformTestsSupport.h"

#include <cstring>

#include "Runtime/BaseClasses/CloneObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CachedStreamWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

using namespace TransformTest;
using ObjectModelTest::LogRecorder;

namespace
{
    class CloneObjectTests : public TransformFixture
    {
    protected:
        // Only a parentless object goes to Own. A child is linked under its parent's transform
        // instead, so a hierarchy is registered once, through its root.
        GameObject* Create(const char* name, GameObject* parent = nullptr)
        {
            GameObject* gameObject = NewGameObjectWithTransform(name);
            if (parent != nullptr)
                gameObject->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>(), 0);
            else
                Own(gameObject);
            return gameObject;
        }
        // The static_cast relies on kTraceComponentClassID producing a TraceComponent; the class
        // ID passed and the cast must change together.
        TraceComponent* AddTrace(GameObject* gameObject, const char* tag)
        {
            TraceComponent* trace = static_cast<TraceComponent*>(AddComponent(*gameObject, kTraceComponentClassID));
            trace->tag = tag;
            return trace;
        }
        static Transform* T(GameObject* gameObject) { return gameObject->QueryComponent<Transform>(); }
        static GameObject* ChildObject(GameObject* gameObject, int index)
        {
            return T(gameObject)->GetChild(index)->GetGameObjectPtr();
        }
    };
}

TEST_F(CloneObjectTests, BlockWriterKeepsBlocksAcrossWritesAndHasNoContiguousView)
{
    BlockMemoryCacheWriter writer(kMemSerializationTemp);
    unsigned char bytes[700];
    // The pattern wraps at 256: byte 36 is 252 and byte 37 is 3. Neighbouring bytes always differ,
    // so a byte lost or repeated where two blocks meet shows up in the comparison.
    for (int i = 0; i < 700; ++i)
        bytes[i] = (unsigned char)(i * 7);
    {
        CachedStreamWriter stream;
        stream.InitWrite(writer);
        stream.Write(bytes, sizeof(bytes));
        ASSERT_TRUE(stream.CompleteWriting());
    }
    EXPECT_EQ(700u, writer.GetLength());
    // Three blocks mean the data crosses two block boundaries, which the read below has to join
    // again.
    EXPECT_EQ(3u, writer.GetBlockCount());
    EXPECT_EQ(0, writer.GetAcquiredCount());
    EXPECT_EQ(0u, (uintptr_t)writer.GetBlocks()[1] % 16);

    // The blocks need not be adjacent in memory, so the reader gets the table of block pointers,
    // and the block size to turn an offset into a block and a position.
    MemoryCacherReadBlocks reader(writer.GetBlocks(), writer.GetLength(), BlockMemoryCacheWriter::kBlockSize);
    unsigned char back[700] = {};
    reader.ReadRange(back, 0, sizeof(back));
    EXPECT_EQ(0, std::memcmp(bytes, back, sizeof(back)));

    // A shorter write from offset 0 reuses the first block and gives back the rest.
    unsigned char* first = writer.GetBlocks()[0];
    {
        CachedStreamWriter stream;
        stream.InitWrite(writer);
        stream.Write(bytes, 10);
        stream.CompleteWriting();
    }
    EXPECT_EQ(10u, writer.GetLength());
    EXPECT_EQ(1u, writer.GetBlockCount());
    EXPECT_EQ(first, writer.GetBlocks()[0]);
    EXPECT_EQ("MemoryStream", writer.GetSourceName());
    EXPECT_FALSE(writer.IsContiguousMemory());

    LogRecorder log;
    EXPECT_EQ(nullptr, writer.GetAddressOfMemory());
    EXPECT_EQ(1, log.CountContaining("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST_F(CloneObjectTests, CloningAComponentCopiesTheHierarchyAndRemapsInnerReferences)
{
    // The layout is Holder > Root > (First, Second > Leaf), with Outside on its own. Root's trace
    // points to Second, inside the cloned part, and First's trace points to Outside, beyond it.
    GameObject* outside = Create("Outside");
    GameObject* holder = Create("Holder");
    GameObject* root = Create("Root", holder);
    GameObject* first = Create("First", root);
    GameObject* second = Create("Second", root);
    Create("Leaf", second);
    T(root)->SetLocalPosition(Vector3f(1, 2, 3));
    T(root)->SetLocalScale(Vector3f(2, 2, 2));
    TraceComponent* rootTrace = AddTrace(root, "root");
    rootTrace->value = 42;
    rootTrace->target = PPtr<Object>(second);
    TraceComponent* firstTrace = AddTrace(first, "first");
    firstTrace->target = PPtr<Object>(outside);
    // The source gets non-zero hide flags so that the 0 expected on the copy shows they are not
    // carried over.
    T(root)->GetGameObject().SetHideFlags(2);

    // Cloning a component clones its whole game object and returns the matching component of the
    // copy, so the new game object is fetched from the result.
    Object* cloned = CloneObject(*rootTrace);
    ASSERT_NE(nullptr, cloned);
    ASSERT_EQ(kTraceComponentClassID, cloned->GetCachedClassID());
    TraceComponent* copyTrace = static_cast<TraceComponent*>(cloned);
    GameObject* copy = copyTrace->GetGameObjectPtr();
    ASSERT_NE(nullptr, copy);
    // Handing the copy to Own comes before the detailed checks, because a failing ASSERT returns
    // from the test at once.
    Own(copy);
    EXPECT_NE(root, copy);

    EXPECT_STREQ("Root(Clone)", copy->GetName());
    EXPECT_EQ(42, copyTrace->value);
    EXPECT_EQ("root", copyTrace->tag);
    EXPECT_EQ(1, copyTrace->awakeCount);
    EXPECT_EQ(0, copy->GetHideFlags());
    ASSERT_EQ(root->GetComponentCount(), copy->GetComponentCount());
    for (int i = 0; i < copy->GetComponentCount(); ++i)
    {
        EXPECT_EQ(root->GetComponentClassIDAtIndex(i), copy->GetComponentClassIDAtIndex(i));
        EXPECT_EQ(copy, copy->GetComponentPtrAtIndex(i)->GetGameObjectPtr());
    }

    // Structure: a root with the children in order, local values kept.
    Transform* copyTransform = T(copy);
    // Root sits under Holder, but its copy starts without a parent.
    EXPECT_EQ(nullptr, copyTransform->GetParent());
    EXPECT_EQ(Vector3f(1, 2, 3), copyTransform->GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), copyTransform->GetLocalScale());
    ASSERT_EQ(2, copyTransform->GetChildrenCount());
    GameObject* copyFirst = ChildObject(copy, 0);
    GameObject* copySecond = ChildObject(copy, 1);
    EXPECT_STREQ("First", copyFirst->GetName());
    EXPECT_STREQ("Second", copySecond->GetName());
    EXPECT_NE(second, copySecond);
    EXPECT_EQ(copyTransform, T(copySecond)->GetParent());
    ASSERT_EQ(1, T(copySecond)->GetChildrenCount());
    EXPECT_STREQ("Leaf", ChildObject(copySecond, 0)->GetName());
    // Depth counts from the copy's own root: copy 0, Second 1, Leaf 2. The source Leaf is one
    // deeper, because Holder is above Root.
    EXPECT_EQ(2, T(ChildObject(copySecond, 0))->GetDepth());

    // An inner reference names the copy, an outer one the same object.
    EXPECT_EQ(copySecond->GetInstanceID(), copyTrace->target.GetInstanceID());
    TraceComponent* copyFirstTrace = static_cast<TraceComponent*>(copyFirst->QueryComponentExactClassID(kTraceComponentClassID));
    ASSERT_NE(nullptr, copyFirstTrace);
    EXPECT_EQ(outside->GetInstanceID(), copyFirstTrace->target.GetInstanceID());
    // The source is untouched.
    EXPECT_EQ(second->GetInstanceID(), rootTrace->target.GetInstanceID());
    EXPECT_EQ(T(holder), T(root)->GetParent());

    GameObject* again = DynamicCastToGameObject(CloneObject(*copy));
    ASSERT_NE(nullptr, again);
    Own(again);
    // The suffix is added to the current name, so cloning a clone repeats it.
    EXPECT_STREQ("Root(Clone)(Clone)", again->GetName());
}

TEST_F(CloneObjectTests, InstantiatePlacesTheCopyAndAssetsCopySingly)
{
    GameObject* source = Create("Thing");
    T(source)->SetLocalPosition(Vector3f(5, 5, 5));
    // Normalising gives components of about 0.7071. The dot product below is then 1 for an equal
    // rotation; with the raw values it would be 2.
    const Quaternionf rotation = NormalizeSafe(Quaternionf(0, 1, 0, 1));
    GameObject* copy = DynamicCastToGameObject(InstantiateObject(*source, Vector3f(-1, 0, 2), rotation));
    ASSERT_NE(nullptr, copy);
    Own(copy);
    // The given position replaces the source's; adding the two would give (4, 5, 7).
    EXPECT_EQ(Vector3f(-1, 0, 2), T(copy)->GetPosition());
    EXPECT_NEAR(1.0f, Dot(rotation, T(copy)->GetRotation()), 1e-6f);
    EXPECT_STREQ("Thing(Clone)", copy->GetName());

    // An object that is neither a game object nor a component: one copy of it.
    EditorExtension* tags = ProduceObject<EditorExtension>();
    ASSERT_NE(nullptr, tags);
    // The count is taken after the source exists, so the expected growth of one is the copy alone.
    const size_t liveBefore = Object::GetInstanceIDMap()->size();
    Object* tagsCopy = CloneObject(*tags);
    ASSERT_NE(nullptr, tagsCopy);
    EXPECT_NE(tags, tagsCopy);
    EXPECT_EQ(ClassID(EditorExtension), tagsCopy->GetCachedClassID());
    EXPECT_EQ(liveBefore + 1, Object::GetInstanceIDMap()->size());
    DestroySingleObject(tagsCopy);
    DestroySingleObject(tags);
}

namespace
{
    // A script whose setting destroys the behaviour it is set on.
    struct DestroyingScript
    {
        // The component is gone when this returns, so whoever calls it must not touch its old
        // pointer afterwards.
        static void SetScript(Component& behaviour, Object*) { DestroySingleObject(&behaviour); }
        static Object* ScriptOf(Component&) { return nullptr; }
        // The initialiser is positional: SetScript and ScriptOf must stay ninth and tenth of the
        // fourteen entries. The table is static because its address is handed out and used after
        // this function returns.
        static const ComponentScriptingServices& Services()
        {
            static const ComponentScriptingServices services = { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, &SetScript, &ScriptOf, nullptr, nullptr, nullptr, nullptr };
            return services;
        }
    };
}

TEST_F(CloneObjectTests, ACopyDestroyedBySettingItsScriptIsLeftOut)
{
    ClassRecord* record = const_cast<ClassRecord*>(ClassIDToClassRecord(ClassID(MonoBehaviour)));
    // The factory has to be null beforehand, since the test later restores it by writing null.
    ASSERT_EQ(nullptr, record->factory);
    record->factory = &CreateStandIn<ClassID(MonoBehaviour)>;
    GameObject* source = Create("Scripted");
    Component* behaviour = AddComponentInternal(*source, ClassID(MonoBehaviour));
    ASSERT_NE(nullptr, behaviour);
    // A component after the scripted one shows that cloning carries on past the destroyed copy.
    AddTrace(source, "after");

    // The services go in only once the source is complete, so its own behaviour is not destroyed.
    // They and the factory are reset right after the clone, before an ASSERT can return and leave
    // them set for later tests.
    SetComponentScriptingServices(&DestroyingScript::Services());
    GameObject* copy = DynamicCastToGameObject(CloneObject(*source));
    SetComponentScriptingServices(nullptr);
    record->factory = nullptr;

    ASSERT_NE(nullptr, copy);
    Own(copy);
    // The source has a transform, a behaviour and a trace; the copy keeps the first and last, in
    // order and without a gap.
    ASSERT_EQ(2, copy->GetComponentCount());
    EXPECT_EQ(ClassID(Transform), copy->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(kTraceComponentClassID, copy->GetComponentClassIDAtIndex(1));
}
