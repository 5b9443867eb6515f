/*
 * Builds the GLSL ES source of a vertex and a fragment shader that reproduce fixed-function
 * lighting, texture stages, fog and alpha test for a given FixedFunctionState. Each generator
 * walks the state once and appends text to a string, declarations first and then main(), since
 * GLSL needs names declared before use. The two shaders meet through varyings whose names and
 * types are chosen by the same conditions in both generators, so both must be called with the same
 * state and changed together. Nothing is kept between calls and no GL call is made; combiner
 * values without a translation are logged and replaced by a constant.
 */
#include "Runtime/GfxDevice/opengles20/ShaderGeneratorGLES20.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
const char* const kMVPName = "glstate_matrix_mvp";
const char* const kModelViewName = "glstate_matrix_modelview0";

std::string Num(int value)
{
    return std::to_string(value);
}

std::string TextureMatrixName(int stage)
{
    return "glstate_matrix_texture" + Num(stage);
}

// Clamps the unit count to 0..kFixedFunctionMaxStages, so -1 gives 0. Both generators index the
// per-stage arrays with the result and must agree on it, or the fragment shader would read
// varyings the vertex shader never declared.
int StageCount(const FixedFunctionState& state)
{
    if (state.texUnitCount < 0)
        return 0;
    return state.texUnitCount < kFixedFunctionMaxStages ? state.texUnitCount : kFixedFunctionMaxStages;
}

// ------------------------------------------------------------------------------------------------
// Vertex shader

void AppendLightingFunctions(std::string& s, const std::string& diffuse, bool specular)
{
    s += "struct LightSourceParameters {\n";
    s += "    vec4 diffuse;\n";
    s += "    vec4 position;\n";
    s += "    vec3 spotDirection;\n";
    s += "    vec4 atten;\n";
    s += "};\n";
    s += "uniform vec4 glstate_lightmodel_ambient;\n";
    // All four sets are declared whatever the light count is; main() reads just the sets of the
    // lights in use.
    for (int k = 0; k < 4; ++k)
    {
        s += "uniform vec4 orvel_LightColor" + Num(k) + ";\n";
        s += "uniform vec4 orvel_LightPosition" + Num(k) + ";\n";
        s += "uniform vec4 glstate_light" + Num(k) + "_spotDirection;\n";
        s += "uniform vec4 orvel_LightAtten" + Num(k) + ";\n";
    }
    s += "uniform mat3 _glesNormalMatrix;\n";

    s += "\nvec3 direction (vec4 from, vec4 to)\n";
    s += "{\n";
    // Homogeneous difference that avoids a division: with both w at 1 it is plain to - from, and
    // with to.w at 0 it is to.xyz scaled by from.w, a pure direction.
    s += "    return (to.xyz * from.w - from.xyz * to.w);\n";
    s += "}\n";

    s += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n";
    s += "{\n";
    s += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    s += "    vec3 color = NdotL * " + diffuse + ".rgb * light.diffuse.rgb;\n";
    if (specular)
    {
        s += "    if (NdotL > 0.0)\n";
        s += "    {\n";
        // The half vector uses a constant +Z as the direction to the viewer in eye space, so
        // highlights need no eye position and directional lights can do without one.
        s += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
        s += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
        s += "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n";
        s += "    }\n";
    }
    s += "    return color;\n";
    s += "}\n";

    s += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
    s += "{\n";
    // Used as it is, without normalizing, so a directional light's position must already hold a
    // unit vector pointing towards the light.
    s += "    vec3 dirToLight = light.position.xyz;\n";
    s += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    s += "}\n";

    // Shared by point and spot lights. Attenuation is taken from the unnormalized vector, so
    // normalizing has to come after it. Example: eye (1,2,3,1) and light (4,2,3,1) give (3,0,0),
    // distSqr 9, and with atten.z 0.5 att is 1 / 5.5, about 0.18.
    const char* const commonOpening =
        "{\n"
        "    vec3 dirToLight = direction(eyePosition, light.position);\n"
        "    float distSqr = dot(dirToLight, dirToLight);\n"
        "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n";

    s += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n";
    s += commonOpening;
    s += "    dirToLight *= inversesqrt(distSqr);\n";
    s += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    s += "}\n";

    s += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n";
    s += commonOpening;
    s += "    dirToLight *= inversesqrt(distSqr);\n";
    s += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    // atten.x is the cosine at which the cone fades to zero and atten.y the slope inside it: rho
    // 0.9 with x 0.8 and y 5 gives 0.5. rho is measured against the vector towards the light, so
    // spotDirection must point back along the beam.
    s += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    s += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    s += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    s += "}\n";
}
} // namespace

