#pragma once
// The falloff curve of point and spot lights, x being a squared distance divided by the squared
// range: 1 / (1 + 25 x), faded linearly to 0 between x = 0.64 and x = 1. A pure function in
// single precision (the built-in falloff texture is filled from it).

inline float LightAttenuationCurve(float x)
{
    // The constants are the floats just above 0.64 and below -0.36, as the curve was tuned.
    const float kFadeStart = 0.64000005f;
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < kFadeStart)
        return a;
    if (x > 1.0f)
        return 0.0f;
    return a * ((x - kFadeStart) / -0.35999995f + 1.0f);
}
