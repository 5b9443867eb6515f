// The fixed-function operations of the ES 1.1 device: texture stages as texture-environment
// combiners, texture bindings and matrices (with the coordinate generation ES 1.1 lacks emulated
// through the texture matrix), lighting, material, lights, fog and immediate geometry.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/GfxDevice/GpuProgramKinds.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyFetch.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles/VBOGLES.h"
#include "Runtime/GfxDevice/opengles/VertexLitStageCaching.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// This table and the next are indexed by CombinerSource and CombinerOperand values taken straight
// from the word, so their order must match those enums.
const GLenum kCombinerSourceGL[4] = { GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR };
const GLenum kCombinerOperandGL[4] = { GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA };
// Indexed by the low three bits of the operation field. Entry 5 keeps the table in step with
// CombinerOperation, so that the dot products sit at 6 and 7.
const GLenum kCombinerOperationGL[8] = {
    GL_REPLACE, GL_MODULATE, GL_ADD, GL_ADD_SIGNED, GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA
};

// In these four tables, entries 0, 1 and 2 belong to arguments A, B and C. GL_INTERPOLATE computes
// arg0 * arg2 + arg1 * (1 - arg2), which equals the lerp A * C + B * (1 - C) only in this order.
const GLenum kSourceRGB[3] = { GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB };
const GLenum kOperandRGB[3] = { GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB };
const GLenum kSourceAlpha[3] = { GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA };
const GLenum kOperandAlpha[3] = { GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA };

bool IsThreeArgument(std::uint32_t word) { return (word & 0x8000u) != 0; }
std::uint32_t SourceOf(std::uint32_t argument) { return argument & 3u; }
// Bit 2 of an argument means alpha and bit 3 one minus, so the shifted pair is the
// CombinerOperand: 0x05 has source 1 (texture) and operand 1 (alpha).
std::uint32_t OperandOf(std::uint32_t argument) { return (argument >> 2) & 3u; }

// One combiner word on the active unit: the operation, A, B (and C for the three-argument form)
// and the scale, for the colour or the alpha part.
void SendCombinerWord(std::uint32_t word, bool alpha)
{
    // For kDefaultAlphaCombiner, 0x01050004, the fields are A = 0x05, operation 0, B = 0x04 and
    // scale 1: GL_REPLACE with the alpha of GL_TEXTURE. B is sent as well, though GL_REPLACE reads
    // only the first argument.
    const std::uint32_t argA = GetCombinerArgA(word);
    const std::uint32_t argB = GetCombinerArgB(word);
    const std::uint32_t operationField = GetCombinerOperationField(word);
    GLenum operation;
    if (IsThreeArgument(word))
        operation = GL_INTERPOLATE;
    else if (alpha && (operationField & 7u) == kCombinerDot3)
        operation = GL_REPLACE; // no dot product on alpha
    else
        operation = kCombinerOperationGL[operationField & 7u];

    const GLenum* sources = alpha ? kSourceAlpha : kSourceRGB;
    const GLenum* operands = alpha ? kOperandAlpha : kOperandRGB;
    // For alpha, codes 0 and 1 both become GL_SRC_ALPHA and codes 2 and 3 GL_ONE_MINUS_SRC_ALPHA.
    auto operand = [alpha](std::uint32_t code) {
        // Alpha arguments take alpha operands only.
        if (alpha)
            return code < 2 ? GLenum(GL_SRC_ALPHA) : GLenum(GL_ONE_MINUS_SRC_ALPHA);
        return kCombinerOperandGL[code];
    };
    GLES_CALL(glTexEnvi, GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, GLint(operation));
    GLES_CALL(glTexEnvi, GL_TEXTURE_ENV, sources[0], GLint(kCombinerSourceGL[SourceOf(argA)]));
    GLES_CALL(glTexEnvi, GL_TEXTURE_ENV, operands[0], GLint(operand(OperandOf(argA))));
    GLES_CALL(glTexEnvi, GL_TEXTURE_ENV, sources[1], GLint(kCombinerSourceGL[SourceOf(argB)]));
    GLES_CALL(glTexEnvi, GL_TEXTURE_ENV, operands[1], GLint(operand(OperandOf(argB))));
    if (IsThreeArgument(word))
    {
        // Argument C's operand is 1 + 2 * field, so it is alpha (1) or one minus alpha (3), and
        // bit 11 of the word (0x800) decides between them.
        const bool invertC = (word & 0x800u) != 0;
        GLES_CALL(glTexEnvi, GL_TEXTURE_ENV, sources[2], GLint(kCombinerSourceGL[(word >> 8) & 3u]));
        GLES_CALL(glTexEnvi, GL_TEXTURE_ENV, operands[2], invertC ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA);
    }
    GLES_CALL(glTexEnvf, GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, float(GetCombinerScale(word)));
}