// Emits declarations, then main(): position, texture coordinates per stage, fog, and finally
// v_color. Lighting is computed per vertex, so the fragment shader sees just the interpolated
// colour.
std::string GenerateFixedFunctionVertexShader(const FixedFunctionState& state)
{
    const int stages = StageCount(state);
    // Point lights, spot lights and cube reflection read eyePosition. When onlyDirectionalLights
    // is set, GetLightType must give 1 for each light used, otherwise main() would name an
    // eyePosition that was not declared.
    bool needsEyePosition = state.lightingEnabled && state.lightCount >= 1 && !state.onlyDirectionalLights;
    for (int j = 0; j < stages; ++j)
        needsEyePosition |= state.texUnitTexGen[j] == kTexGenCubeReflect;

    std::string s;
    s.reserve(4096);
    s += "uniform highp mat4 ";
    s += kMVPName;
    s += ";\n";
    if (needsEyePosition)
    {
        s += "uniform highp mat4 ";
        s += kModelViewName;
        s += ";\n";
    }
    s += "attribute highp vec4 _glesVertex;\n";
    s += "attribute mediump vec3 _glesNormal;\n";
    s += state.useUniformColor ? "uniform lowp vec4 _glesFFColor;\n" : "attribute lowp vec4 _glesColor;\n";
    s += "varying lowp vec4 v_color;\n";
    if (state.fogMode > 0)
    {
        s += "uniform highp vec4 _glesFogParams;\n";
        s += "uniform lowp  vec4 _glesFogColor;\n";
        s += "varying lowp  vec4 _glesFogColorPreMul;\n";
        s += "varying lowp  vec4 _glesFogVar;\n";
    }

    for (int j = 0; j < stages; ++j)
    {
        s += "attribute ";
        s += state.StageUsesMatrix(j) ? "highp" : "mediump";
        s += " vec4 _glesMultiTexCoord" + Num(j) + ";\n";
        // The same three-way choice is made in the fragment generator. Object texgen passes all
        // four components under another name because its divide by w is done per pixel.
        if (state.texUnitCube[j])
            s += "varying highp vec3 v_texCoord" + Num(j) + ";\n";
        else if (state.texUnitTexGen[j] == kTexGenObject)
            s += "varying highp vec4 v_texGenObjCoord" + Num(j) + ";\n";
        else
            s += "varying mediump vec2 v_texCoord" + Num(j) + ";\n";
        // Cube stages multiply by the texture matrix in main() even when StageUsesMatrix is false,
        // so they need the uniform too.
        if (state.StageUsesMatrix(j) || state.texUnitCube[j])
            s += "uniform highp mat4 " + TextureMatrixName(j) + ";\n";
    }

    // Colour material swaps the material uniform for the vertex colour simply by changing the
    // pasted expression; vertexColor is a local of main() and a parameter of the lighting
    // functions.
    const std::string ambient = state.colorMaterialAmbientDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";
    const std::string diffuse = state.colorMaterialAmbientDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";
    const std::string emission = state.colorMaterialEmission ? "vertexColor" : "_glesFrontMaterial.emission";

    if (state.lightingEnabled)
    {
        s += "struct LightModelParameters {\n";
        s += "    vec4 ambient;\n";
        s += "};\n";
        s += "struct MaterialParameters {\n";
        s += "    vec4 emission;\n";
        s += "    vec4 ambient;\n";
        s += "    vec4 diffuse;\n";
        s += "    vec4 specular;\n";
        s += "    float shininess;\n";
        s += "};\n";
        s += "uniform LightModelParameters _glesLightModel;\n";
        s += "uniform MaterialParameters _glesFrontMaterial;\n";
        // With lighting on but no lights, the functions are left out and main() adds up emission
        // and ambient alone.
        if (state.lightCount >= 1)
            AppendLightingFunctions(s, diffuse, state.specularEnabled);
    }

    s += "\nvoid main()\n";
    s += "{\n";
    s += "    gl_Position = ";
    s += kMVPName;
    s += " * _glesVertex;\n";
    s += state.useUniformColor ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n";
    if (needsEyePosition)
    {
        s += "    highp vec4 eyePosition  = ";
        s += kModelViewName;
        s += " * _glesVertex;\n";
    }

    for (int k = 0; k < stages; ++k)
    {
        const std::string n = Num(k);
        if (state.texUnitCube[k])
        {
            s += "    v_texCoord" + n + " = vec3(" + TextureMatrixName(k) + " * _glesMultiTexCoord" + n + ");\n";
            if (state.texUnitTexGen[k] == kTexGenCubeReflect)
            {
                // The braces give n its own scope, so several reflecting stages can each declare
                // it. The matrix-transformed texture coordinate serves as the normal, and the
                // varying is then overwritten with the reflected vector.
                s += "{\n";
                s += "    vec3 n = v_texCoord" + n + ".xyz;\n";
                s += "    v_texCoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
                s += "}\n";
            }
        }
        else if (state.texUnitTexGen[k] == kTexGenObject)
        {
            s += "    v_texGenObjCoord" + n + " = (" + TextureMatrixName(k) + " * _glesMultiTexCoord" + n + ").xyzw;\n";
        }
        else if (state.StageUsesMatrix(k))
        {
            s += "    vec4 tmpTexCoord" + n + " = (" + TextureMatrixName(k) + " * _glesMultiTexCoord" + n + ").xyzw;\n";
            s += "    v_texCoord" + n + " = tmpTexCoord" + n;
            // The projective divide happens per vertex here: a transformed coordinate (2,4,0,2) is
            // passed on as (1,2).
            s += state.StageIsProjective(k) ? ".xy / tmpTexCoord" + n + ".w;\n" : std::string(".xy;\n");
        }
        else
        {
            s += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xy;\n";
        }
    }

    // Shared end of the two exponential modes. Setting _glesFogVar.a to 1 makes the premultiplied
    // fog alpha 0, so fog never alters the fragment's alpha. The fog colour is weighted here so
    // that the fragment shader needs one multiply and one add.
    const char* const fogTail =
        "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n"
        "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
    switch (state.fogMode)
    {
        // Squared exponential fog: the scaled depth is squared before fogTail negates it, so a
        // scaled depth of 2 leaves exp2(-4), or 1/16, of the surface colour.
        case 3:
            s += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
            s += "    _patchFog = _patchFog * _patchFog;\n";
            s += fogTail;
            break;
        // Plain exponential fog: _glesFogParams.y at 0.5 and a depth of 2 give exp2(-1), so half
        // of the surface colour remains.
        case 2:
            s += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
            s += fogTail;
            break;
        // Linear fog as slope and offset: z at -0.1 and w at 1 give a factor of 0.5 at depth 5,
        // clamped to 0..1 outside the fog range.
        case 1:
            s += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
            s += "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
            break;
        default:
            break;
    }

    if (!state.lightingEnabled)
    {
        s += "    v_color = vertexColor;\n";
    }
    else
    {
        s += "    vec3 color        = " + emission + ".rgb + " + ambient + ".rgb * _glesLightModel.ambient.rgb;\n";
        if (state.lightCount >= 1)
        {
            s += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            // Capped at 4 because that is how many sets of light uniforms AppendLightingFunctions
            // declares.
            const int lights = state.lightCount < 4 ? state.lightCount : 4;
            for (int k = 0; k < lights; ++k)
            {
                const std::string n = Num(k);
                s += "    LightSourceParameters light" + n + ";\n";
                s += "    light" + n + ".diffuse = orvel_LightColor" + n + ";\n";
                s += "    light" + n + ".position = orvel_LightPosition" + n + ";\n";
                s += "    light" + n + ".spotDirection = glstate_light" + n + "_spotDirection.xyz;\n";
                s += "    light" + n + ".atten = orvel_LightAtten" + n + ";\n";
                // Type 0 is a spot light, 1 a directional light and any other value a point light.
                // Each function clamps its own result to 0..1 before it is added.
                switch (state.GetLightType(k))
                {
                    case 0: s += "    color += computeSpotLight(light" + n + ", eyePosition, eyeNormal, vertexColor);\n"; break;
                    case 1: s += "    color += computeDirLight(light" + n + ", eyeNormal, vertexColor);\n"; break;
                    default: s += "    color += computePointLight(light" + n + ", eyePosition, eyeNormal, vertexColor);\n"; break;
                }
            }
        }
        // Alpha comes from the diffuse source alone; lights change just the colour.
        s += "    float alpha = " + diffuse + ".a;\n";
        s += "    v_color = vec4(color, alpha);\n";
    }
    s += "}\n";
    return s;
}

