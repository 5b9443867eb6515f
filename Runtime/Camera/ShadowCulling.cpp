/*
 * Tests boxes against the record's shadow sphere or far plane, and supplies the offset factor that
 * CalculateShadowSphere uses to place that sphere.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/Sphere.h"

#include <algorithm>

float GetShadowSphereOffsetFactor(float fieldOfView)
{
    return 0.4f * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

bool IsInShadowRange(const ShadowCullData& data, const AABB& box)
{
    if (data.useSphere)
    {
        // A centre inside the sphere already proves overlap, which spares the box test.
        if (SqrMagnitude(box.GetCenter() - data.sphereCenter) < data.sphereRadiusSq)
            return true;
        return IntersectAABBSphere(box, Sphere(data.sphereCenter, data.sphereRadius));
    }
    return IntersectAABBPlanes(box, &data.shadowPlanes[5], 1);
}