int TextureUnitCount()
{
    // The clamp keeps loops over units within kMaxTextureUnitsGLES, the limit SetTexMatrix also
    // checks, whatever count the caps report.
    return std::clamp(GetGraphicsCaps().maxTexUnits, 0, kMaxTextureUnitsGLES);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Texture stages

TextureStageSetup* GfxDeviceGLES::CreateTextureStageSetup(std::int32_t count, const TextureBinding* bindings)
{
    // Null tells the caller that this device cannot run the stages as given. A count of 0 is
    // accepted and yields a set-up that turns the units off when applied.
    if (count < 0 || count > TextureUnitCount() || (count > 0 && bindings == nullptr))
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        // Bits 13-14 hold the kind, and only 0, the lerp, passes. An operation field of 0xA0 puts
        // 0xA000 in the word, whose kind is 1 (multiply-add), so the set-up is refused.
        const TextureCombiner color = bindings[i].colorCombiner;
        // ES 1.1 interpolates, but has no multiply-add kinds of the three-argument form.
        if (IsThreeArgument(color) && ((color >> 13) & 3u) != 0)
            return nullptr;
    }
    TextureStageSetup* setup = ORVEL_NEW(TextureStageSetup, kMemGfxDevice);
    setup->count = count;
    // Only the pointer is kept, so the array must outlive the set-up.
    setup->bindings = bindings;
    return setup;
}

// Forgetting the last set-up and sheet defeats the early return in SetTextureStageSetup, so the
// next call goes through the stages again. The per-unit shadows in m_State are left alone.
void GfxDeviceGLES::ResetTextureUnitCache()
{
    m_AppliedSetup = nullptr;
    m_AppliedSheet = nullptr;
}

// The shadow saves repeated glActiveTexture calls. Code that switched units without updating it
// would make a later call here skip a needed switch, and state would go to the wrong unit.
void GfxDeviceGLES::MakeTextureUnitActive(int unit)
{
    if (m_State.activeTextureUnit != unit)
    {
        GLES_CALL(glActiveTexture, GL_TEXTURE0 + GLenum(unit));
        m_State.activeTextureUnit = unit;
    }
}

// Works stage by stage: bind the texture, fall back to the black one if the unit is still off, set
// the constant colour, then the combiners. Units past the last stage are switched off, so a null
// set-up turns them all off. Unit 0 is active at the end.
void GfxDeviceGLES::SetTextureStageSetup(const TextureStageSetup* setup, const Tintcraft::PropertySheet* properties)
{
    // While the vertex-lit loop draws nothing else touches the units, so the same set-up with the
    // same sheet is already in GL.
    if (setup == m_AppliedSetup && properties == m_AppliedSheet && setup != nullptr &&
        IsVertexLitStageCachingOn())
        return;
    m_AppliedSetup = setup;
    m_AppliedSheet = properties;

    DeviceStateGLES& s = m_State;
    const int units = TextureUnitCount();
    const int count = setup ? std::min(setup->count, units) : 0;
    for (int i = 0; i < count; ++i)
    {
        const TextureBinding& binding = setup->bindings[i];
        BindTextureStageFromSheet(i, binding, properties, 2);
        // GL passes the previous result straight through a disabled unit, which would drop this
        // stage's combiner, so a stage without a texture still needs something bound.
        if (!s.textures[i].enabled)
            BindMissingTexture(i);
        // glTexEnv changes the active unit, so select this one again whatever the binding step
        // left active.
        MakeTextureUnitActive(i);
        // The colour is resolved against the sheet only when the binding has one and the service
        // is present; otherwise the unit keeps its earlier GL_TEXTURE_ENV_COLOR.
        auto resolveConstantColor = binding.hasConstantColor ? GFX_UPPER_SERVICE(resolveConstantColor) : nullptr;
        if (resolveConstantColor != nullptr)
        {
            Vector4f color;
            resolveConstantColor(color, binding.constantColor, properties);
            const float rgba[4] = { color.x, color.y, color.z, color.w };
            GLES_CALL(glTexEnvfv, GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, rgba);
        }
        ApplyCombiners(i, binding.colorCombiner, binding.alphaCombiner);
    }
    for (int i = count; i < units; ++i)
    {
        TextureUnitStateGLES& unit = s.textures[i];
        if (!unit.enabled)
            continue;
        MakeTextureUnitActive(i);
        GLES_CALL(glDisable, GL_TEXTURE_2D);
        unit.enabled = false;
        // Only the mask bits go. needsPosition and needsNormal stay in the unit, so
        // UpdateTexGenMasks can restore the bits when a texture is bound again.
        s.needsPositionMask &= ~(1u << i);
        s.needsNormalMask &= ~(1u << i);
    }
    MakeTextureUnitActive(0);
}