// ------------------------------------------------------------------------------------------------
// Fragment shader

namespace
{
// Which components of the stage result a combiner line writes; it decides the suffix of the
// target, the GLSL type of constants and the swizzle of the arguments, which must agree for the
// line to compile.
enum CombinerPart
{
    kPartWhole,
    kPartRGB,
    kPartAlpha
};

const char* PartSuffix(CombinerPart part)
{
    return part == kPartRGB ? ".rgb" : part == kPartAlpha ? ".a" : "";
}

const char* PartType(CombinerPart part)
{
    return part == kPartRGB ? "vec3" : part == kPartAlpha ? "float" : "vec4";
}

// Builds one operand as text. A one-minus colour operand on the texture for the RGB part becomes
// (vec4(1.0) - texture).rgb: the subtraction is done on the whole vec4 inside the parentheses, so
// the swizzle can follow for each operand alike.
std::string Argument(int stage, CombinerPart part, int operand, int source)
{
    std::string s = "(";
    if (operand == kCombinerOperandOneMinusColor || operand == kCombinerOperandOneMinusAlpha)
        s += "vec4(1.0) - ";
    switch (source)
    {
        case kCombinerSourcePrevious: s += "prev"; break;
        case kCombinerSourceTexture: s += "texture"; break;
        case kCombinerSourceConstant: s += "_glesTextureEnvColor" + Num(stage); break;
        case kCombinerSourcePrimary: s += "v_color"; break;
        default:
            // An unknown source is logged and read as white, which keeps the generated expression
            // valid.
            PrintConsole("Error: Unsupported combiner source %d\n", source);
            s += "vec4(1.0)";
            break;
    }
    s += ")";
    // Operands 0-3 have their own swizzle; any other value takes the part as operand 0 does, so
    // the argument always has the part's type.
    const bool alphaOperand = operand == kCombinerOperandAlpha || operand == kCombinerOperandOneMinusAlpha;
    switch (part)
    {
        case kPartWhole: s += alphaOperand ? ".aaaa" : ".rgba"; break;
        case kPartRGB: s += alphaOperand ? ".aaa" : ".rgb"; break;
        // The alpha part takes .a for colour and alpha operands alike, so the two kinds give the
        // same text here.
        case kPartAlpha: s += ".a"; break;
    }
    return s;
}

// Appends one assignment to color for a packed combiner word. Modulating texture with the previous
// result for the RGB part gives: color.rgb = (texture).rgb * (prev).rgb;
void AppendCombinerLine(std::string& s, int stage, TextureCombiner word, CombinerPart part)
{
    const DecodedTextureCombiner d = DecodeTextureCombiner(word);
    if (d.unsupportedKind)
        ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
    const bool dot3 = d.operation == kCombinerDot3 || d.operation == kCombinerDot3RGBA;
    // A dot product yields one value for all components, so the alpha half adds no line of its
    // own. The colour half widens to the whole vec4 and writes alpha as well.
    if (dot3 && part == kPartAlpha)
        return;
    if (dot3)
        part = kPartWhole;

    const std::string A = Argument(stage, part, d.operandA, d.sourceA);
    const std::string B = Argument(stage, part, d.operandB, d.sourceB);
    const std::string type = PartType(part);

    s += "        color";
    s += PartSuffix(part);
    s += " = ";
    switch (d.operation)
    {
        case kCombinerReplace: s += A; break;
        case kCombinerModulate: s += A + " * " + B; break;
        // Sums and differences are parenthesized because the scale is appended at the end and must
        // multiply the whole result; a plain product does not need it.
        case kCombinerAdd: s += "(" + A + " + " + B + ")"; break;
        case kCombinerAddSigned: s += "(" + A + " + " + B + " - " + type + "(0.5)" + ")"; break;
        case kCombinerSubtract: s += "(" + A + " - " + B + ")"; break;
        case kCombinerLerp:
            // mix() returns its second argument at weight 1, so B comes first: A = 1, B = 0 and C
            // = 0.25 give 0.25. The weight is the alpha of C, a single float, for each part.
            s += "mix(" + B + ", " + A + ", " + Argument(stage, kPartAlpha, d.operandC, d.sourceC) + ")";
            break;
        case kCombinerDot3:
            // Arguments hold vectors packed into 0..1; subtracting 0.5 from both and multiplying
            // by 4 equals unpacking each to -1..1. Two inputs of (0.5, 0.5, 1) give 4 * 0.25 = 1.
            // Alpha is taken from A here, while the RGBA variant puts the dot product there too.
            s += "vec4(vec3(4.0 * dot(" + Argument(stage, kPartRGB, d.operandA, d.sourceA) + " - vec3(0.5), " +
                Argument(stage, kPartRGB, d.operandB, d.sourceB) + " - vec3(0.5))), " +
                Argument(stage, kPartAlpha, d.operandA, d.sourceA) + ")";
            break;
        case kCombinerDot3RGBA:
            s += "vec4(4.0 * dot(" + Argument(stage, kPartRGB, d.operandA, d.sourceA) + " - vec3(0.5), " +
                Argument(stage, kPartRGB, d.operandB, d.sourceB) + " - vec3(0.5)))";
            break;
        case kCombinerMultiplyAdd:
            s += "(" + A + " * " + Argument(stage, part, d.operandC, d.sourceC) + " + " + B + ")";
            break;
        case kCombinerMultiplySub:
            s += "(" + A + " * " + Argument(stage, part, d.operandC, d.sourceC) + " - " + B + ")";
            break;
        default:
        {
            char message[64];
            std::snprintf(message, sizeof(message), "Error: Unsupported combiner operation %d\n", d.operation);
            ErrorString(message);
            s += type + "(1.0)";
            break;
        }
    }
    // The appended .0 makes the literal a float: scale 2 is written as * float(2.0).
    if (d.scale != 1)
        s += " * float(" + Num(d.scale) + ".0)";
    s += ";\n";
}

// The comparison that fails the alpha test, by compare function (less .. greater-equal).
const char* AlphaTestFailingOp(int function)
{
    switch (function)
    {
        case 2: return ">=";
        case 3: return "!=";
        case 4: return ">";
        case 5: return "<=";
        case 6: return "==";
        case 7: return "<";
        // Reached for function 1, which never passes, and for values outside the known range; the
        // caller then discards every fragment.
        default: return nullptr;
    }
}
} // namespace

