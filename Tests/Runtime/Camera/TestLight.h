#pragma once
// The test kit's light component, registered under class 108 ("Light") in the rendering test
// programs only. It holds the stored settings a scene's light has (type, colour, intensity, range,
// spot angle, cookie, render mode, culling mask) and keeps the record's derived fields in step
// with them and with its transform: world matrices, final colour, spot cotangent and range factor,
// texture projection and keyword. It joins the light manager's list while enabled and active,
// forgets its cached fixed-function record whenever it is edited or moved, and keeps its halo and
// flare in step.

#include "Runtime/Camera/Light.h"

namespace scenetest
{
enum { kTestLightClassID = 108 };

class TestLight : public Light
{
public:
    explicit TestLight(MemLabelId label) : Light(label) {}
    int GetClassID() const override { return kTestLightClassID; }

    void AddToManager() override;
    void RemoveFromManager() override;

    // Setters as a script edits a light; each one refreshes the derived fields.
    void SetType(int kind);
    void SetColor(const ColorRGBAf& value);
    void SetIntensity(float value);
    void SetRange(float value);
    void SetSpotAngle(float degrees);
    void SetCookie(Texture* texture);
    void SetRenderMode(int mode);
    void SetDrawHalo(bool on);
    void SetFlare(FlareAsset* asset);

    // Derives the record's fields from the stored ones and the transform.
    void UpdateDerivedFields();
};

// Registers the class (once per process); call before the engine's classes start.
void RegisterTestLightClass();
// A new active game object at the position with a light of the kind, turned by the Euler angles
// (degrees) so that its +z axis is the direction it shines in.
TestLight& NewTestLight(int kind, const Vector3f& position, const Vector3f& eulerDegrees = Vector3f(0, 0, 0));
} // namespace scenetest