void GfxDeviceGLES::BindMissingTexture(int unit)
{
    MakeTextureUnitActive(unit);
    // One opaque black texel, created on first use and shared by the units that need it.
    // Modulating with it gives black and leaves the incoming alpha as it was, since that is
    // multiplied by 1.
    if (m_MissingTexture == 0)
    {
        const std::uint8_t black[4] = { 0, 0, 0, 255 };
        GLES_CALL(glGenTextures, 1, &m_MissingTexture);
        GLES_CALL(glBindTexture, GL_TEXTURE_2D, m_MissingTexture);
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GLES_CALL(glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GLES_CALL(glTexImage2D, GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    }
    TextureUnitStateGLES& state = m_State.textures[unit];
    if (!state.enabled)
        GLES_CALL(glEnable, GL_TEXTURE_2D);
    GLES_CALL(glBindTexture, GL_TEXTURE_2D, m_MissingTexture);
    // Recording the name lets SetTexture see that a requested texture differs and bind it over
    // this one.
    state.glName = std::int32_t(m_MissingTexture);
    state.enabled = true;
    UpdateTexGenMasks(unit);
}

// The unit must already be active: the index only selects the shadow, while GL changes the active
// unit. Words are compared as 64-bit values, so a shadow value outside the 32-bit range matches no
// word, not even 0xFFFFFFFF, and forces a send.
void GfxDeviceGLES::ApplyCombiners(int unit, std::uint32_t colorWord, std::uint32_t alphaWord)
{
    TextureUnitStateGLES& state = m_State.textures[unit];
    if (state.colorCombiner != std::int64_t(colorWord))
    {
        // GL_COMBINE is set with the colour word only; an alpha word sent alone relies on an
        // earlier colour word having set the mode on this unit.
        GLES_CALL(glTexEnvi, GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SendCombinerWord(colorWord, false);
        state.colorCombiner = colorWord;
    }
    if (state.alphaCombiner != std::int64_t(alphaWord))
    {
        SendCombinerWord(alphaWord, true);
        state.alphaCombiner = alphaWord;
    }
}

void GfxDeviceGLES::SetTexture(std::int32_t, std::int32_t unit, std::int32_t, std::int32_t textureID, std::int32_t,
    float mipBias)
{
    // Unit 0 is accepted even when the unit count is 0.
    if (unit < 0 || unit >= std::max(TextureUnitCount(), 1))
        return;
    const GLuint name = TextureIdMap::Query(textureID);
    // An ID without a GL name leaves the unit as it was, including an earlier texture.
    if (name == 0)
        return;
    MakeTextureUnitActive(unit);
    TextureUnitStateGLES& state = m_State.textures[unit];
    // A unit that was turned off keeps its name in the shadow, so a matching name alone does not
    // prove that texturing is on.
    if (!(state.enabled && state.glName == std::int32_t(name)))
    {
        if (!state.enabled)
            GLES_CALL(glEnable, GL_TEXTURE_2D);
        // Every dimension is bound as 2D: ES 1.1 has no other.
        GLES_CALL(glBindTexture, GL_TEXTURE_2D, name);
        state.glName = std::int32_t(name);
        state.enabled = true;
        UpdateTexGenMasks(unit);
    }
    // The bias belongs to the texture unit, not the texture, so it is tracked per unit and checked
    // even when the bind was skipped. Infinity leaves the current bias alone.
    if (GetGraphicsCaps().hasMipLevelBias && mipBias != state.mipBias &&
        mipBias != std::numeric_limits<float>::infinity())
    {
        GLES_CALL(glTexEnvf, GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, mipBias);
        state.mipBias = mipBias;
    }
}

// A bit is set only while the unit is enabled and its mode needs that input. SetTexture and
// SetTexMatrix both call this, so they may come in either order.
void GfxDeviceGLES::UpdateTexGenMasks(int unit)
{
    const TextureUnitStateGLES& state = m_State.textures[unit];
    const std::uint32_t bit = 1u << unit;
    const bool position = state.enabled && state.needsPosition;
    const bool normal = state.enabled && state.needsNormal;
    m_State.needsPositionMask = position ? (m_State.needsPositionMask | bit) : (m_State.needsPositionMask & ~bit);
    m_State.needsNormalMask = normal ? (m_State.needsNormalMask | bit) : (m_State.needsNormalMask & ~bit);
}

// Only stores mode and matrix. PrepareDrawCall loads them, because the eye-linear and sphere-map
// matrices also depend on the world and view matrices at the time of the draw. A null matrix
// counts as identity.
void GfxDeviceGLES::SetTexMatrix(std::int32_t unit, std::int32_t, std::int32_t texGen, bool isIdentity,
    const float matrix[16])
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    TextureUnitStateGLES& state = m_State.textures[unit];
    state.texGen = texGen;
    state.needsPosition = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
    state.needsNormal = texGen == kTexGenSphereMap;
    state.isIdentity = isIdentity || matrix == nullptr;
    if (state.isIdentity)
        state.matrix.SetIdentity();
    else
        state.matrix = Matrix4x4f(matrix);
    UpdateTexGenMasks(unit);
}

// Object and eye-linear matrices expect the vertex position as their input coordinate, so a draw
// has to feed positions to such a unit. Disabled and out-of-range units ask for nothing.
bool GfxDeviceGLES::TexGenNeedsPosition(std::int32_t unit) const
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return false;
    const TextureUnitStateGLES& state = m_State.textures[unit];
    return state.enabled && (state.texGen == kTexGenObject || state.texGen == kTexGenEyeLinear);
}

// The sphere-map matrix built in PrepareDrawCall transforms normals, so the normal has to arrive
// as the unit's texture coordinate.
bool GfxDeviceGLES::TexGenNeedsNormal(std::int32_t unit) const
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return false;
    const TextureUnitStateGLES& state = m_State.textures[unit];
    return state.enabled && state.texGen == kTexGenSphereMap;
}

