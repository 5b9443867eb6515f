#include "Tests/Runtime/BaseClasses/TransformTestsSupport.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"

using namespace TransformTest;
using ObjectModelTest::LogRecorder;

namespace
{
    class GameObjectUtilityTests : public TransformFixture
    {
    protected:
        GameObject* Create(const char* name)
        {
            GameObject* gameObject = NewGameObjectWithTransform(name);
            Own(gameObject);
            return gameObject;
        }

        TraceComponent* AddTrace(GameObject* gameObject, const char* tag)
        {
            TraceComponent* trace = static_cast<TraceComponent*>(AddComponent(*gameObject, kTraceComponentClassID));
            trace->tag = tag;
            return trace;
        }

        GameObject* Child(const char* name, GameObject* parent)
        {
            GameObject* gameObject = NewGameObjectWithTransform(name);
            gameObject->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
            return gameObject;
        }
    };

    // Scripting-host services over one fake script object whose kind and requirements tests set.
    struct FakeScripting
    {
        static int& Kind() { static int kind = 0; return kind; }
        static std::vector<RequiredComponentType>& Required() { static std::vector<RequiredComponentType> r; return r; }
        static int kColliderClass;

        static int GetKind(Object&) { return Kind(); }
        static bool IsEditor(Object&) { return Kind() == -100; }
        static std::string Name(Object&) { return "Mover"; }
        static void* ScriptClass(Object&) { return nullptr; }
        static void GetRequired(Object&, std::vector<RequiredComponentType>& out) { out = Required(); }
        static Object* ScriptFor(void*) { return nullptr; }
        static void* ManagedClassOf(Component& component)
        {
            return component.GetClassID() == ClassID(BoxCollider) ? &kColliderClass : nullptr;
        }

        static const ComponentScriptingServices& Services()
        {
            static const ComponentScriptingServices services = { &GetKind, &IsEditor, &Name, &Name, &ScriptClass,
                &GetRequired, &ScriptFor, nullptr, nullptr, nullptr, &ManagedClassOf, nullptr, nullptr, nullptr };
            return services;
        }
    };
    int FakeScripting::kColliderClass = 0;
}

TEST_F(GameObjectUtilityTests, RequirementTablesFollowTheClassHierarchyButMultiplesDoNot)
{
    EXPECT_EQ(std::vector<SInt32>{ ClassID(Transform) }, FindComponentRequirements(ClassID(MeshRenderer)));
    EXPECT_EQ(std::vector<SInt32>{ ClassID(Transform) }, FindComponentRequirements(ClassID(BoxCollider)));
    EXPECT_EQ(std::vector<SInt32>{ ClassID(Camera) }, FindComponentRequirements(ClassID(GUILayer)));
    EXPECT_TRUE(FindComponentRequirements(ClassID(Transform)).empty());
    EXPECT_TRUE(AllowsSeveralPerGameObject(ClassID(MonoBehaviour)));
    EXPECT_TRUE(AllowsSeveralPerGameObject(ClassID(AudioSource)));
    EXPECT_FALSE(AllowsSeveralPerGameObject(ClassID(Camera)));
    EXPECT_FALSE(AllowsSeveralPerGameObject(ClassID(AudioBehaviour)));
}

