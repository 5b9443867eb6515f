/*
 * These tests compare the class registry with the class descriptions, then query it by name, ID
 * and inheritance, and finally create objects through it. The first test walks a fixed table and
 * afterwards the whole description array, so a record must agree with both. Later tests cover
 * answers for unregistered and out-of-range IDs, and check that a failed creation leaves no object
 * in the instance-ID map. Two tests work on live state: one replaces a class callback while
 * recording the log, the other casts a real game object by its class ID.
 */
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"

using namespace ObjectModelTest;

namespace
{
    class ClassRegistryTest : public ObjectModelFixture {};

    void NoOpCallback() {}
    // A second function with its own address lets the callback test tell which registration is in
    // force.
    void OtherNoOpCallback() {}
}

TEST_F(ClassRegistryTest, HoldsTheEngineClassesWithTheirStoredIDsNamesAndBases)
{
    std::vector<SInt32> ids;
    GetAllRegisteredClassIDs(ids);
    int engineClasses = 0;
    for (SInt32 id : ids)
        engineClasses += id < kRecordingComponentClassID;   // test classes take 212 and up
    EXPECT_EQ(70, engineClasses);

    // Abstractness and having a factory are separate facts: GameManager (9) and NamedObject (130)
    // are abstract yet have a factory, while MonoBehaviour (114) is concrete and has none.
    struct Row { int id; const char* name; int base; bool isAbstract; bool hasFactory; };
    const Row rows[] = {
        { 0, "Object", -1, true, false },
        { 1, "GameObject", 18, false, true },
        { 2, "Component", 18, false, true },
        { 4, "Transform", 2, false, true },
        { 6, "GlobalGameManager", 9, true, false },
        { 9, "GameManager", 0, true, true },
        { 18, "EditorExtension", 0, false, true },
        { 78, "TagManager", 6, false, true },
        { 114, "MonoBehaviour", 8, false, false },
        { 130, "NamedObject", 18, true, true },
        { 180, "AudioBehaviour", 8, true, false },
        { 207, "Motion", 130, true, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ClassRecord* record = ClassIDToClassRecord(row.id);
        ASSERT_NE(nullptr, record);
        EXPECT_STREQ(row.name, record->name);
        // A root has no base record, so null is mapped to -1 to match the Object row.
        EXPECT_EQ(row.base, record->base ? record->base->classID : -1);
        EXPECT_EQ(row.isAbstract, record->isAbstract);
        EXPECT_EQ(row.hasFactory, record->factory != nullptr);
        EXPECT_EQ(row.id, StringToClassID(row.name));
    }

    // Every described class is registered with its description's name and base.
    int count = 0;
    const ClassDescription* descriptions = GetClassDescriptions(&count);
    for (int i = 0; i < count; ++i)
    {
        const ClassRecord* record = ClassIDToClassRecord(descriptions[i].classID);
        ASSERT_NE(nullptr, record) << descriptions[i].name;
        EXPECT_STREQ(descriptions[i].name, record->name);
        // GetSuperClassID gives 0 for the root instead of a negative number, so a negative
        // described base is folded to 0 before comparing.
        EXPECT_EQ(descriptions[i].baseClassID < 0 ? 0 : descriptions[i].baseClassID, GetSuperClassID(descriptions[i].classID));
    }
}

TEST_F(ClassRegistryTest, NameAndBaseQueries)
{
    EXPECT_EQ(114, StringToClassID("MonoBehaviour"));
    EXPECT_EQ(114, StringToClassID(std::string("MonoBehaviour")));
    EXPECT_EQ(-1, StringToClassID("NoSuchClass"));
    EXPECT_EQ(-1, StringToClassID(static_cast<const char*>(nullptr)));
    EXPECT_STREQ("", ClassIDToString(7));
    EXPECT_STREQ("", ClassIDToString(-3));
    EXPECT_EQ(0, GetSuperClassID(0));
    EXPECT_EQ(0, GetSuperClassID(18));
    EXPECT_EQ(18, GetSuperClassID(1));
    // A result of 0 is ambiguous: the root (0), a direct child of it (18) and the unregistered ID
    // 7 all give it.
    EXPECT_EQ(0, GetSuperClassID(7));
}

TEST_F(ClassRegistryTest, IsDerivedFromAnswersFromTheMatrixAndNeverOutsideIt)
{
    struct Case { int derived; int base; bool expected; };
    // The order is derived, then base, so { 4, 2 } holds and { 2, 4 } does not. The last row
    // compares an ID with itself and still expects false, because an ID outside the matrix has no
    // relation even to itself.
    const Case cases[] = {
        { 4, 2, true }, { 4, 0, true }, { 2, 4, false }, { 4, 18, true },
        { 89, 27, true }, { 89, 130, true }, { 48, 49, true }, { 49, 48, false },
        { 5, 9, true }, { 5, 2, false }, { 81, 180, true }, { 81, 8, true },
        { 7, 0, false }, { 0, 7, false },                       // unregistered, inside the matrix
        { -1, 0, false }, { 0, -1, false }, { 221, 0, false }, { 0, 221, false },
        { 4095, 2, false }, { 100000, 0, false }, { -100000, 2, false }, { 2147483647, 2147483647, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IsDerivedFrom(c.derived, c.base)) << c.derived << " from " << c.base;

    // Inside the matrix the relation is reflexive: each described class counts as derived from
    // itself.
    int count = 0;
    const ClassDescription* descriptions = GetClassDescriptions(&count);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(IsDerivedFrom(descriptions[i].classID, descriptions[i].classID)) << descriptions[i].name;
}

TEST_F(ClassRegistryTest, FindAllDerivedClassesListsAscendingWithOrWithoutAbstractClasses)
{
    std::vector<SInt32> renderers;
    // Passing true drops abstract classes. The base takes part in its own result, so 25 is missing
    // here and appears between 23 and 137 when false is passed.
    FindAllDerivedClasses(25, &renderers, true);
    EXPECT_EQ((std::vector<SInt32>{ 23, 137, 199 }), renderers);
    renderers.clear();
    FindAllDerivedClasses(25, &renderers, false);
    EXPECT_EQ((std::vector<SInt32>{ 23, 25, 137, 199 }), renderers);

    std::vector<SInt32> none;
    FindAllDerivedClasses(7, &none, false);
    FindAllDerivedClasses(500, &none, false);
    EXPECT_TRUE(none.empty());
}

TEST_F(ClassRegistryTest, ProducingFailsForUnknownAbstractAndFactorylessClasses)
{
    const size_t liveBefore = Object::GetInstanceIDMap()->size();
    // IDs 9 and 130 have factories, so being abstract is enough to be refused. MonoBehaviour is
    // refused for the opposite reason, being concrete without a factory.
    const int classes[] = { 3, 6, 9, 130, ClassID(Mesh), ClassID(Camera), ClassID(MonoBehaviour), 7, -1, 500 };
    for (int classID : classes)
        EXPECT_EQ(nullptr, Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault)) << classID;
    EXPECT_EQ(liveBefore, Object::GetInstanceIDMap()->size());

    Object* gameObject = Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, gameObject);
    EXPECT_EQ(ClassID(GameObject), gameObject->GetCachedClassID());
    EXPECT_STREQ("GameObject", gameObject->GetClassName());
    EXPECT_EQ(gameObject, Object::IDToPointer(gameObject->GetInstanceID()));
    DestroySingleObject(gameObject);
}

