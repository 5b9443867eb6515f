#pragma once
// What the shadow tests of both render paths share: the quality level they start from, GLSL ES
// program variants and a shadow-caster pass that writes depth (depth maps) and, for point lights,
// the distance to the light over its range into every channel of the cube.

#include "Runtime/Misc/QualitySettings.h"

#include <string>

namespace scenetest
{
// Hard shadows within 50 units, close fit, the finest maps, one cascade.
inline void UseShadowTestQuality(QualitySetting& level)
{
    level.shadows = 1;
    level.shadowDistance = 50.0f;
    level.shadowProjection = 0;
    level.shadowResolution = 3;
    level.shadowCascades = 1;
}

// One GLSL ES variant for the keywords, its vertex and fragment halves.
inline std::string ShadowProgram(const char* keywords, const std::string& vertex, const std::string& fragment)
{
    return std::string("SubProgram \"gles \" { Keywords { ") + keywords + " } \"!!GLES\n#ifdef VERTEX\n" + vertex +
        "\n#endif\n#ifdef FRAGMENT\n" + fragment + "\n#endif\n\" }\n";
}

// The empty fragment-program block that goes with the variants' keywords.
inline std::string EmptyFragmentPrograms(const char* const* keywords, int count)
{
    std::string text = "Program \"fp\" {\n";
    for (int i = 0; i < count; ++i)
        text += std::string("SubProgram \"gles \" { Keywords { ") + keywords[i] + " } \"!!GLES\" }\n";
    return text + "}\n";
}

inline std::string ShadowCasterPass()
{
    const char* keywords[2] = { "\"SHADOWS_DEPTH\"", "\"SHADOWS_CUBE\"" };
    const std::string vertex =
        "attribute vec4 _glesVertex; uniform mat4 glstate_matrix_mvp; uniform mat4 _Object2World;\n"
        "uniform vec4 _LightPositionRange; varying highp vec3 vToLight;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; vToLight = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz; }";
    return std::string("Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Cull Off\nProgram \"vp\" {\n") +
        ShadowProgram(keywords[0], vertex, "varying highp vec3 vToLight; void main() { gl_FragColor = vec4(1.0); }") +
        ShadowProgram(keywords[1], vertex,
            "uniform highp vec4 _LightPositionRange; varying highp vec3 vToLight;\n"
            "void main() { gl_FragColor = vec4(length(vToLight) * _LightPositionRange.w); }") +
        "}\n" + EmptyFragmentPrograms(keywords, 2) + "}\n";
}
} // namespace scenetest