TEST_F(GameObjectUtilityTests, NewGameObjectsAreActiveWithTheirComponentsAndSkipUnknownNames)
{
    GameObject* plain = Create(nullptr);
    EXPECT_STREQ("New Game Object", plain->GetName());
    ASSERT_EQ(1, plain->GetComponentCount());
    EXPECT_EQ(ClassID(Transform), plain->GetComponentClassIDAtIndex(0));
    EXPECT_TRUE(plain->IsActive());

    LogRecorder log;
    GameObject* camera = CreateGameObjectWithComponents("Cam", "Camera", "NoSuchThing", "OrvelEngine.GUILayer", (const char*)nullptr);
    Own(camera);
    EXPECT_EQ(1, log.CountContaining("Can't add component because class 'NoSuchThing' doesn't exist!"));
    ASSERT_EQ(3, camera->GetComponentCount());
    // Camera's requirement came first.
    EXPECT_EQ(ClassID(Transform), camera->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(ClassID(Camera), camera->GetComponentClassIDAtIndex(1));
    EXPECT_EQ(ClassID(GUILayer), camera->GetComponentClassIDAtIndex(2));
    EXPECT_EQ("Cam (OrvelEngine.Camera)", ObjectToString(camera->GetComponentPtrAtIndex(1)));
    EXPECT_EQ("null", ObjectToString(nullptr));
}

TEST_F(GameObjectUtilityTests, AddComponentRefusesWithTheRuleTexts)
{
    GameObject* gameObject = Create("Box");
    ASSERT_NE(nullptr, AddComponent(*gameObject, ClassID(Camera)));
    ASSERT_NE(nullptr, AddComponent(*gameObject, ClassID(AudioSource)));

    struct Row { int classID; const char* text; };
    const Row rows[] = {
        { ClassID(Camera), "Can't add component 'Camera' to Box because such a component is already added to the game object!" },
        { ClassID(Transform), "Can't add component 'Transform' to Box because such a component is already added to the game object!" },
        { ClassID(Renderer), "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is derived from 'Renderer' instead." },
        { ClassID(GameObject), "Can't add component because 'GameObject' is not derived from Component." },
        { ClassID(MonoBehaviour), "Can't add script behaviour because the script couldn't be found." },
        { ClassID(Mesh), "Can't add component because 'Mesh' is not derived from Component." },
    };
    for (const Row& row : rows)
    {
        const int before = gameObject->GetComponentCount();
        std::string error;
        EXPECT_EQ(nullptr, AddComponent(*gameObject, row.classID, nullptr, &error));
        EXPECT_EQ(row.text, error);
        EXPECT_EQ(before, gameObject->GetComponentCount());
    }

    EXPECT_NE(nullptr, AddComponent(*gameObject, ClassID(AudioSource)));
    std::string error;
    EXPECT_EQ(nullptr, AddComponentByClassName(*gameObject, "TagManager", &error));
    EXPECT_EQ("Can't add component because 'TagManager' is not derived from Component.", error);
    EXPECT_EQ(nullptr, AddComponent(*gameObject, ClassID(Camera)));   // no error text asked for

    // A missing requirement is added first.
    GameObject* bare = ObjectModelTest::MakeGameObject("Bare");
    Own(bare);
    ASSERT_NE(nullptr, AddComponent(*bare, ClassID(MeshRenderer)));
    ASSERT_EQ(2, bare->GetComponentCount());
    EXPECT_EQ(ClassID(Transform), bare->GetComponentClassIDAtIndex(0));
}

TEST_F(GameObjectUtilityTests, ScriptComponentsAreJudgedByTheirScripts)
{
    // The script class has no code in the core library: stand in for it for this test only.
    ClassRecord* record = const_cast<ClassRecord*>(ClassIDToClassRecord(ClassID(MonoBehaviour)));
    ASSERT_EQ(nullptr, record->factory);
    record->factory = &CreateStandIn<ClassID(MonoBehaviour)>;
    SetComponentScriptingServices(&FakeScripting::Services());
    GameObject* gameObject = Create("Holder");
    Object* script = AddComponent(*gameObject, ClassID(Camera));   // any object serves as the script handle

    struct Row { int kind; const char* text; };
    const Row rows[] = {
        { -3, "Can't add script behaviour Mover. The scripts file name does not match the name of the class defined in the script!" },
        { -100, "Can't add script behaviour Mover because it is an editor script. To attach a script it needs to be outside the 'Editor' folder." },
        { -5, "Can't add script behaviour Mover. The script can't be an interface!" },
        { -4, "Can't add script behaviour Mover. The script class can't be abstract!" },
        { -1, "Script Mover has not finished compilation yet. Please wait until compilation of the script has finished and try again." },
        { -6, "Can't add script behaviour Mover. Generic MonoBehaviours are not supported!" },
        { 3, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!" },
    };
    for (const Row& row : rows)
    {
        FakeScripting::Kind() = row.kind;
        std::string error;
        EXPECT_EQ(nullptr, AddComponent(*gameObject, ClassID(MonoBehaviour), script, &error));
        EXPECT_EQ(row.text, error);
    }

    // A script requiring the abstract Collider: the failure is logged, the script still added.
    FakeScripting::Kind() = 0;
    FakeScripting::Required() = { RequiredComponentType{ &FakeScripting::kColliderClass, "OrvelEngine", "Collider" } };
    LogRecorder log;
    Component* behaviour = AddComponent(*gameObject, ClassID(MonoBehaviour), script);
    EXPECT_NE(nullptr, behaviour);
    EXPECT_EQ(1, log.CountContaining("Adding component failed. Add required component of type 'MeshCollider' or "
        "'BoxCollider' or 'SphereCollider' or 'CapsuleCollider' to the game object 'Holder' first."));

    FakeScripting::Required().clear();
    SetComponentScriptingServices(nullptr);
    record->factory = nullptr;
}

TEST_F(GameObjectUtilityTests, RemovalRespectsDependentsTransformsAndForce)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Eye", "Transform", "Camera", "GUILayer", (const char*)nullptr);
    Own(gameObject);
    Component* camera = gameObject->QueryComponentExactClassID(ClassID(Camera));
    Component* transform = gameObject->QueryComponentExactClassID(ClassID(Transform));

    std::string error;
    EXPECT_FALSE(CheckComponentRemovable(*camera, &error));
    EXPECT_EQ("Can't remove Camera because GUILayer depends on it", error);
    EXPECT_FALSE(CheckComponentRemovable(*transform, &error));
    EXPECT_EQ(0u, error.find("Can't destroy Transform component."));

    LogRecorder log;
    DestroyObjectWithChecks(camera);
    DestroyObjectWithChecks(transform);
    EXPECT_EQ(3, gameObject->GetComponentCount());
    EXPECT_EQ(1, log.CountContaining("Can't remove Camera because GUILayer depends on it"));

    DestroyObjectWithChecks(camera, true);
    EXPECT_EQ(2, gameObject->GetComponentCount());
    EXPECT_EQ(nullptr, gameObject->QueryComponentExactClassID(ClassID(Camera)));
}

TEST_F(GameObjectUtilityTests, SingleComponentIsDeactivatedToldAndDeleted)
{
    GameObject* gameObject = Create("One");
    TraceComponent* trace = AddTrace(gameObject, "t");
    Trace().clear();
    DestroyObjectWithChecks(trace);
    EXPECT_EQ((std::vector<std::string>{ "deactivate t 2", "willdestroy t", "delete t" }), Trace());
    EXPECT_EQ(1, gameObject->GetComponentCount());
}

TEST_F(GameObjectUtilityTests, HierarchyTeardownRunsInItsThreePhases)
{
    GameObject* root = Create("Root");
    GameObject* child = Child("Child", root);
    GameObject* grandChild = Child("GrandChild", child);
    GameObject* sibling = Child("Sibling", root);
    AddTrace(root, "root");
    AddTrace(child, "child");
    AddTrace(grandChild, "grand");
    AddTrace(sibling, "sibling");
    const SInt32 ids[] = { root->GetInstanceID(), child->GetInstanceID(), grandChild->GetInstanceID(), sibling->GetInstanceID() };

    Trace().clear();
    DestroyObjectWithChecks(root);
    EXPECT_EQ((std::vector<std::string>{
        "deactivate grand 3", "deactivate child 3", "deactivate sibling 3", "deactivate root 3",
        "willdestroy root", "willdestroy child", "willdestroy grand", "willdestroy sibling",
        "delete grand", "delete child", "delete sibling", "delete root" }), Trace());
    for (SInt32 id : ids)
        EXPECT_EQ(nullptr, Object::IDToPointerNoLock(id));
}

TEST_F(GameObjectUtilityTests, TeardownCallbacksCannotAddComponentsOrDestroyTwice)
{
    GameObject* root = Create("Root");
    GameObject* child = Child("Child", root);
    TraceComponent* rootTrace = AddTrace(root, "root");
    TraceComponent* childTrace = AddTrace(child, "child");
    const SInt32 rootID = root->GetInstanceID();

    std::string addError;
    Component* added = reinterpret_cast<Component*>(1);
    // Destroy callbacks destroying the hierarchy again and adding to a game object already counted.
    rootTrace->onWillDestroy = [&](TraceComponent& self) { DestroyObjectWithChecks(&self.GetGameObject()); };
    childTrace->onWillDestroy = [&](TraceComponent&) {
        added = AddComponent(*root, ClassID(AudioSource), nullptr, &addError);
    };
    childTrace->onDeactivate = [&](TraceComponent&) { DestroyObjectWithChecks(Object::IDToPointerNoLock(rootID)); };

    LogRecorder log;
    DestroyObjectWithChecks(root);
    EXPECT_EQ(nullptr, added);
    EXPECT_EQ("Can't add component 'AudioSource' to Root because the game object is being destroyed.", addError);
    EXPECT_EQ(1, log.CountContaining("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."));
    EXPECT_EQ(1, log.CountContaining("Cannot destroy GameObject while it is being activated or deactivated."));
    EXPECT_EQ(0, log.CountContaining("hierarchy changed"));
    EXPECT_EQ(nullptr, Object::IDToPointerNoLock(rootID));
}
