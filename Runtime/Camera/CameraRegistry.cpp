/*
 * Keeps the cameras in drawing order and takes them through a frame. The player loop calls
 * RenderCameras, which runs the texture-camera pass and then the screen pass; RenderList culls and
 * renders each enabled camera while m_CurrentCamera points at it. The m_Rendering flag decides
 * whether Register and Unregister edit the lists or queue the change, and ApplyPendingChanges
 * replays the queue once a pass has cleared the flag. Static initializers at the end hook up the
 * frame step and the lookups that texture code calls.
 */
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Textures/TextureUpperServices.h"

#include <algorithm>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

namespace
{
    CameraRegistry* gCameraRegistry = nullptr;

    Camera* ResolveCamera(SInt32 instanceID)
    {
        return PPtr<Camera>(instanceID, 0).GetObject();
    }

    void Erase(std::vector<SInt32>& list, SInt32 id)
    {
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }

    // Before the first listed camera of greater depth; equal depths keep registration order.
    void InsertByDepth(std::vector<SInt32>& list, Camera& camera)
    {
        const float depth = camera.GetDepth();
        // With depths 0, 1 and 5 listed, a camera of depth 1 goes in before the 5. When none is
        // deeper, find_if yields end() and the camera goes last. A listed ID whose camera is gone
        // never marks the spot.
        auto at = std::find_if(list.begin(), list.end(), [depth](SInt32 id) {
            const Camera* listed = ResolveCamera(id);
            return listed != nullptr && listed->GetDepth() > depth;
        });
        list.insert(at, camera.GetInstanceID());
    }
}

CameraRegistry& GetCameraRegistry()
{
    // CreateCameraRegistry must have run before this call; GetCameraRegistryPtr is the form for
    // callers that may run without a registry.
    return *gCameraRegistry;
}

CameraRegistry* GetCameraRegistryPtr()
{
    return gCameraRegistry;
}

void CreateCameraRegistry()
{
    if (gCameraRegistry == nullptr)
        gCameraRegistry = new CameraRegistry();
}

void DestroyCameraRegistry()
{
    delete gCameraRegistry;
    gCameraRegistry = nullptr;
}

CameraRegistry::CameraRegistry()
    : m_CurrentCamera(nullptr), m_RenderingCamera(nullptr), m_Rendering(false), m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f)
{
    m_CurrentViewport.width = 128;
    m_CurrentViewport.height = 128;
}

CameraRegistry::~CameraRegistry() = default;

void CameraRegistry::Register(Camera& camera)
{
    const SInt32 id = camera.GetInstanceID();
    // The latest request wins: Register and Unregister both take the ID out of the two pending
    // lists before queuing it, so it sits in at most one.
    if (m_Rendering)
    {
        Erase(m_PendingRemoves, id);
        Erase(m_PendingAdds, id);
        m_PendingAdds.push_back(id);
        return;
    }
    Erase(m_PendingAdds, id);
    Erase(m_PendingRemoves, id);
    // Taken out of both lists first, so a repeated call re-sorts the camera after a depth change,
    // or moves it after a change of target, without listing it twice.
    Erase(m_ScreenCameras, id);
    Erase(m_TextureCameras, id);
    InsertByDepth(camera.HasTargetTexture() ? m_TextureCameras : m_ScreenCameras, camera);
}

void CameraRegistry::Unregister(Camera& camera)
{
    const SInt32 id = camera.GetInstanceID();
    Erase(m_PendingAdds, id);
    Erase(m_PendingRemoves, id);
    if (m_Rendering)
        m_PendingRemoves.push_back(id);
    else
    {
        Erase(m_ScreenCameras, id);
        Erase(m_TextureCameras, id);
    }
    // A camera unregistered during its own render stays current until that render ends.
    if (m_CurrentCamera == &camera && m_RenderingCamera != &camera)
        m_CurrentCamera = m_ScreenCameras.empty() ? nullptr : ResolveCamera(m_ScreenCameras.front());
}

void CameraRegistry::ApplyPendingChanges()
{
    std::vector<SInt32> removes;
    // Walks a local copy, because Unregister and Register erase from the member lists and would
    // invalidate the iteration. m_Rendering must already be false, or each call would only queue
    // its change again.
    removes.swap(m_PendingRemoves);
    for (SInt32 id : removes)
    {
        if (Camera* camera = ResolveCamera(id))
            Unregister(*camera);
        else
        {
            // Unregister needs a live camera; for a destroyed one the ID is enough to clear the
            // lists.
            Erase(m_ScreenCameras, id);
            Erase(m_TextureCameras, id);
        }
    }
    std::vector<SInt32> adds;
    adds.swap(m_PendingAdds);
    for (SInt32 id : adds)
        if (Camera* camera = ResolveCamera(id))
            Register(*camera);
}