bool GfxDeviceGLES::AnyTexGenNeedsPosition() const { return m_State.needsPositionMask != 0; }
bool GfxDeviceGLES::AnyTexGenNeedsNormal() const { return m_State.needsNormalMask != 0; }

// Loads the texture matrices just before a draw, so textures, texture matrices, world and view
// must be set by then. glMatrixMode is put off until a unit needs a load; if the enabled units
// already hold identity, no GL call is made.
void GfxDeviceGLES::PrepareDrawCall(bool)
{
    DeviceStateGLES& s = m_State;
    const int units = TextureUnitCount();
    bool textureMode = false;
    for (int i = 0; i < units; ++i)
    {
        TextureUnitStateGLES& unit = s.textures[i];
        if (!unit.enabled)
            continue;
        const std::int32_t mode = unit.texGen < 0 ? kTexGenNone : unit.texGen;
        if (mode == kTexGenNone || mode == kTexGenObject)
        {
            // Only identity is remembered as loaded. Another matrix is sent again at each draw, as
            // its values are not compared.
            if (unit.isIdentity && unit.identityLoaded)
                continue;
            MakeTextureUnitActive(i);
            if (!textureMode)
            {
                GLES_CALL(glMatrixMode, GL_TEXTURE);
                textureMode = true;
            }
            if (unit.isIdentity)
                GLES_CALL(glLoadIdentity);
            else
                GLES_CALL(glLoadMatrixf, unit.matrix.GetPtr());
            unit.identityLoaded = unit.isIdentity;
            continue;
        }
        // The generated matrices below replace whatever GL held, so a later identity has to be
        // loaded again.
        unit.identityLoaded = false;
        MakeTextureUnitActive(i);
        if (!textureMode)
        {
            GLES_CALL(glMatrixMode, GL_TEXTURE);
            textureMode = true;
        }
        Matrix4x4f worldView;
        MultiplyMatrices4x4(&s.viewMatrix, &s.worldMatrix, &worldView);
        if (mode == kTexGenCubeReflect || mode == kTexGenCubeNormal)
        {
            // Cube modes pass the coordinates through unchanged, ignoring the unit's own matrix,
            // and warn at each draw.
            GLES_CALL(glLoadIdentity);
            WarningString("TexGen cube modes are not supported by OpenGLES!");
        }
        else if (mode == kTexGenEyeLinear)
        {
            Matrix4x4f m;
            // The position goes to eye space first, then through the stage's own matrix.
            MultiplyMatrices4x4(&unit.matrix, &worldView, &m);
            GLES_CALL(glLoadMatrixf, m.GetPtr());
        }
        else // sphere map: eye-space normals (the rotation part only) mapped to 0..1
        {
            Matrix4x4f rotation = worldView;
            // Normals are directions, so the translation must not move them.
            rotation.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
            // The length of the X axis stands for the object's scale, which presumes a uniform
            // one. At scale 2 a unit normal's x arrives in -2..2; 0.5 / 2 = 0.25 brings it to
            // -0.5..0.5, and the 0.5 offset to 0..1. A zero axis takes 0.5 instead of dividing by
            // zero.
            const Vector3f c = rotation.GetAxisX();
            const float length = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
            const float scale = length > 0.0f ? 0.5f / length : 0.5f;
            Matrix4x4f sphere;
            sphere.SetIdentity();
            sphere.Get(0, 0) = scale;
            sphere.Get(1, 1) = scale;
            sphere.Get(2, 2) = 0.0f;
            sphere.Get(0, 3) = 0.5f;
            sphere.Get(1, 3) = 0.5f;
            Matrix4x4f sphereRotation, m;
            // Applied from right to left: rotate the normal into eye space, map it to 0..1, then
            // apply the stage's own matrix, so tiling and offset act on finished coordinates.
            MultiplyMatrices4x4(&sphere, &rotation, &sphereRotation);
            MultiplyMatrices4x4(&unit.matrix, &sphereRotation, &m);
            GLES_CALL(glLoadMatrixf, m.GetPtr());
        }
    }
    // Without this, a later matrix load meant for the model-view would overwrite a texture matrix.
    if (textureMode)
        GLES_CALL(glMatrixMode, GL_MODELVIEW);
}

