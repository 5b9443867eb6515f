#pragma once
// CameraRegistry: which cameras exist and in which order they draw. Screen cameras and cameras
// with a target texture sit in two lists of instance IDs, each ascending by depth (equal depths
// keep registration order); IDs are resolved at each use, so a destroyed camera still listed is
// skipped. While a pass over a list runs, registrations and unregistrations wait in pending lists
// and are applied when the pass ends, so scripts called during rendering may enable, disable or
// retarget cameras. The camera being culled or rendered is the current camera; it stays current
// until its render ends even when it is unregistered from inside it.
//
// One per process, created and destroyed with the GraphicsSettings class. Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/Rect.h"

class Renderable;

class CameraRegistry
{
public:
    CameraRegistry();
    ~CameraRegistry();
    CameraRegistry(const CameraRegistry&) = delete;
    CameraRegistry& operator=(const CameraRegistry&) = delete;

    void Register(Camera& camera);
    void Unregister(Camera& camera);
    void ApplyPendingChanges();

    void RenderTextureCameras();
    void RenderScreenCameras();

    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const RectInt& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const RectInt& viewport) { m_CurrentViewport = viewport; }

    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    bool IsRendering() const { return m_Rendering; }

    // Objects drawn by the render loops when they reach their queue.
    void AddRenderable(Renderable* renderable, int queue);
    void RemoveRenderable(Renderable* renderable);
    const std::multimap<int, Renderable*>& GetRenderables() const { return m_Renderables; }

    void AddOnRenderObject(ListNode<Behaviour>& node) { m_RenderObjectScripts.push_back(node); }
    void CallOnRenderObject();

    const std::vector<SInt32>& GetScreenCameras() const { return m_ScreenCameras; }
    const std::vector<SInt32>& GetTextureCameras() const { return m_TextureCameras; }

private:
    void RenderList(const std::vector<SInt32>& list, bool screen);

    Camera* m_CurrentCamera;
    // The camera whose render is under way; it stays current until the render ends.
    Camera* m_RenderingCamera;
    std::vector<SInt32> m_ScreenCameras;
    std::vector<SInt32> m_TextureCameras;
    std::vector<SInt32> m_PendingAdds;
    std::vector<SInt32> m_PendingRemoves;
    bool m_Rendering;
    Rectf m_WindowRect;
    RectInt m_CurrentViewport;
    std::multimap<int, Renderable*> m_Renderables;
    List<Behaviour> m_RenderObjectScripts;
};

CameraRegistry& GetCameraRegistry();
CameraRegistry* GetCameraRegistryPtr();
void CreateCameraRegistry();
void DestroyCameraRegistry();