TEST_F(ClassRegistryTest, SecondCallbackRegistrationIsReportedOnceAndReplacesTheFirst)
{
    const int unusedClassID = 219;
    LogRecorder log;
    RegisterClassCallbacks(unusedClassID, &NoOpCallback, nullptr, nullptr, nullptr);
    EXPECT_EQ(0, log.CountContaining("is already registered"));
    RegisterClassCallbacks(unusedClassID, &OtherNoOpCallback, nullptr, nullptr, nullptr);
    EXPECT_EQ(1, log.CountContaining("ClassID: 219 is already registered. ClassID's have to be unique"));
    EXPECT_EQ(&OtherNoOpCallback, GetRegisterClassCallback(unusedClassID));
    // Counting all messages also rules out any extra log line from either registration.
    EXPECT_EQ(1, (int)log.GetMessages().size());
}

TEST_F(ClassRegistryTest, DynamicCastsTestTheCachedClassID)
{
    GameObject* gameObject = MakeGameObject("Cast");
    Object* object = gameObject;
    EXPECT_EQ(gameObject, DynamicCastByClassID<GameObject>(object));
    // GameObject derives from 18, not from Component (2), so the cast gives null.
    EXPECT_EQ(nullptr, DynamicCastByClassID<Component>(object));
    EXPECT_EQ(nullptr, DynamicCastByClassID<GameObject>(static_cast<Object*>(nullptr)));
    DestroySingleObject(gameObject);
}