// ------------------------------------------------------------------------------------------------
// Lighting, material and colour

void GfxDeviceGLES::SetFixedFunctionLighting(bool on, bool, std::int32_t colorMaterial)
{
    DeviceStateGLES& s = m_State;
    const std::int32_t lighting = on ? 1 : 0;
    if (lighting != s.lighting)
    {
        if (on)
            GLES_CALL(glEnable, GL_LIGHTING);
        else
            GLES_CALL(glDisable, GL_LIGHTING);
        s.lighting = lighting;
    }
    if (colorMaterial != s.colorMaterial)
    {
        // Mode 2 is the ambient-and-diffuse tracking that ES 1.1 offers; another non-zero mode
        // gets the same GL state plus a warning when it is first set.
        if (colorMaterial != 0)
        {
            GLES_CALL(glEnable, GL_COLOR_MATERIAL);
            if (colorMaterial != 2)
                WarningString("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
        }
        else
        {
            GLES_CALL(glDisable, GL_COLOR_MATERIAL);
            // While colour material was on, vertex colours replaced GL's ambient and diffuse, so
            // the shadows no longer describe GL and are marked unset.
            std::memcpy(s.matAmbient, kUnsetColorGLES, sizeof(s.matAmbient));
            std::memcpy(s.matDiffuse, kUnsetColorGLES, sizeof(s.matDiffuse));
        }
        s.colorMaterial = colorMaterial;
    }
}

void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
    const float emission[4], float shininess)
{
    DeviceStateGLES& s = m_State;
    // Only diffuse keeps its own alpha, because GL takes a lit vertex's alpha from it; the others
    // get 1. The shadow stores the adjusted value, so a change in an ignored alpha sends nothing.
    auto send = [](GLenum which, float* shadow, const float* value, bool ownAlpha) {
        const float rgba[4] = { value[0], value[1], value[2], ownAlpha ? value[3] : 1.0f };
        if (std::memcmp(shadow, rgba, sizeof(rgba)) == 0)
            return;
        GLES_CALL(glMaterialfv, GL_FRONT_AND_BACK, which, rgba);
        std::memcpy(shadow, rgba, sizeof(rgba));
    };
    send(GL_AMBIENT, s.matAmbient, ambient, false);
    send(GL_DIFFUSE, s.matDiffuse, diffuse, true);
    send(GL_SPECULAR, s.matSpecular, specular, false);
    send(GL_EMISSION, s.matEmission, emission, false);
    if (shininess != s.matShininess)
    {
        // Shininess 0..1 maps to GL's 0..128: 0.5 gives 64, and 2 is clamped to 128. The shadow
        // keeps the unclamped input, which is what the next call is compared with.
        GLES_CALL(glMaterialf, GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, 1.0f) * 128.0f);
        s.matShininess = shininess;
    }
    // Colour material overwrites GL's values behind the shadow's back.
    if (s.colorMaterial == 0 || s.colorMaterial == 2)
    {
        std::memcpy(s.matAmbient, kUnsetColorGLES, sizeof(s.matAmbient));
        std::memcpy(s.matDiffuse, kUnsetColorGLES, sizeof(s.matDiffuse));
    }
    else if (s.colorMaterial == 1)
    {
        std::memcpy(s.matEmission, kUnsetColorGLES, sizeof(s.matEmission));
    }
}