void CameraRegistry::RenderList(const std::vector<SInt32>& source, bool screen)
{
    // The list may not change during the pass (registrations wait), but walk a copy all the same.
    const std::vector<SInt32> list = source;
    RendererScene* scene = GetRendererScenePtr();
    for (SInt32 id : list)
    {
        if (screen && scene != nullptr)
            scene->SetupOcclusionDataIfDirty();
        // Resolved only when its turn comes, since scripts run by an earlier camera may have
        // destroyed this one.
        Camera* camera = ResolveCamera(id);
        m_CurrentCamera = camera;
        if (camera != nullptr && camera->GetEnabled())
        {
            m_RenderingCamera = camera;
            // The pre-cull message sent from here may disable the camera, so GetEnabled is asked
            // again before Render.
            camera->CullDefault();
            if (camera->GetEnabled())
                camera->Render(Camera::kRenderFlagFromRegistry, nullptr, "");
            m_RenderingCamera = nullptr;
        }
        // Removals deferred during this camera's cull and render are applied now, after texture
        // cameras as well as screen cameras.
        if (scene != nullptr)
            scene->ApplyPendingRemovals();
    }
}

void CameraRegistry::RenderTextureCameras()
{
    m_Rendering = true;
    // Each camera's Render stores its own viewport in the registry; putting the old one back keeps
    // a texture camera's size from staying current.
    const RectInt savedViewport = m_CurrentViewport;
    RenderList(m_TextureCameras, false);
    m_CurrentViewport = savedViewport;
    // Cleared before the pending changes are applied, so that they reach the lists: a screen
    // camera enabled by a script in this pass is listed when the screen pass starts.
    m_Rendering = false;
    ApplyPendingChanges();
}

void CameraRegistry::RenderScreenCameras()
{
    m_Rendering = true;
    RenderList(m_ScreenCameras, true);
    m_Rendering = false;
    ApplyPendingChanges();
}

void CameraRegistry::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (SInt32 id : m_ScreenCameras)
    {
        Camera* camera = ResolveCamera(id);
        if (camera != nullptr)
            camera->ResetAspectIfImplicit();
    }
}

void CameraRegistry::AddRenderable(Renderable* renderable, int queue)
{
    // The upper_bound hint puts the new entry after those of the same queue, so equal queues keep
    // insertion order.
    m_Renderables.insert(m_Renderables.upper_bound(queue), std::make_pair(queue, renderable));
}

void CameraRegistry::RemoveRenderable(Renderable* renderable)
{
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

void CameraRegistry::CallOnRenderObject()
{
    if (m_RenderObjectScripts.empty())
        return;
    // A cursor node walks the list, so a script may unlink itself or others during its call.
    ListNode<Behaviour> cursor;
    cursor.InsertBefore(*m_RenderObjectScripts.front());
    while (cursor.GetNext() != m_RenderObjectScripts.end())
    {
        ListNode<Behaviour>* node = cursor.GetNext();
        // The cursor steps past the node before the call. With A and B listed it stands between
        // them while A runs, so A can unlink itself and B still comes next.
        cursor.InsertBefore(*node->GetNext());
        if (Behaviour* behaviour = node->GetData())
            static_cast<MonoBehaviour*>(behaviour)->CallOnRenderObject();
    }
    cursor.RemoveFromList();
}

// --- Entry points -------------------------------------------------------------------------------

void RenderCameras()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr)
        return;
    // Texture cameras go first, so screen cameras can sample what was drawn this frame.
    registry->RenderTextureCameras();
    registry->RenderScreenCameras();
    // At the latest when the frame's camera passes end, deferred removals are applied.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ApplyPendingRemovals();
}

void CameraRegistrySetWindowRect(float x, float y, float width, float height)
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->SetWindowRect(Rectf(x, y, width, height));
}

void RenderManagerAddOnRenderObject(ListNode<Behaviour>& node)
{
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->AddOnRenderObject(node);
}

bool CameraRegistryGetWindowRect(Rectf& out)
{
    const CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr)
        return false;
    out = registry->GetWindowRect();
    return true;
}

bool GetCurrentCameraView(CurrentCameraView& out)
{
    const CameraRegistry* registry = GetCameraRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return false;
    out.pixelViewport = camera->GetPixelViewport(true);
    out.renderTargetRect = camera->GetRenderTargetRect();
    out.projection = camera->GetProjectionMatrix();
    out.hdr = camera->IsHDRThisRender();
    return true;
}

namespace
{
    // The frame's rendering draws the cameras while the device is usable.
    const bool gCameraRegistryPlayerLoopStepRegistered = RegisterPlayerLoopStep(kPlayerLoopRenderCameras, &RenderCameras);
    // Render textures and grab passes (below the cameras) read the camera being rendered.
    const bool gCurrentCameraServicesFilled = [] {
        // The assignment runs during static initialization; the bool only gives it an initializer
        // to run in.
        GetCurrentCameraServices().getCurrentCameraView = &GetCurrentCameraView;
        return true;
    }();
}

namespace
{
    // Render textures set the back buffer's viewport, and the temporary pool sizes viewport-sized
    // textures, from the cameras.
    const bool gCameraRegistryTextureServicesFilled = [] {
        TextureUpperServices& services = GetTextureUpperServices();
        services.getCameraWindowRect = &CameraRegistryGetWindowRect;
        return true;
    }();
}
