/*
 * Builds small scenes in code and runs them through frames while recording what the engine tells
 * their objects. Test classes are registered once per process, and recorder components turn each
 * handled message into a log entry and then a hook call. The log and the hook are shared by the
 * whole process, so set-up and tear-down both reset them. Tests create objects through the
 * helpers, pass them to Track and step the scene with RunFrame; tear-down then destroys whatever
 * is left. The device variant wraps the same steps in a headless graphics device.
 */
#include "Tests/Runtime/Camera/SceneFixture.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Tests/Common/EngineClasses.h"
#include "Tests/Runtime/Camera/TestLight.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"

namespace scenetest
{
// Created on first use, and the same log for every caller after that.
std::vector<std::string>& MessageLog()
{
    static std::vector<std::string> log;
    return log;
}

std::function<void(GameObject&, const std::string&)>& MessageHook()
{
    static std::function<void(GameObject&, const std::string&)> hook;
    return hook;
}

void TestRenderer::Render(int subsetIndex, const VertexChannelBindings& bindings)
{
    (void)subsetIndex;
    (void)bindings;
    ++renderCalls;
}

// The box never changes, so tests can work out expected world bounds from position and scale
// alone.
void TestRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
}

namespace
{
    template<class T>
    Object* Create(MemLabelId label, ObjectCreationMode)
    {
        return NewObjectWithLabel<T>(label);
    }

    void Record(Object* receiver, const MessageIdentifier& message)
    {
        // The cast holds because these handlers are registered for the recorder's class alone.
        MessageRecorder* recorder = static_cast<MessageRecorder*>(receiver);
        GameObject* gameObject = recorder->GetGameObjectPtr();
        if (gameObject == nullptr)
            return;
        // Logged before the hook runs, so a hook that reads the log finds its own message there.
        MessageLog().push_back(std::string(gameObject->GetName()) + ":" + message.messageName);
        // Calling an empty std::function throws, hence the test. The hook comes last because it
        // may destroy objects; nothing here touches the recorder afterwards.
        if (MessageHook())
            MessageHook()(*gameObject, message.messageName);
    }

    // A handler is not told which message it serves, so the message is a template argument and
    // each one gets its own function.
    template<MessageIdentifier* Message>
    void RecordMessage(Object* receiver, int, MessagePayload&)
    {
        Record(receiver, *Message);
    }

    void RegisterTestClasses()
    {
        RegisterClass(kTestRendererClassID, ClassID(Renderer), "TestRenderer", int(sizeof(TestRenderer)),
            &Create<TestRenderer>, false);
        RegisterClass(kRecorderClassID, ClassID(Behaviour), "MessageRecorder", int(sizeof(MessageRecorder)),
            &Create<MessageRecorder>, false);
    }

    void InitializeTestClasses()
    {
        RegisterMessageHandler(kRecorderClassID, kPreCull, &RecordMessage<&kPreCull>, 0);
        RegisterMessageHandler(kRecorderClassID, kPreRender, &RecordMessage<&kPreRender>, 0);
        RegisterMessageHandler(kRecorderClassID, kPostRender, &RecordMessage<&kPostRender>, 0);
        RegisterMessageHandler(kRecorderClassID, kOnWillRenderObject, &RecordMessage<&kOnWillRenderObject>, 0);
        RegisterMessageHandler(kRecorderClassID, kBecameVisible, &RecordMessage<&kBecameVisible>, 0);
        RegisterMessageHandler(kRecorderClassID, kBecameInvisible, &RecordMessage<&kBecameInvisible>, 0);
    }

    // The mesh tests' user class and the test light too: this program's tests share one engine start-up, whichever
    // test starts it.
    void RegisterMore()
    {
        // One entry under the renderer's ID covers both test classes, as its two callbacks
        // register the recorder as well.
        RegisterClassCallbacks(kTestRendererClassID, &RegisterTestClasses, &InitializeTestClasses, nullptr, nullptr);
        meshtest::RegisterMeshUserClassCallbacks();
        RegisterTestLightClass();
    }
}

void StartRenderingClasses()
{
    StartEngineClassesOnce(&RegisterMore);
}

GameObject& NewRendererObject(const char* name, const Vector3f& position, bool recordMessages)
{
    GameObject* gameObject = NewGameObjectWithTransform(name);
    static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform)))->SetPosition(position);
    // This only queues the renderer; it enters the scene at the next UpdateAllRenderers.
    AddComponent(*gameObject, kTestRendererClassID);
    if (recordMessages)
        AddComponent(*gameObject, kRecorderClassID);
    return *gameObject;
}

TestRenderer& RendererOf(GameObject& gameObject)
{
    // Requires an object that has a test renderer: the lookup result is dereferenced without a
    // check.
    return *static_cast<TestRenderer*>(gameObject.QueryComponentExactClassID(kTestRendererClassID));
}

Camera& NewCamera(const char* name, const Vector3f& position, float orthographicSize, float depth)
{
    GameObject* gameObject = NewGameObjectWithTransform(name);
    static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform)))->SetPosition(position);
    AddComponent(*gameObject, kRecorderClassID);
    Camera* camera = static_cast<Camera*>(AddComponent(*gameObject, ClassID(Camera)));
    if (orthographicSize > 0.0f)
    {
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(orthographicSize);
    }
    camera->SetDepth(depth);
    return *camera;
}

void Destroy(GameObject& gameObject)
{
    DestroyObjectWithChecks(&gameObject, true);
}

void RunFrame()
{
    // The order matters. Visibility changes report on the culls of earlier frames, so they precede
    // this frame's cameras. The pending update comes before the cameras too, so a renderer made
    // just before RunFrame can be drawn in that same frame.
    RendererSceneSendVisibilityChanges();
    UpdateAllRenderers();
    RenderCameras();
}

void SceneTest::SetUp()
{
    StartRenderingClasses();
    MessageLog().clear();
    MessageHook() = nullptr;
    CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
}

void SceneTest::TearDown()
{
    // Cleared before anything is destroyed: destruction can send messages, and the hook may refer
    // to locals of a test that has returned.
    MessageHook() = nullptr;
    // Objects are kept by instance ID, so one the test has already destroyed is not found and is
    // skipped.
    for (SInt32 id : m_Objects)
        if (GameObject* gameObject = PPtr<GameObject>(id, 0).GetObjectIfLoaded())
            Destroy(*gameObject);
    m_Objects.clear();
    // Leave no frame state behind: visibility of the destroyed renderers is gone with them.
    RendererSceneSendVisibilityChanges();
    // A change is reported one step after the last frame that saw a renderer, so a single call
    // would not be enough to run the state out.
    RendererSceneSendVisibilityChanges();
    // Comes last, since the steps above can still add entries.
    MessageLog().clear();
}

// Returns its argument, so a creating call can be wrapped in place.
GameObject& SceneTest::Track(GameObject& gameObject)
{
    m_Objects.push_back(gameObject.GetInstanceID());
    return gameObject;
}

void DeviceSceneTest::SetUp()
{
    SceneTest::SetUp();
    // Only a missing context skips the test. If a context exists but the start failed, the run
    // goes on to the device check below, which fails when there is no device.
    if (!m_Headless.Start(64, 48) && m_Context == nullptr)
        GTEST_SKIP() << "no headless OpenGL ES 2.0 context";
    ASSERT_NE(m_Device, nullptr);
    m_Device->BeginFrame();
}

void DeviceSceneTest::TearDown()
{
    // The scene goes first, while the device still exists for anything its objects have to
    // release.
    SceneTest::TearDown();
    m_Headless.Stop();
}
}