void GfxDeviceGLES::SetColor(const float color[4])
{
    if (std::memcmp(m_State.color, color, sizeof(m_State.color)) == 0)
        return;
    GLES_CALL(glColor4f, color[0], color[1], color[2], color[3]);
    std::memcpy(m_State.color, color, sizeof(m_State.color));
    // ImmEnd draws with a colour array and so does not use GL's current colour; the immediate
    // state has to be told separately.
    ImmColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    if (std::memcmp(m_State.ambient, ambient, sizeof(m_State.ambient)) == 0)
        return;
    GLES_CALL(glLightModelfv, GL_LIGHT_MODEL_AMBIENT, ambient);
    std::memcpy(m_State.ambient, ambient, sizeof(m_State.ambient));
}

void GfxDeviceGLES::DisableLightsFrom(std::int32_t firstLight)
{
    // The bound respects both the device's limit and the shadow array. A first light of 2 leaves
    // lights 0 and 1 alone, and a negative one starts at 0.
    const int last = std::min(GetGraphicsCaps().maxLights, kMaxLightsGLES);
    const float black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    for (int i = std::max(firstLight, 0); i < last; ++i)
    {
        LightStateGLES& light = m_State.lights[i];
        if (light.enabled != 1)
            continue;
        GLES_CALL(glLightfv, GL_LIGHT0 + GLenum(i), GL_DIFFUSE, black);
        GLES_CALL(glDisable, GL_LIGHT0 + GLenum(i));
        light.enabled = 0;
    }
}

