/*
 * Implements the longer Vector3f operations: stepping or turning one vector towards another,
 * finding a perpendicular, and normalising with protection against overflow. RotateTowards hands
 * degenerate inputs to MoveTowards and uses PerpendicularUnitVector when the two directions are
 * opposite.
 */
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix3x3.h"

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDistanceDelta)
{
    const Vector3f delta = target - current;
    const float sqrDelta = SqrMagnitude(delta);
    // Comparing squares needs no root when the target is in reach. From (0, 0, 0) to (3, 4, 0)
    // with limit 2, 25 > 4, so the step is 2/5 of delta: (1.2, 1.6, 0).
    if (sqrDelta > maxDistanceDelta * maxDistanceDelta)
    {
        const float length = std::sqrt(sqrDelta);
        if (length > kVectorEpsilon)
            return current + delta / length * maxDistanceDelta;
        return current;
    }
    return target;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    const float currentLength = Magnitude(current);
    const float targetLength = Magnitude(target);
    if (currentLength <= kVectorEpsilon || targetLength <= kVectorEpsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);

    const Vector3f currentDir = current / currentLength;
    const Vector3f targetDir = target / targetLength;
    const float dot = Dot(currentDir, targetDir);
    // Nearly parallel directions have a cross product close to zero, which could not be normalised
    // into an axis below.
    if (dot > 0.99999f)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Matrix3x3f rotation;
    if (dot < -0.99999f)
    {
        // Opposite directions span no unique plane, so any perpendicular serves as the axis.
        const Vector3f axis = PerpendicularUnitVector(currentDir);
        rotation.SetAxisAngle(axis, maxRadiansDelta);
    }
    else
    {
        const Vector3f axis = Normalize(Cross(currentDir, targetDir));
        const float angle = std::min(std::acos(dot), maxRadiansDelta);
        rotation.SetAxisAngle(axis, angle);
    }

    const float deltaLength = targetLength - currentLength;
    float length;
    // The length moves either way without passing the target: with limit 1, 2 towards 5 gives 3,
    // and 5 towards 2 gives 4.
    if (deltaLength > 0.0f)
        length = currentLength + std::min(deltaLength, maxMagnitudeDelta);
    else
        length = currentLength - std::min(-deltaLength, maxMagnitudeDelta);
    return rotation.MultiplyVector3(currentDir) * length;
}

Vector3f PerpendicularUnitVector(const Vector3f& n)
{
    // For unit n, a large z guarantees y² + z² above one half; otherwise x² + y² is at least about
    // one half. Either divisor thus stays well away from zero.
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeByLargestComponent(const Vector3f& v, float& outScale, float& outLargest)
{
    float c[3];
    float a[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = std::fabs(v[i]);
        c[i] = a[i] < kVectorEpsilon ? 0.0f : v[i];
        if (c[i] == 0.0f)
            a[i] = 0.0f;
    }

    int dominant;
    // The strict comparisons resolve ties to the lower index.
    if (a[1] > a[0])
        dominant = a[2] > a[1] ? 2 : 1;
    else
        dominant = a[2] > a[0] ? 2 : 0;

    const float largest = a[dominant];
    if (largest == 0.0f)
    {
        outScale = 0.0f;
        outLargest = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    const int o1 = (dominant + 1) % 3;
    const int o2 = (dominant + 2) % 3;
    const float r1 = c[o1] / largest;
    const float r2 = c[o2] / largest;
    // Both ratios lie in -1 .. 1, so the sum stays within 1 .. 3. For (3, 0, 4) they are 0.75 and
    // 0, scale is 0.8 and the result (0.6, 0, 0.8).
    const float scale = 1.0f / std::sqrt(r1 * r1 + r2 * r2 + 1.0f);

    Vector3f result;
    result[dominant] = c[dominant] < 0.0f ? -scale : scale;
    result[o1] = r1 * scale;
    result[o2] = r2 * scale;
    outScale = scale;
    outLargest = largest;
    return result;
}

Vector3f NormalizeByLargestComponent(const Vector3f& v, float& outReciprocalLength)
{
    float scale, largest;
    const Vector3f result = NormalizeByLargestComponent(v, scale, largest);
    outReciprocalLength = scale / largest;
    return result;
}