// Chains the texture stages through the local color, then applies fog and the alpha test. With no
// stages the output is v_color, fogged if fog is on.
std::string GenerateFixedFunctionFragmentShader(const FixedFunctionState& state)
{
    const int stages = StageCount(state);
    // 0 (off) and 8 (always passes) need neither the reference uniform nor a discard.
    const bool alphaTest = state.alphaTest != 0 && state.alphaTest != 8;

    std::string s;
    s.reserve(2048);
    s += "varying lowp vec4 v_color;\n";
    if (alphaTest)
        s += "uniform lowp float _glesAlphaTestReference;\n";
    if (state.fogMode > 0)
    {
        s += "varying lowp vec4 _glesFogColorPreMul;\n";
        s += "varying lowp vec4 _glesFogVar;\n";
    }
    for (int i = 0; i < stages; ++i)
    {
        const std::string n = Num(i);
        if (state.texUnitCube[i])
        {
            s += "varying highp vec3 v_texCoord" + n + ";\n";
            s += "uniform samplerCube u_sampler" + n + ";\n";
        }
        else
        {
            if (state.texUnitTexGen[i] == kTexGenObject)
                s += "varying highp vec4 v_texGenObjCoord" + n + ";\n";
            else
                s += "varying mediump vec2 v_texCoord" + n + ";\n";
            s += "uniform sampler2D u_sampler" + n + ";\n";
        }
        s += "uniform lowp vec4 _glesTextureEnvColor" + n + ";\n";
    }

    s += "\nvoid main()\n";
    s += "{\n";
    s += "    lowp vec4 color = v_color;\n";
    // The per-pixel divide for object texgen declares a local under the usual v_texCoord name,
    // free because such a stage has no varying of that name. It stands at the top level of main()
    // so the combiner block below can read it like any other stage.
    for (int i = 0; i < stages; ++i)
    {
        if (!state.texUnitCube[i] && state.texUnitTexGen[i] == kTexGenObject)
        {
            const std::string n = Num(i);
            s += "\thighp vec2 v_texCoord" + n + " = v_texGenObjCoord" + n + ".xy / v_texGenObjCoord" + n + ".w;\n";
        }
    }
    for (int i = 0; i < stages; ++i)
    {
        const std::string n = Num(i);
        s += "    {\n        /* Combiner " + n + " */\n";
        s += "        lowp vec4 texture = ";
        s += state.texUnitCube[i] ? "textureCube" : "texture2D";
        s += "(u_sampler" + n + ", v_texCoord" + n + ");\n";
        // prev is a copy, so the alpha line still reads the previous stage's result after the RGB
        // line has changed color. The braces let each stage declare texture and prev anew.
        s += "        lowp vec4 prev = ";
        s += i > 0 ? "color" : "v_color";
        s += ";\n";
        if (state.texUnitColorCombiner[i] != state.texUnitAlphaCombiner[i])
        {
            // RGB must come first: a dot product there writes all four components, and a separate
            // alpha combiner then replaces just the alpha.
            AppendCombinerLine(s, i, state.texUnitColorCombiner[i], kPartRGB);
            AppendCombinerLine(s, i, state.texUnitAlphaCombiner[i], kPartAlpha);
        }
        else
        {
            AppendCombinerLine(s, i, state.texUnitColorCombiner[i], kPartWhole);
        }
        s += "    }\n";
    }

    s += state.fogMode > 0 ? "    gl_FragColor = color * _glesFogVar + _glesFogColorPreMul;\n" : "    gl_FragColor = color;\n";

    if (alphaTest)
    {
        // The test uses color.a, the same alpha that is written out, since fog leaves alpha alone.
        // The operator is the opposite of the pass condition: function 2 (less) discards on >=.
        const char* op = AlphaTestFailingOp(state.alphaTest);
        if (op == nullptr)
        {
            s += "        discard;\n";
        }
        else
        {
            s += "    if (color.a ";
            s += op;
            s += "_glesAlphaTestReference)\n";
            s += "        discard;\n";
        }
    }
    s += "}\n";
    return s;
}