void GfxDeviceGLES::SetLight(std::int32_t index, const GfxVertexLight& light)
{
    if (index < 0 || index >= kMaxLightsGLES)
        return;
    LightStateGLES& state = m_State.lights[index];
    const GLenum id = GL_LIGHT0 + GLenum(index);
    if (state.enabled != 1)
    {
        GLES_CALL(glEnable, id);
        state.enabled = 1;
    }
    const Vector4f& p = light.position;
    // w == 0 marks a directional light. GL wants the direction towards the light, so the vector is
    // negated: light shining down, (0, -1, 0, 0), is sent as (0, 1, 0, 0).
    const float position[4] = { p.w == 0.0f ? -p.x : p.x, p.w == 0.0f ? -p.y : p.y, p.w == 0.0f ? -p.z : p.z, p.w };
    // GL transforms position and spot direction by the model-view matrix current at the call, so
    // the matrix must be loaded first, and both are sent without comparing them to a shadow.
    GLES_CALL(glLightfv, id, GL_POSITION, position);
    if (light.spotAngle != -1.0f)
    {
        const float direction[4] = { light.spotDirection.x, light.spotDirection.y, light.spotDirection.z, 0.0f };
        GLES_CALL(glLightfv, id, GL_SPOT_DIRECTION, direction);
    }
    const float color[4] = { light.color.x, light.color.y, light.color.z, light.color.w };
    const float black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    GLES_CALL(glLightfv, id, GL_DIFFUSE, color);
    GLES_CALL(glLightfv, id, GL_SPECULAR, color);
    // Ambient light comes from the light model in SetAmbient; a lamp's own share would add to it.
    GLES_CALL(glLightfv, id, GL_AMBIENT, black);
    if (light.quadAtten != state.quadAtten)
    {
        // With a zero linear term the light falls off as 1 / (1 + q * d * d): q = 0.25 at distance
        // 2 gives 0.5.
        GLES_CALL(glLightf, id, GL_CONSTANT_ATTENUATION, 1.0f);
        GLES_CALL(glLightf, id, GL_QUADRATIC_ATTENUATION, light.quadAtten);
        state.quadAtten = light.quadAtten;
    }
    if (light.spotAngle != state.spotAngle)
    {
        // An angle of -1 means the light is not a spot; GL's special cut-off of 180 shines in all
        // directions.
        if (light.spotAngle == -1.0f)
        {
            GLES_CALL(glLightf, id, GL_SPOT_CUTOFF, 180.0f);
        }
        else
        {
            // GL refuses a cut-off above 90 and a negative exponent: keep the angle in 0..180.
            const float angle = std::clamp(light.spotAngle, 0.0f, 180.0f);
            // GL's cut-off is half the cone. An angle of 60 gives cut-off 30 and exponent 18 - 6 =
            // 12; at 180 they are 90 and 0.
            GLES_CALL(glLightf, id, GL_SPOT_CUTOFF, angle * 0.5f);
            GLES_CALL(glLightf, id, GL_SPOT_EXPONENT, 18.0f - 0.1f * angle);
        }
        state.spotAngle = light.spotAngle;
    }
}

void GfxDeviceGLES::EnableFog(const GfxFogParams& params)
{
    GfxFogParams& fog = m_FogParams;
    // GL_FOG is enabled only when the mode changes. That is enough because DisableFog records
    // kFogDisabled, which makes the next real mode count as a change.
    if (params.mode != fog.mode)
    {
        // glFogx takes the mode enum unscaled, despite the fixed-point type. Modes other than the
        // two exponential ones become GL_LINEAR.
        const GLfixed mode = params.mode == kFogExp ? GL_EXP : params.mode == kFogExp2 ? GL_EXP2 : GL_LINEAR;
        GLES_CALL(glFogx, GL_FOG_MODE, mode);
        GLES_CALL(glEnable, GL_FOG);
        fog.mode = params.mode;
    }
    if (params.start != fog.start)
    {
        GLES_CALL(glFogf, GL_FOG_START, params.start);
        fog.start = params.start;
    }
    if (params.end != fog.end)
    {
        GLES_CALL(glFogf, GL_FOG_END, params.end);
        fog.end = params.end;
    }
    if (params.density != fog.density)
    {
        GLES_CALL(glFogf, GL_FOG_DENSITY, params.density);
        fog.density = params.density;
    }
    if (!(params.color == fog.color))
    {
        const float color[4] = { params.color.x, params.color.y, params.color.z, params.color.w };
        GLES_CALL(glFogfv, GL_FOG_COLOR, color);
        fog.color = params.color;
    }
}

