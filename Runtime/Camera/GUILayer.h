#pragma once
// Screen-space GUI elements and the camera's GUI layer.
//
// GUIElement (class 133, abstract) is a Behaviour drawn flat over a camera's image, placed by its
// Transform in normalised viewport units plus pixel offsets; GUITexture is the one concrete kind.
// GUILayer (class 92) on a camera's game object makes that camera draw the elements at the end of
// its render, lowest local z first, and answers the scripts' hit tests.
//
// Every enabled element of the process sits in one registry, kept by instance ID (resolved on each
// use, so a destroyed element is simply skipped) in ascending order. Enabling and disabling only
// append to a pending list; the set changes when some camera's GUI layer next renders, never
// during a hit test, so what a hit test sees is what was last drawn. Keeping pointers and
// changing the set at once lost: an element destroyed from a script between two frames would
// leave a dangling entry, and hit tests would find elements not yet drawn.
//
// Main thread only; nothing is locked.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>
#include <set>
#include <vector>

class Camera;

class GUIElement : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUIElement, Behaviour)
public:
    explicit GUIElement(MemLabelId label);

    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws the element into the camera's pixel rectangle.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in the camera's pixel space (y up from the rectangle's bottom).
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    // The point (camera pixel space) lies in the screen rectangle: left and bottom edges inside,
    // right and top edges outside.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

    static void RegisterClassRecord();
};

class GUILayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
public:
    explicit GUILayer(MemLabelId label);

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the pending registry changes, then draws every element whose layer the camera's
    // culling mask holds, lowest local z first. Called by the camera of this game object.
    void Render();
    // The topmost (greatest local z; lower instance ID among equals) element under the screen
    // position in pixels, or null. Layer 2 is never hit.
    GUIElement* HitTest(const Vector2f& screenPosition);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    Camera* GetCamera();
};

class GUIElementRegistry
{
public:
    void QueueAdd(std::int32_t instanceID) { m_Pending.push_back(Change{ true, instanceID }); }
    void QueueRemove(std::int32_t instanceID) { m_Pending.push_back(Change{ false, instanceID }); }
    // Applies the pending changes in arrival order and empties the list.
    void ApplyPendingChanges();
    const std::set<std::int32_t>& GetElements() const { return m_Elements; }
    std::size_t GetPendingCount() const { return m_Pending.size(); }

private:
    struct Change
    {
        bool add;
        std::int32_t instanceID;
    };
    std::set<std::int32_t> m_Elements;
    std::vector<Change> m_Pending;
};

// The process's registry (null outside the class registry's lifetime).
GUIElementRegistry* GetGUIElementRegistry();

// --- What the engine API's bindings (below this library) call of the GUI elements ---
// GUILayer::HitTest of the layer at the screen position; null for none (or another class).
Object* GUILayerHitTest(Object& layer, float x, float y);
// GUIElement::HitTest of the point in the camera's pixel rectangle (GetGUIScreenRect: the whole
// window without a camera).
bool GUIElementHitTest(Object& element, float x, float y, Object* camera);
// GUITexture::SetTexture (null or a texture; another class counts as null).
void GUITextureSetTexture(Object& element, Object* texture);
Rectf GUITextureGetPixelInset(Object& element);
void GUITextureSetPixelInset(Object& element, const Rectf& inset);
