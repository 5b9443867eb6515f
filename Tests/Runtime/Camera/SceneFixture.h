#pragma once
// A scene built in code for the rendering tests: the engine's classes started once, a renderer
// component that records its draws, and a component that records the rendering messages its game
// object receives ("<object>:<message>" in one process-wide log), with an optional hook per
// message so a test can disable or destroy things from inside a callback.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Tests/Common/HeadlessDevice.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

#include <memory>

namespace scenetest
{
// Class IDs the tests register for their own components (unused by the engine).
enum { kTestRendererClassID = 216, kRecorderClassID = 217 };

// A renderer with a unit box (centre 0, extent 0.5) as its local bounds.
class TestRenderer : public Renderer
{
public:
    explicit TestRenderer(MemLabelId label) : Renderer(label, kRendererMesh) {}
    int GetClassID() const override { return kTestRendererClassID; }
    void Render(int subsetIndex, const VertexChannelBindings& bindings) override;
    void UpdateLocalAABB() override;

    int renderCalls = 0;
};

class MessageRecorder : public Behaviour
{
public:
    explicit MessageRecorder(MemLabelId label) : Behaviour(label) {}
    int GetClassID() const override { return kRecorderClassID; }
    // As a script with "OnWillRenderObject" reports it.
    UInt32 GetSupportedMessages() override { return GameObject::kSupportsOnWillRenderObject; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// "<game object name>:<message>" for every recorded message, in order.
std::vector<std::string>& MessageLog();
// Called after a message is logged, with the receiving game object and the message name.
std::function<void(GameObject&, const std::string&)>& MessageHook();

// Starts the engine classes with the test classes once per process.
void StartRenderingClasses();

// A new active game object at the position, with a test renderer (and a message recorder).
GameObject& NewRendererObject(const char* name, const Vector3f& position, bool recordMessages = true);
TestRenderer& RendererOf(GameObject& gameObject);
// A new active game object with a camera looking along +z from the position: orthographic of the
// given size when size > 0, else a perspective camera of 60 degrees.
Camera& NewCamera(const char* name, const Vector3f& position, float orthographicSize, float depth = 0.0f);
void Destroy(GameObject& gameObject);
// The frame's rendering steps as the player loop runs them: visibility changes, the pending
// renderer updates, the cameras.
void RunFrame();

// Every test starts from an empty scene and an empty log, and destroys what it made.
class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Objects made through the helpers above are destroyed at tear-down unless destroyed before.
    GameObject& Track(GameObject& gameObject);

private:
    std::vector<SInt32> m_Objects;
};

// The same on the headless 64 x 48 ES 2.0 device, inside an open frame (skipped without a context).
class DeviceSceneTest : public SceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    HeadlessDevice m_Headless;
    // The headless device's context and device, which a test may replace.
    std::unique_ptr<gltest::HeadlessGLContext>& m_Context = m_Headless.context;
    GfxDeviceGLES20*& m_Device = m_Headless.device;
};
}