void GfxDeviceGLES::DisableFog()
{
    if (m_FogParams.mode == kFogDisabled)
        return;
    // Density is zeroed in GL and in the shadow together, so the next EnableFog with a non-zero
    // density sends it again.
    GLES_CALL(glFogf, GL_FOG_DENSITY, 0.0f);
    GLES_CALL(glDisable, GL_FOG);
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

// ------------------------------------------------------------------------------------------------
// Immediate geometry

void GfxDeviceGLES::ImmBegin(std::int32_t topology)
{
    BeginImmediateBatch(m_Immediate, topology);
}

void GfxDeviceGLES::ImmVertex(float x, float y, float z)
{
    AddImmediateVertex(m_Immediate, 251, x, y, z);
}

void GfxDeviceGLES::ImmNormal(float x, float y, float z)
{
    SetImmediateNormal(m_Immediate, x, y, z);
}

void GfxDeviceGLES::ImmColor(float r, float g, float b, float a)
{
    SetImmediateColor(m_Immediate, r, g, b, a);
}

void GfxDeviceGLES::ImmTexCoordAll(float x, float y, float)
{
    for (auto& uv : m_Immediate.current.texCoords)
    {
        uv[0] = x;
        uv[1] = y;
    }
}

void GfxDeviceGLES::ImmTexCoord(std::int32_t unit, float x, float y, float)
{
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_Immediate.current.texCoords[unit][0] = x;
    m_Immediate.current.texCoords[unit][1] = y;
}

// Draws the gathered vertices from client memory and empties the batch. An empty batch returns
// before any GL state or counter changes.
void GfxDeviceGLES::ImmEnd()
{
    ImmediateStateGLES& imm = m_Immediate;
    const std::size_t n = imm.vertices.size();
    if (n == 0)
        return;
    // With a buffer bound, the addresses below would be read as offsets into it. Vertex array
    // object 0 is selected before the arrays are set, so that no other object's recorded arrays
    // change.
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, 0);
    if (GetGraphicsCaps().hasVertexArrayObject && gGLExtensions.bindVertexArray)
        GLES_CALL(gGLExtensions.bindVertexArray, 0);
    const std::uint8_t* base = reinterpret_cast<const std::uint8_t*>(imm.vertices.data());
    const GLsizei stride = sizeof(ImmediateVertexGLES);
    GLES_CALL(glEnableClientState, GL_VERTEX_ARRAY);
    GLES_CALL(glVertexPointer, 3, GL_FLOAT, stride, base + offsetof(ImmediateVertexGLES, position));
    GLES_CALL(glEnableClientState, GL_NORMAL_ARRAY);
    GLES_CALL(glNormalPointer, GL_FLOAT, stride, base + offsetof(ImmediateVertexGLES, normal));
    GLES_CALL(glEnableClientState, GL_COLOR_ARRAY);
    GLES_CALL(glColorPointer, 4, GL_UNSIGNED_BYTE, stride, base + offsetof(ImmediateVertexGLES, color));
    const int units = TextureUnitCount();
    for (int i = 0; i < units; ++i)
    {
        GLES_CALL(glClientActiveTexture, GL_TEXTURE0 + GLenum(i));
        GLES_CALL(glEnableClientState, GL_TEXTURE_COORD_ARRAY);
        // Each unit has its own pair of floats, 8 bytes long: unit 2 starts 16 bytes into
        // texCoords.
        GLES_CALL(glTexCoordPointer, 2, GL_FLOAT, stride, base + offsetof(ImmediateVertexGLES, texCoords) + i * 8);
    }
    m_State.clientArrays = ~0u; // everything on: DisableClientArraysGLES below turns it all off

    // The texture matrices must be in GL before the draw below.
    PrepareDrawCall(true);
    std::int32_t primitives = 0;
    switch (imm.topology)
    {
    case kPrimitiveTriangles:
        GLES_CALL(glDrawArrays, GL_TRIANGLES, 0, GLsizei(n));
        primitives = std::int32_t(n / 3);
        break;
    case kPrimitiveTriangleStrip:
        GLES_CALL(glDrawArrays, GL_TRIANGLE_STRIP, 0, GLsizei(n));
        primitives = n >= 2 ? std::int32_t(n - 2) : 0;
        break;
    case kPrimitiveQuads:
    {
        // ES 1.1 has no quad primitive, so indices split each quad into two triangles. Incomplete
        // quads are dropped and the index list caps the count: 11 vertices give 2 quads, thus 12
        // indices and 4 triangles.
        const std::size_t quads = std::min<std::size_t>(n / 4, imm.quadIndices.size() / 6);
        GLES_CALL(glDrawElements, GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_SHORT, imm.quadIndices.data());
        primitives = std::int32_t(quads * 2);
        break;
    }
    case kPrimitiveLines:
        GLES_CALL(glDrawArrays, GL_LINES, 0, GLsizei(n));
        primitives = std::int32_t(n / 2);
        break;
    default:
        primitives = -1; // line strips and points draw nothing
        break;
    }
    // The value -1 keeps kinds that were not drawn out of the counters; the arrays are still
    // turned off and the batch emptied.
    if (primitives >= 0)
    {
        GfxDeviceStats::Counters& c = m_Stats.counters;
        c.drawCalls += 1;
        c.triangles += primitives;
        c.primitives += primitives;
        c.vertices += std::int32_t(n);
    }
    DisableClientArraysGLES(*this);
    imm.vertices.clear();
}
