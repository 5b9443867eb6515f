/*
 * Draws the enabled GUI elements in order of local z for the camera on the layer's game object, or
 * finds the one under a point. Elements queue their instance IDs as they are enabled and disabled;
 * Render applies the queue, then sorts and draws, while HitTest walks the same set without
 * applying anything. Both resolve each ID anew and filter by the camera's culling mask. They meet
 * in gRegistry, which exists between GUILayer's InitializeClass and CleanupClass and is therefore
 * checked for null before use.
 */
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <limits>

namespace
{
    GUIElementRegistry* gRegistry = nullptr;

    // Layer 2 ("Ignore Raycast") is never hit.
    const std::uint32_t kIgnoreRaycastLayerBit = 1u << 2;

    // Layers from 32 up are rejected before the shift, which would be undefined for them. With
    // mask 0x20 only layer 5 passes.
    bool LayerInMask(const GameObject& gameObject, std::uint32_t mask)
    {
        const std::uint32_t layer = gameObject.GetLayer();
        return layer < 32 && (mask & (1u << layer)) != 0;
    }

    // The depth is the transform's local z, so a parent's position does not count; an element
    // without a transform sorts at 0.
    float LocalZ(GUIElement& element)
    {
        GameObject* gameObject = element.GetGameObjectPtr();
        Transform* transform =
            gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentExactClassID(ClassID(Transform))) : nullptr;
        return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
    }

    GUIElement* ResolveElement(std::int32_t instanceID)
    {
        Object* object = PPtr<Object>(instanceID, 0).GetObject();
        return object != nullptr && object->IsDerivedFrom(ClassID(GUIElement)) ? static_cast<GUIElement*>(object) : nullptr;
    }
}

GUIElementRegistry* GetGUIElementRegistry()
{
    return gRegistry;
}

// Arrival order decides: add 7, remove 7, add 7 leaves 7 in the set once. Adding an ID twice or
// removing an absent one changes nothing, as the elements are a set.
void GUIElementRegistry::ApplyPendingChanges()
{
    for (const Change& change : m_Pending)
    {
        if (change.add)
            m_Elements.insert(change.instanceID);
        else
            m_Elements.erase(change.instanceID);
    }
    m_Pending.clear();
}

// --- GUIElement ----------------------------------------------------------------------------------

GUIElement::GUIElement(MemLabelId label) : Behaviour(label) {}

void GUIElement::AddToManager()
{
    if (gRegistry != nullptr)
        gRegistry->QueueAdd(GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    if (gRegistry != nullptr)
        gRegistry->QueueRemove(GetInstanceID());
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf r = GetScreenRect(cameraRect);
    // Half-open ranges keep two adjoining rectangles from both claiming their shared edge: with x
    // 10 and width 20, 10 is a hit and 30 is not. A zero or negative size never hits.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

void GUIElement::RegisterClassRecord()
{
    // No factory is given because the class has pure virtual methods and cannot be instantiated.
    RegisterClassWithBases(ClassID(GUIElement), sizeof(GUIElement), nullptr);
}

void RegisterClass_GUIElement()
{
    RegisterClassCallbacks(ClassID(GUIElement), &GUIElement::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(GUIElement);

// --- GUILayer ------------------------------------------------------------------------------------

GUILayer::GUILayer(MemLabelId label) : Behaviour(label) {}

Camera* GUILayer::GetCamera()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->QueryComponentExactClassID(ClassID(Camera))) : nullptr;
}

void GUILayer::Render()
{
    if (gRegistry == nullptr)
        return;
    // Runs ahead of the camera check, so queued changes take effect even if this layer then has no
    // camera to draw for.
    gRegistry->ApplyPendingChanges();
    const std::set<std::int32_t>& ids = gRegistry->GetElements();
    if (ids.empty())
        return;

    dynamic_array<GUIElement*> elements(kMemTempAlloc);
    elements.reserve(ids.size());
    for (std::int32_t id : ids)
        if (GUIElement* element = ResolveElement(id))
            elements.push_back(element);
    std::sort(elements.begin(), elements.end(),
        [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });

    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;
    const std::uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetPixelViewport(true);
    for (GUIElement* element : elements)
    {
        GameObject* gameObject = element->GetGameObjectPtr();
        if (gameObject != nullptr && LayerInMask(*gameObject, mask))
            element->RenderGUIElement(cameraRect);
    }
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = GetCamera();
    if (camera == nullptr || gRegistry == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // Written as a negated conjunction so that a NaN coordinate is turned away as well.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    // Elements are laid out in the camera's rectangle, so the point is measured in it too (the
    // window's size would hit elements where a partial viewport does not draw them).
    const Rectf cameraRect = camera->GetPixelViewport(true);
    // Measured from the rectangle's own corner: in a 400 by 300 viewport, (0.25, 0.5) becomes
    // (100, 150), wherever the viewport lies in the window.
    const Vector2f point(viewport.x * cameraRect.width, viewport.y * cameraRect.height);
    const std::uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerBit;

    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (std::int32_t id : gRegistry->GetElements())
    {
        GUIElement* element = ResolveElement(id);
        if (element == nullptr)
            continue;
        GameObject* gameObject = element->GetGameObjectPtr();
        if (gameObject == nullptr || !LayerInMask(*gameObject, mask))
            continue;
        if (!element->HitTest(point, cameraRect))
            continue;
        const float z = LocalZ(*element);
        // The set runs in ascending ID order, and the strict comparison lets the first of several
        // equal depths stand.
        if (z > bestZ)
        {
            bestZ = z;
            best = element;
        }
    }
    return best;
}

Object* GUILayer::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<GUILayer>(label);
}

void GUILayer::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(GUILayer), sizeof(GUILayer), &GUILayer::CreateInstance);
}

// The elements depend on this callback too, since GUIElement registers none of its own.
void GUILayer::InitializeClass()
{
    if (gRegistry == nullptr)
        gRegistry = new GUIElementRegistry();
}

// The pointer is cleared so that elements disabled later find null and queue nothing.
void GUILayer::CleanupClass()
{
    delete gRegistry;
    gRegistry = nullptr;
}

void RegisterClass_GUILayer()
{
    RegisterClassCallbacks(ClassID(GUILayer), &GUILayer::RegisterClassRecord, &GUILayer::InitializeClass, nullptr,
        &GUILayer::CleanupClass);
}
ORVEL_CLASS_REGISTRATION(GUILayer);
