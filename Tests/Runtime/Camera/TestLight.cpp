/*
 * Keeps a light's derived values in step with its settings: each setter stores one value and then
 * has UpdateDerivedFields rebuild all of them, and a transform change message leads to the same
 * function. Halo and flare follow only while the light is in the manager's list; joining the list
 * builds them and leaving it releases them. The class must be registered before NewTestLight can
 * add the component by its class ID.
 */
#include "Tests/Runtime/Camera/TestLight.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"

#include <cmath>

namespace scenetest
{
void TestLight::AddToManager()
{
    // The light is not in the list yet, so this call skips halo and flare; that is why both are
    // updated separately after joining.
    UpdateDerivedFields();
    Light::AddToManager();
    UpdateHalo();
    UpdateFlare();
}

void TestLight::RemoveFromManager()
{
    // Leaving the list comes first, so a later setter call finds the light unlisted and does not
    // bring back the halo or flare released here.
    Light::RemoveFromManager();
    ReleaseHalo();
    ReleaseFlare();
}

void TestLight::SetFlare(FlareAsset* asset)
{
    flare = asset;
    UpdateDerivedFields();
}

void TestLight::SetDrawHalo(bool on)
{
    drawHalo = on;
    UpdateDerivedFields();
}

void TestLight::SetType(int kind)
{
    type = kind;
    UpdateDerivedFields();
}

void TestLight::SetColor(const ColorRGBAf& value)
{
    color = value;
    UpdateDerivedFields();
}

void TestLight::SetIntensity(float value)
{
    intensity = value;
    UpdateDerivedFields();
}

void TestLight::SetRange(float value)
{
    range = value;
    UpdateDerivedFields();
}

void TestLight::SetSpotAngle(float degrees)
{
    spotAngle = degrees;
    UpdateDerivedFields();
}

void TestLight::SetCookie(Texture* texture)
{
    cookie = texture;
    UpdateDerivedFields();
}

void TestLight::SetRenderMode(int mode)
{
    renderMode = mode;
    UpdateDerivedFields();
}

void TestLight::UpdateDerivedFields()
{
    // Without a game object or transform, the matrix and position keep their last values while the
    // rest is still derived.
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        if (Transform* transform = gameObject->QueryComponent<Transform>())
        {
            transform->GetWorldToLocalMatrixNoScale(worldToLight);
            worldPosition = transform->GetPosition();
        }
    }

    // Colour x intensity x 2; red, green and blue in linear space when rendering is linear.
    ColorRGBAf c = color;
    // The conversion must come before the scaling, because the gamma curve is not linear. Alpha is
    // scaled but never converted.
    if (GetActiveColorSpace() == 1)
    {
        c.r = GammaToLinearSpace(c.r);
        c.g = GammaToLinearSpace(c.g);
        c.b = GammaToLinearSpace(c.b);
    }
    const float scale = intensity * 2.0f;
    finalColor = ColorRGBAf(c.r * scale, c.g * scale, c.b * scale, c.a * scale);

    // The far corners of the cone lie at range along the axis and range / cotangent to each side.
    spotCotangent = 1.0f / std::tan(spotAngle * 0.5f * kDeg2Rad);
    spotRangeFactor = std::sqrt(1.0f + 2.0f / (spotCotangent * spotCotangent));

    lightTexture = cookie;
    switch (type)
    {
        case kLightSpot:
            textureProjection = kLightProjectionPerspective;
            keyword = 0;
            break;
        case kLightDirectional:
            textureProjection = kLightProjectionTiled;
            keyword = cookie != nullptr ? 2 : 1;
            break;
        // Every kind other than spot and directional is handled here as a light with range.
        default:
            textureProjection = kLightProjectionRangeScaled;
            keyword = cookie != nullptr ? 4 : 3;
            break;
    }
    InvalidateFixedFunctionLight();
    // Setters may run before the light has joined the list, and then there is no halo or flare to
    // refresh.
    if (GetGameObjectPtr() != nullptr && GetListNode().IsInList())
    {
        UpdateHalo();
        UpdateFlare();
    }
}

namespace
{
    Object* CreateTestLight(MemLabelId label, ObjectCreationMode)
    {
        return NewObjectWithLabel<TestLight>(label);
    }

    void OnTransformChanged(Object* receiver, int, MessagePayload&)
    {
        // The cast holds because the handler is registered for this class ID alone.
        static_cast<TestLight*>(receiver)->UpdateDerivedFields();
    }

    void RegisterRecord()
    {
        RegisterClass(kTestLightClassID, ClassID(Behaviour), "Light", int(sizeof(TestLight)), &CreateTestLight, false);
    }

    void Initialize()
    {
        RegisterMessageHandler(kTestLightClassID, kTransformChanged, &OnTransformChanged, kMessageKindInt);
    }
} // namespace

void RegisterTestLightClass()
{
    RegisterClassCallbacks(kTestLightClassID, &RegisterRecord, &Initialize, nullptr, nullptr);
}

TestLight& NewTestLight(int kind, const Vector3f& position, const Vector3f& eulerDegrees)
{
    GameObject* gameObject = NewGameObjectWithTransform("Light");
    Transform& transform = *gameObject->QueryComponent<Transform>();
    transform.SetPosition(position);
    transform.SetRotation(EulerToQuaternion(eulerDegrees * kDeg2Rad));
    // The transform is placed first, so the light derives its matrix from the final position and
    // rotation as soon as it joins.
    TestLight& light = *static_cast<TestLight*>(AddComponent(*gameObject, kTestLightClassID));
    light.SetType(kind);
    return light;
}
} // namespace scenetest
