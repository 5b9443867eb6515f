/*
 * Engine render state is turned into OpenGL ES 2.0 calls here, with a shadow copy in m_State that
 * lets most setters skip a call GL does not need. Transforms, lights, fog and material values
 * cause no GL traffic when set; they gather in m_State, m_FogParams and m_BuiltinParamValues until
 * a draw. PrepareDrawCall then either applies the bound GLSL program or builds a
 * FixedFunctionState key, fetches the generated program for it and sends the per-draw uniforms.
 * Immediate-mode vertices collect on the CPU and reach GL in ImmEnd. When the shadow can no longer
 * be trusted, ForgetCachedState resets it, and RecreateResources does the wider job after a lost
 * context.
 */
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "External/tintcraft/Library/Program.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GLFramebuffer.h"
#include "Runtime/GfxDevice/GLRasterState.h"
#include "Runtime/GfxDevice/GpuProgramKinds.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyFetch.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Translate indexes this table directly with the engine's compare code, so the entry order has to
// follow that enumeration. Both leading entries are GL_NEVER: the table cannot express a
// switched-off test, which is why the depth and alpha code check kFuncDisabled before they look a
// code up.
const GLenum kCompareFunctionGL[kFuncCount] = {
    GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS
};

// Indexed by the engine's blend factor code; an entry moved here without its enumerator silently
// changes how materials blend.
const GLenum kBlendModeGL[kBlendCount] = {
    GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR,
    GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA
};

// The last two equations come from an extension, so SetBlendState checks hasBlendMinMax before it
// sends either of them.
const GLenum kBlendOpGL[kBlendOpCount] = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT
};

// GL_INCR and GL_DECR stop at the ends of the stencil range, while the two _WRAP entries roll
// over; the order keeps the clamping pair ahead of the wrapping pair.
const GLenum kStencilOpGL[kStencilOpCount] = {
    GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP
};

// Depth function cache value meaning "depth test off" (no GL compare function is 0).
const std::int32_t kDepthTestOff = 0;

// The bits of DeviceStateGLES20::transformDirty: which matrix changed since the world-view product
// was last made (the world and the view go into it; the projection is sent as it is).
const std::uint32_t kWorldDirty = 1u << 0;
const std::uint32_t kViewDirty = 1u << 1;
const std::uint32_t kProjectionDirty = 1u << 2;
// One product depends on both matrices, so the two bits are tested and cleared together.
const std::uint32_t kWorldViewDirty = kWorldDirty | kViewDirty;
const std::uint32_t kAllTransformsDirty = kWorldViewDirty | kProjectionDirty;

// The texture dimensions the device is handed (the shaders' codes): a flat texture and a cube map.
const std::int32_t kTextureDimension2D = 2;
const std::int32_t kTextureDimensionCube = 4;

// The generated vertex programs compute the exponential fogs with exp2: exp(-d z) is
// exp2(-d z log2(e)), and exp(-(d z)^2) is exp2(-(d z sqrt(log2(e)))^2). The fog parameter vector
// carries the density scaled for each (x for exp2 fog, y for exp fog).
const float kLog2E = 1.4426950f;
// The squared fog squares its whole term, so the factor goes in as a root. With density 0.5 at
// distance 2 the term is 1.2011, its square 1.4427, and exp2(-1.4427) is 0.368, which is exp(-1).
const float kSqrtLog2E = 1.2011224f;

// Maps an engine code to its GL value by range-checked lookup, so a code such as -1 gives the
// fallback instead of reading outside the table. The fallback has its own template type because GL
// constants are plain integer macros; the cast brings them to GLenum.
template <typename T>
GLenum Translate(const GLenum* table, std::int32_t count, std::int32_t code, T fallback)
{
    return code >= 0 && code < count ? table[code] : static_cast<GLenum>(fallback);
}

// An unknown compare code becomes a test that passes, so bad data shows geometry instead of hiding
// it.
GLenum CompareToGL(std::int32_t code) { return Translate(kCompareFunctionGL, kFuncCount, code, GL_ALWAYS); }
GLenum BlendToGL(std::int32_t code) { return Translate(kBlendModeGL, kBlendCount, code, GL_ONE); }
GLenum BlendOpToGL(std::int32_t code) { return Translate(kBlendOpGL, kBlendOpCount, code, GL_FUNC_ADD); }
// GL_KEEP as fallback leaves the stencil buffer as it was when a code is not recognised.
GLenum StencilOpToGL(std::int32_t code) { return Translate(kStencilOpGL, kStencilOpCount, code, GL_KEEP); }

void CopyColor(Vector4f& out, const float* rgba)
{
    out.Set(rgba[0], rgba[1], rgba[2], rgba[3]);
}
} // namespace

// Puts the record in a state that stands for "nothing known about this unit", used when the cache
// is forgotten and when the context is lost.
void TextureUnitStateGLES20::Reset()
{
    // Texture names are compared as signed integers, and -1 stands for no name, so the next
    // SetTexture on the unit goes through to glBindTexture.
    glName = -1;
    dimension = 0;
    colorCombiner = -1;
    alphaCombiner = -1;
    constantColor = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    // Minus one means that no generation mode was chosen yet. SetTexture turns it into
    // kTexGenNone, and the draw code treats a negative mode as none.
    texGen = -1;
    matrix.SetIdentity();
    isIdentity = true;
    isProjective = false;
    needsPosition = false;
    needsNormal = false;
}

// ------------------------------------------------------------------------------------------------
// Creation

GfxDevice* NewGfxDeviceGLES20()
{
    // The capabilities are filled in before the device exists, because its methods read limits and
    // feature flags from GetGraphicsCaps() without checking that they were set.
    InitGLES20Caps(GetGraphicsCaps());
    return ORVEL_NEW(GfxDeviceGLES20, kMemGfxDevice)();
}

// The fixed-function cache is made at once, while the dynamic vertex buffer waits for its first
// use in GetDynamicVBOGLES20.
GfxDeviceGLES20::GfxDeviceGLES20()
    : m_DynamicVBO(nullptr)
    , m_FixedFunctionPrograms(ORVEL_NEW(FixedFunctionProgramCache, kMemGfxDevice)())
{
    StartImmediateState(m_State.immediate, 2048);
    m_State.immediate.quadIndexBuffer = 0;
    // The two internal framebuffers are made when first needed; until then they are 0. Nothing
    // between here and the end of construction makes one, so they are set once.
    m_State.spareFramebuffer = 0;
    m_State.resolveFramebuffer = 0;
    // ResetVertexAttributes works from this mask, so it needs a defined value before the first
    // reset. Zero matches a new GL context, where every attribute array is disabled.
    m_State.enabledVertexAttribs = 0;
    FinishConstructionGL("Creating OpenGLES2.0 graphics device\n", kGfxRendererOpenGLES20);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    ORVEL_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
    ORVEL_DELETE(m_FixedFunctionPrograms, kMemGfxDevice);
    m_FixedFunctionPrograms = nullptr;
    // The quad index buffer exists only if quads were drawn in immediate mode; its memory record
    // is keyed by the buffer name and is removed just before that name is given up.
    if (m_State.immediate.quadIndexBuffer != 0)
    {
        UnregisterGpuAllocation(GetGLBufferMemoryID(m_State.immediate.quadIndexBuffer));
        GLES_CALL(glDeleteBuffers, 1, &m_State.immediate.quadIndexBuffer);
    }
}

// ------------------------------------------------------------------------------------------------
// Cached state

void GfxDeviceGLES20::ForgetCachedState()
{
    // Returns the device to its starting assumptions. Shadows of GL state mostly get values that
    // no real setting equals, so that the next setter call reaches GL, while engine-side values
    // such as matrices and light counts get plain defaults. A caller has to set its transforms and
    // lights again afterwards.
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    values.matrices[kShaderMatView].SetIdentity();
    values.matrices[kShaderMatProj].SetIdentity();
    values.matrices[kShaderMatViewProj].SetIdentity();

    DeviceStateGLES20& s = m_State;
    s.worldMatrix.SetIdentity();
    s.projectionMatrix.SetIdentity();
    s.worldViewMatrix.SetIdentity();
    // The stored product is identity as well, but marking it dirty makes the next draw compute it
    // from whatever matrices are current by then.
    s.transformDirty = kAllTransformsDirty;

    ForgetSharedCachedState(s);
    // No GL equation has the value -1, so the next blended state sends its equation again.
    s.blendOp = s.blendOpAlpha = -1;
    s.appBackfaceMode = false;
    s.userBackfaceMode = false;
    s.lighting = false;
    s.separateSpecular = false;
    const Vector4f unset(-1.0f, -1.0f, -1.0f, -1.0f);
    s.matDiffuse = s.matAmbient = s.matSpecular = s.matEmissive = s.ambient = unset;
    s.stencilWriteMask = -1;
    s.color = unset;

    for (TextureUnitStateGLES20& unit : s.textures)
        unit.Reset();
    // SetTexture trusts a unit's cached name only below this count, so zero forces a new bind on
    // every unit.
    s.textureCount = 0;
    s.activeTextureUnit = -1;
    s.needsPositionMask = 0;
    s.needsNormalMask = 0;

    s.lightCount = 0;
    for (std::int32_t& type : s.lightTypes)
        type = kLightDirectional;
    s.hasVertexColor = true;

    m_View.Forget();
    s.boundProgram = nullptr;
    s.boundProperties = nullptr;
    // Minus one matches no program name, so UseProgramGLES20 calls glUseProgram the next time,
    // whichever program is asked for.
    s.activeProgram = -1;
    // Vertices queued since ImmBegin are dropped here, so a reset in the middle of a batch loses
    // that batch.
    s.immediate.vertices.clear();

    ForgetCurrentStateObjects();

    // Both facing flags were written directly above, past their setters, so the winding has to be
    // sent to GL here to match them.
    ApplyFrontFace();

    const Vector4f ones(1.0f, 1.0f, 1.0f, 1.0f);
    // PrepareDrawCall refreshes these vectors only while lighting is on; until then a program that
    // reads them sees ones. The loop relies on the material enumerators being consecutive.
    for (int i = kShaderVecFFMatEmission; i <= kShaderVecFFMatShininess; ++i)
        values.vectors[i] = ones;
    values.vectors[kShaderVecFFColor] = ones;
    for (int i = kShaderVecFFAlphaTestRef; i <= kShaderVecFFFogParams; ++i)
        values.vectors[i] = Vector4f::zero;
    for (int i = 0; i < 8; ++i)
        values.vectors[kShaderVecFFTextureEnvColor0 + i] = Vector4f::zero;

    // Runs on the mask of arrays enabled so far, so no array from earlier drawing stays on under
    // the fresh state.
    ResetVertexAttributes(s.enabledVertexAttribs);
}

void GfxDeviceGLES20::Clear(std::uint32_t clearFlags, const float color[4], float depth, std::int32_t stencil)
{
    // The current target has to be known before the next call asks whether it has colour.
    EnsureDefaultFramebufferKnownGLES20(*this);
    // glClear obeys the colour, depth and stencil write masks, so their cached values go along
    // with the request.
    ClearTargetsGL(clearFlags, color, depth, stencil, IsCurrentTargetColorGLES20(), m_State.colorWriteMask,
        m_State.depthWrite, &m_State.stencilWriteMask);
}

// ------------------------------------------------------------------------------------------------
// State objects

const DeviceDepthState* GfxDeviceGLES20::CreateDepthState(const GfxDepthState& state)
{
    // The translated function is stored in the object, so SetDepthState compares and sends it
    // without another lookup. A disabled test is stored as 0, which no GL compare function uses.
    return m_StateObjects.Depth(state, [](std::int32_t code) {
        // Disabled turns the test off; Never keeps it on and rejects every fragment.
        return code == kFuncDisabled ? GLenum(kDepthTestOff) : CompareToGL(code);
    });
}

const DeviceStencilState* GfxDeviceGLES20::CreateStencilState(const GfxStencilState& state)
{
    // Both translators are handed over at creation, and SetStencilState later reads finished GL
    // values from the object's glValues.
    return m_StateObjects.Stencil(state, CompareToGL, StencilOpToGL);
}

// Applies colour mask, blending and alpha test, each against its own shadow. The mask depends on
// the current render target as well as on the object, so SetRenderTargets forgets the current
// blend state to have this run again for the same object.
void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* object, float alphaRef)
{
    if (!MakeBlendStateCurrent(object, alphaRef))
        return;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const GfxBlendState& desc = object->sourceState;
    DeviceStateGLES20& s = m_State;

    // Source times one plus destination times zero is the source itself, for colour and alpha
    // alike, so blending can be switched off.
    const bool disabled = desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero &&
        desc.srcBlendAlpha == kBlendOne && desc.dstBlendAlpha == kBlendZero;

    // A target without colour gets mask 0, whatever the state object asks for.
    std::int32_t mask = static_cast<std::int32_t>(desc.renderTargetWriteMask);
    if (!IsCurrentTargetColorGLES20())
        mask = 0;
    // Applies to a partial mask combined with blending, on devices that have the workaround flag.
    // The spare framebuffer must exist before its name is handed to the shell's callback; if the
    // callback is set and answers yes, all channels are written instead of the chosen ones.
    if (caps.colorMaskWorkaround && mask != 0 && mask != kColorWriteAll && !disabled)
    {
        EnsureSpareFramebuffer();
        const GfxDeviceShellServices& shell = GetGfxDeviceShellServices();
        if (shell.mainSurfaceNeedsMSAAResolve && shell.mainSurfaceNeedsMSAAResolve(m_State.spareFramebuffer))
            mask = kColorWriteAll;
    }
    ApplyColorMaskGL(mask, s.colorWriteMask);

    if (disabled)
    {
        // Comparing with 0, and with 1 further down, instead of testing for truth makes an unknown
        // cached value issue the call in either direction.
        if (s.blending != 0)
        {
            GLES_CALL(glDisable, GL_BLEND);
            s.blending = 0;
        }
    }
    else
    {
        const std::int32_t src = static_cast<std::int32_t>(BlendToGL(desc.srcBlend));
        const std::int32_t dst = static_cast<std::int32_t>(BlendToGL(desc.dstBlend));
        const std::int32_t srcA = static_cast<std::int32_t>(BlendToGL(desc.srcBlendAlpha));
        const std::int32_t dstA = static_cast<std::int32_t>(BlendToGL(desc.dstBlendAlpha));
        // GL takes the four factors in one call, so a difference in any of them sends the whole
        // set.
        if (src != s.srcBlend || dst != s.destBlend || srcA != s.srcBlendAlpha || dstA != s.destBlendAlpha)
        {
            GLES_CALL(glBlendFuncSeparate, src, dst, srcA, dstA);
            s.srcBlend = src;
            s.destBlend = dst;
            s.srcBlendAlpha = srcA;
            s.destBlendAlpha = dstA;
        }
        const std::int32_t op = static_cast<std::int32_t>(BlendOpToGL(desc.blendOp));
        const std::int32_t opA = static_cast<std::int32_t>(BlendOpToGL(desc.blendOpAlpha));
        if (op != s.blendOp || opA != s.blendOpAlpha)
        {
            // Where min and max are not supported the equation stays as GL has it and the shadow
            // is left alone too. The shadow therefore still names the equation really in force,
            // and the next state compares against that.
            const bool needsMinMax = desc.blendOp == kBlendOpMin || desc.blendOp == kBlendOpMax ||
                desc.blendOpAlpha == kBlendOpMin || desc.blendOpAlpha == kBlendOpMax;
            if (!needsMinMax || caps.hasBlendMinMax)
            {
                GLES_CALL(glBlendEquationSeparate, op, opA);
                s.blendOp = op;
                s.blendOpAlpha = opA;
            }
        }
        if (s.blending != 1)
        {
            GLES_CALL(glEnable, GL_BLEND);
            s.blending = 1;
        }
    }

    // With a reference this close to zero, "greater" rejects almost nothing, so devices with the
    // flag skip the test. A reference of 0.005 turns it off; 0.5 keeps it.
    std::int32_t alphaFunc = desc.alphaTest;
    if (alphaFunc == kFuncGreater && alphaRef <= 0.01f && caps.skipLowAlphaTest)
        alphaFunc = kFuncDisabled;
    // Both the capability and the loaded entry point are needed. Without the capability the test
    // is done in the generated program instead, through the key's alphaTest and the reference
    // vector.
    if (caps.hasAlphaTestQCOM && gGLExtensions.alphaFuncQCOM && (alphaFunc != s.alphaFunc || alphaRef != s.alphaValue))
    {
        if (alphaFunc == kFuncDisabled)
        {
            GLES_CALL(glDisable, GL_ALPHA_TEST_QCOM);
        }
        else
        {
            GLES_CALL(gGLExtensions.alphaFuncQCOM, CompareToGL(alphaFunc), alphaRef);
            GLES_CALL(glEnable, GL_ALPHA_TEST_QCOM);
        }
    }
    // Stored even when no GL call was made, because PrepareDrawCall reads the function for its key
    // and the reference for its uniform.
    s.alphaFunc = alphaFunc;
    s.alphaValue = alphaRef;
}

void GfxDeviceGLES20::SetDepthState(const DeviceDepthState* object)
{
    if (!MakeDepthStateCurrent(object))
        return;
    DeviceStateGLES20& s = m_State;
    // The value is a GL function or kDepthTestOff, so a single comparison covers both a changed
    // function and a test being switched on or off.
    const std::int32_t func = static_cast<std::int32_t>(object->glDepthFunc);
    if (func != s.depthFunc)
    {
        if (func == kDepthTestOff)
        {
            GLES_CALL(glDisable, GL_DEPTH_TEST);
        }
        else
        {
            GLES_CALL(glDepthFunc, func);
            // Changing from one function to another needs no enable; only a test that was off, or
            // whose state is unknown, has to be turned on.
            if (s.depthFunc == kDepthTestOff || s.depthFunc == -1)
                GLES_CALL(glEnable, GL_DEPTH_TEST);
        }
        s.depthFunc = func;
    }
    // Sent apart from the function, since two states can share a function and differ in depth
    // writes.
    ApplyDepthWriteGL(object->sourceState.depthWrite, s.depthWrite);
}

void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* object, std::int32_t stencilRef)
{
    if (!MakeStencilStateCurrent(object, stencilRef))
        return;
    const GfxStencilState& desc = object->sourceState;
    // Layout of the eight values: entry 0 is the front compare function, 1 to 3 are the front
    // operations for stencil fail, depth fail and pass, and 4 to 7 repeat this for back faces.
    const std::uint32_t* gl = object->glValues;
    if (desc.stencilEnable)
        GLES_CALL(glEnable, GL_STENCIL_TEST);
    else
        GLES_CALL(glDisable, GL_STENCIL_TEST);
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        GLES_CALL(glStencilFuncSeparate, GL_FRONT, gl[0], stencilRef, desc.readMask);
        GLES_CALL(glStencilOpSeparate, GL_FRONT, gl[1], gl[2], gl[3]);
        GLES_CALL(glStencilFuncSeparate, GL_BACK, gl[4], stencilRef, desc.readMask);
        GLES_CALL(glStencilOpSeparate, GL_BACK, gl[5], gl[6], gl[7]);
    }
    else
    {
        // Without two-sided support the front values serve both faces and entries 4 to 7 are
        // ignored.
        GLES_CALL(glStencilFunc, gl[0], stencilRef, desc.readMask);
        GLES_CALL(glStencilOp, gl[1], gl[2], gl[3]);
    }
    GLES_CALL(glStencilMask, desc.writeMask);
    // Clear passes this shadow on, so it has to follow each glStencilMask call made here.
    m_State.stencilWriteMask = desc.writeMask;
}

void GfxDeviceGLES20::SetRasterState(const DeviceRasterState* object)
{
    // A null object is recorded as current but leaves GL's culling and offset as they were.
    m_CurrRasterState = object;
    if (object != nullptr)
        ApplyRasterStateGL(object->sourceState, m_State.culling, m_State.offsetFactor, m_State.offsetUnits);
}

void GfxDeviceGLES20::ApplyFrontFace()
{
    // Mirrored transforms and a flipped target each reverse the winding, so two reversals cancel
    // out: equal flags give clockwise fronts, differing flags counter-clockwise.
    GLES_CALL(glFrontFace, m_State.appBackfaceMode == m_State.userBackfaceMode ? GL_CW : GL_CCW);
}

void GfxDeviceGLES20::SetFlipFrontFace(bool flip)
{
    if (flip == m_State.userBackfaceMode)
        return;
    m_State.userBackfaceMode = flip;
    ApplyFrontFace();
}

void GfxDeviceGLES20::SyncDepthTestDisabled()
{
    // For callers that need the test off whatever the cache says. The disable is sent
    // unconditionally, and the current depth object is dropped so that it no longer counts as
    // applied when it is set next.
    m_State.depthFunc = kDepthTestOff;
    m_CurrDepthState = nullptr;
    GLES_CALL(glDisable, GL_DEPTH_TEST);
}

// ------------------------------------------------------------------------------------------------
// Transforms

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // Just copies and marks; the product with the view waits until a draw or GetWorldViewMatrix
    // needs it, so several changes in a row cost one multiplication.
    CopyMatrix4x4(&matrix, &m_State.worldMatrix);
    m_State.transformDirty |= kWorldDirty;
}

void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    CopyMatrix4x4(&matrix, &matrices[kShaderMatView]);
    // The built-in matrix is projection times view, in that order, and is rebuilt here because
    // shaders may read it without any world matrix being set.
    MultiplyMatrices4x4(&matrices[kShaderMatProj], &matrices[kShaderMatView], &matrices[kShaderMatViewProj]);
    // A new view resets the world matrix, so callers must set the view first and the world matrix
    // after it.
    m_State.worldMatrix.SetIdentity();
    m_State.transformDirty |= kWorldViewDirty;
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    // Kept twice: the copy in m_State serves the getters, the one among the built-in values serves
    // the shaders. Both must change together.
    CopyMatrix4x4(&matrix, &m_State.projectionMatrix);
    CopyMatrix4x4(&matrix, &matrices[kShaderMatProj]);
    // Keep the view-projection product true whichever of the two was set last.
    MultiplyMatrices4x4(&matrices[kShaderMatProj], &matrices[kShaderMatView], &matrices[kShaderMatViewProj]);
    m_State.transformDirty |= kProjectionDirty;
}

void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& outMatrix)
{
    // Uses the same lazy product and dirty bits as PrepareDrawCall, so whichever runs first does
    // the work for both.
    if (m_State.transformDirty & kWorldViewDirty)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.matrices[kShaderMatView], &m_State.worldMatrix, &m_State.worldViewMatrix);
        m_State.transformDirty &= ~kWorldViewDirty;
    }
    CopyMatrix4x4(&m_State.worldViewMatrix, &outMatrix);
}

const Matrix4x4f& GfxDeviceGLES20::GetWorldMatrix() const { return m_State.worldMatrix; }
const Matrix4x4f& GfxDeviceGLES20::GetViewMatrix() const { return m_BuiltinParamValues.matrices[kShaderMatView]; }
const Matrix4x4f& GfxDeviceGLES20::GetProjectionMatrix() const { return m_State.projectionMatrix; }
// Same matrix as GetProjectionMatrix, because SetProjectionMatrix stores what it is given without
// converting it.
const Matrix4x4f& GfxDeviceGLES20::GetGpuProjectionMatrix() const { return m_State.projectionMatrix; }

void GfxDeviceGLES20::SetTransformFlags(std::int32_t normalization, bool mirrored)
{
    // The value 1 makes SendPerDrawUniforms rescale normals and inverse matrices by the object
    // scale.
    m_State.normalization = normalization;
    if (mirrored != m_State.appBackfaceMode)
    {
        m_State.appBackfaceMode = mirrored;
        ApplyFrontFace();
    }
}

// ------------------------------------------------------------------------------------------------
// Fixed-function colour, material, lights and fog

void GfxDeviceGLES20::SetFixedFunctionLighting(bool on, bool separateSpecular, std::int32_t colorMaterial)
{
    // Nothing goes to GL here. PrepareDrawCall turns these into key fields, where colour material
    // 1 feeds the vertex colour to emission, 2 feeds it to ambient and diffuse, 0 means none and
    // other values are reported as errors.
    m_State.lighting = on;
    m_State.separateSpecular = separateSpecular;
    m_State.colorMaterial = colorMaterial;
}

void GfxDeviceGLES20::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
    const float emission[4], float shininess)
{
    DeviceStateGLES20& s = m_State;
    // Ambient, specular and emission get alpha 1 whatever the caller passes; diffuse keeps its own
    // alpha.
    s.matAmbient = Vector4f(ambient[0], ambient[1], ambient[2], 1.0f);
    CopyColor(s.matDiffuse, diffuse);
    s.matSpecular = Vector4f(specular[0], specular[1], specular[2], 1.0f);
    s.matEmissive = Vector4f(emission[0], emission[1], emission[2], 1.0f);
    // Scales the 0 to 1 material value to an exponent from 0 to 128: 0.25 gives 32, and anything
    // above 1 gives 128.
    s.matShininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

// Sets the colour in two places: the uniform colour for geometry without vertex colours, and the
// current colour of immediate-mode vertices.
void GfxDeviceGLES20::SetColor(const float color[4])
{
    CopyColor(m_State.color, color);
    ImmColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES20::SetAmbient(const float ambient[4])
{
    CopyColor(m_BuiltinParamValues.vectors[kShaderVecLightModelAmbient], ambient);
    CopyColor(m_State.ambient, ambient);
}

void GfxDeviceGLES20::DisableLightsFrom(std::int32_t firstLight)
{
    DeviceStateGLES20& s = m_State;
    // Lights are enabled as a prefix, so this index is also the number of active lights. A
    // negative index gives none, and the device limit caps it.
    s.lightCount = std::clamp(firstLight, 0, GetGraphicsCaps().maxLights);
    // Unused slots among the first four are blacked out, so a program that sums all four gets
    // nothing from them. After DisableLightsFrom(2), slots 2 and 3 are black.
    for (int i = s.lightCount; i < 4; ++i)
    {
        m_BuiltinParamValues.vectors[kShaderVecLightColor0 + i] = Vector4f::zero;
        m_BuiltinParamValues.vectors[kShaderVecLightPosition0 + i] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

void GfxDeviceGLES20::SetLight(std::int32_t index, const GfxVertexLight& light)
{
    // Only the first four lights reach the programs; other indices, negative ones included, are refused.
    if (index < 0 || index > 3)
        return;
    m_State.lightTypes[index] = light.type;
    Vector4f* vectors = m_BuiltinParamValues.vectors;
    // Positions and directions are converted with the view matrix current at this moment. A later
    // SetViewMatrix does not convert them again, so the view has to be set before the lights.
    const Matrix4x4f& view = m_BuiltinParamValues.matrices[kShaderMatView];

    vectors[kShaderVecLightColor0 + index] = light.color;

    const Vector3f position = light.position.xyz();
    if (light.type == kLightDirectional)
    {
        const Vector3f d = view.MultiplyVector3(position);
        // The direction is negated to point from the surface towards the light, and w = 0 marks it
        // as a direction; the other light types store a view-space point with w = 1.
        vectors[kShaderVecLightPosition0 + index] = Vector4f(-d.x, -d.y, -d.z, 0.0f);
    }
    else
    {
        const Vector3f p = view.MultiplyPoint3(position);
        vectors[kShaderVecLightPosition0 + index] = Vector4f(p, 1.0f);
    }

    if (light.spotAngle > 0.0f)
    {
        const Vector3f d = view.MultiplyVector3(light.spotDirection.xyz());
        vectors[kShaderVecLightSpotDirection0 + index] = Vector4f(-d.x, -d.y, -d.z, 0.0f);
    }
    else
    {
        vectors[kShaderVecLightSpotDirection0 + index] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    }

    const float rangeSquared = light.range * light.range;
    if (light.type == kLightSpot)
    {
        // The vector holds the cosine of half the spot angle, the falloff scale, the quadratic
        // attenuation and the squared range. For a 60 degree spot, cos 30 is 0.866 and cos 15 is
        // 0.966, so the scale is 1 / 0.0999, about 10: full strength is reached at half the cone's
        // radius angle.
        const float angle = light.spotAngle * (3.14159265358979323846f / 180.0f);
        const float cosHalf = std::cos(angle * 0.5f);
        const float cosQuarter = std::cos(angle * 0.25f);
        const float difference = cosQuarter - cosHalf;
        // A zero angle makes both cosines 1, and the guard replaces the division by zero with a
        // scale of 1.
        const float falloff = difference != 0.0f ? 1.0f / difference : 1.0f;
        vectors[kShaderVecLightAtten0 + index] = Vector4f(cosHalf, falloff, light.quadAtten, rangeSquared);
    }
    else
    {
        // No cosine is below -1, so this threshold never cuts a point or directional light off.
        vectors[kShaderVecLightAtten0 + index] = Vector4f(-1.0f, 1.0f, light.quadAtten, rangeSquared);
    }
}

void GfxDeviceGLES20::EnableFog(const GfxFogParams& params)
{
    // Stored only; the fog colour and parameter vectors are computed from it at the next draw.
    m_FogParams = params;
}

void GfxDeviceGLES20::DisableFog()
{
    if (m_FogParams.mode != kFogDisabled)
    {
        m_FogParams.mode = kFogDisabled;
        m_FogParams.density = 0.0f;
    }
}

// ------------------------------------------------------------------------------------------------
// Texture units and programs

TextureStageSetup* GfxDeviceGLES20::CreateTextureStageSetup(std::int32_t count, const TextureBinding* bindings)
{
    // Each stage takes a texture-coordinate attribute after position, colour and normal.
    if (count < 0 || count + 3 >= GetGraphicsCaps().maxVertexAttribs)
        return nullptr;
    // The count was checked against the attribute limit first: with 16 attributes, 12 stages pass
    // (12 + 3 is 15) and 13 are refused. The setup refers to the caller's binding array, which
    // must therefore live as long as the setup.
    TextureStageSetup* setup = ORVEL_NEW(TextureStageSetup, kMemGfxDevice);
    setup->count = count;
    setup->bindings = bindings;
    return setup;
}

// Applying a fixed-function pass's stages: each stage's texture environment, resolved against
// the property sheet, is bound on its unit with its matrix; the constant colour and the combiner
// words go to the unit record the generated programs are keyed on.
void GfxDeviceGLES20::SetTextureStageSetup(const TextureStageSetup* setup, const Tintcraft::PropertySheet* properties)
{
    DeviceStateGLES20& s = m_State;
    // A null setup counts as no stages. Otherwise the count is cut to what the hardware has and to
    // the size of the unit array, so the loop stays inside s.textures.
    const std::int32_t count = setup ? std::min(setup->count, std::min(GetGraphicsCaps().maxTexImageUnits,
                                                    std::int32_t(kMaxSupportedTextureUnitsGLES)))
                                     : 0;
    s.textureCount = std::max(count, 0);
    for (int i = 0; i < s.textureCount; ++i)
    {
        const TextureBinding& binding = setup->bindings[i];
        BindTextureStageFromSheet(i, binding, properties, 5);
        TextureUnitStateGLES20& unit = s.textures[i];
        // The service may be absent; the unit then keeps the constant colour it had.
        if (auto resolveConstantColor = GFX_UPPER_SERVICE(resolveConstantColor))
            resolveConstantColor(unit.constantColor, binding.constantColor, properties);
        unit.colorCombiner = std::int32_t(binding.colorCombiner);
        unit.alphaCombiner = std::int32_t(binding.alphaCombiner);
    }
    // Units beyond the new count must not keep their bits, or AnyTexGenNeedsPosition and
    // AnyTexGenNeedsNormal would still ask for attributes on behalf of an older pass.
    for (int i = s.textureCount; i < kMaxSupportedTextureUnitsGLES; ++i)
    {
        s.needsPositionMask &= ~(1u << i);
        s.needsNormalMask &= ~(1u << i);
    }
    // With no bound program, PrepareDrawCall takes the fixed-function path, which is the one that
    // uses these stages.
    s.boundProgram = nullptr;
    // Binding the stages can leave another unit active; code that follows finds unit 0.
    if (s.activeTextureUnit != 0)
    {
        GLES_CALL(glActiveTexture, GL_TEXTURE0);
        s.activeTextureUnit = 0;
    }
}

void GfxDeviceGLES20::SetTexture(std::int32_t, std::int32_t unit, std::int32_t, std::int32_t textureID,
    std::int32_t dimension, float)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Texture unit %d does not exist", unit);
        ErrorString(message);
        return;
    }
    const GLuint name = TextureIdMap::Query(textureID);
    // An ID without a GL texture leaves the unit's previous binding and record as they are.
    if (name == 0)
        return;
    DeviceStateGLES20& s = m_State;
    // The unit is made active even when it already holds the texture: code that binds on the
    // active unit next (sampler settings, uploads) must find this unit there.
    if (s.activeTextureUnit != unit)
    {
        GLES_CALL(glActiveTexture, GL_TEXTURE0 + GLenum(unit));
        s.activeTextureUnit = unit;
    }
    TextureUnitStateGLES20& state = s.textures[unit];
    // A matching name counts only for units in use. Above textureCount the texture is bound again
    // and the count raised below.
    if (unit < s.textureCount && state.glName == std::int32_t(name))
        return;
    if (dimension == kTextureDimensionCube)
        GLES_CALL(glBindTexture, GL_TEXTURE_CUBE_MAP, name);
    else if (dimension == kTextureDimension2D)
        GLES_CALL(glBindTexture, GL_TEXTURE_2D, name);
    // Binding on unit 3 makes the count at least 4, so lower units that were not set take part in
    // the fixed-function key as well.
    s.textureCount = std::max(s.textureCount, unit + 1);
    state.glName = std::int32_t(name);
    state.dimension = dimension;
    if (state.texGen == -1)
        state.texGen = kTexGenNone;
    UpdateTexGenMasks(unit);
}

void GfxDeviceGLES20::UpdateTexGenMasks(int unit)
{
    const TextureUnitStateGLES20& state = m_State.textures[unit];
    // One bit per unit, so unit 2 owns bit value 4. Keeping the masks up to date here lets the
    // "any unit" queries avoid a loop.
    const std::uint32_t bit = 1u << unit;
    m_State.needsPositionMask = state.needsPosition ? (m_State.needsPositionMask | bit) : (m_State.needsPositionMask & ~bit);
    m_State.needsNormalMask = state.needsNormal ? (m_State.needsNormalMask | bit) : (m_State.needsNormalMask & ~bit);
}
void GfxDeviceGLES20::SetTexMatrix(std::int32_t unit, std::int32_t dimension, std::int32_t texGen, bool isIdentity,
    const float matrix[16])
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    TextureUnitStateGLES20& state = m_State.textures[unit];
    // Object and eye-linear coordinates are generated from the vertex position; sphere and cube
    // modes are generated from the normal.
    state.needsPosition = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
    state.needsNormal = texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal;
    state.texGen = texGen;
    // A null matrix counts as identity, so a caller may leave it out whatever flag it passes.
    state.isIdentity = isIdentity || matrix == nullptr;
    if (state.isIdentity)
        state.matrix.SetIdentity();
    else
        state.matrix = Matrix4x4f(matrix);
    const Matrix4x4f& m = state.matrix;
    // A last row other than 0, 0, 0, 1 makes the result's fourth component vary, so the lookup
    // needs a divide. Only 2D textures take that path; the flag becomes a bit in the program key.
    state.isProjective = dimension == kTextureDimension2D && !state.isIdentity &&
        (m.Get(3, 0) != 0.0f || m.Get(3, 1) != 0.0f || m.Get(3, 2) != 0.0f || m.Get(3, 3) != 1.0f);
    UpdateTexGenMasks(unit);
}
void GfxDeviceGLES20::SetMaterialPropertyBlock(const MaterialPropertyBlock* block)
{
    // The block is copied and lasts for one draw: PrepareDrawCall clears it whichever path it
    // takes.
    if (block)
        m_State.propertyBlock = *block;
    else
        m_State.propertyBlock.Clear();
}

void GfxDeviceGLES20::BindPrograms(GpuProgram* const* programs, const Tintcraft::PropertySheet* properties)
{
    GpuProgram* vertex = programs ? programs[kGpuProgramVertex] : nullptr;
    // A null list, an empty vertex slot or a program of another kind all end as null, which
    // selects the fixed-function path. The kind check is also what makes the static_cast in
    // PrepareDrawCall valid.
    m_State.boundProgram = vertex && vertex->GetProgramKind() == GpuProgram::kKindGLSLES ? vertex : nullptr;
    // The sheet is read at draw time, not here, so it must stay alive until the draws that use it
    // are done.
    m_State.boundProperties = properties;
}

bool GfxDeviceGLES20::HasBoundProgram() const
{
    return m_State.boundProgram != nullptr;
}

void GfxDeviceGLES20::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // Clears the pointer before the delete, so a following draw does not use a freed program and
    // falls back to fixed function.
    if (m_State.boundProgram == program)
        m_State.boundProgram = nullptr;
    delete program;
}

void GfxDeviceGLES20::ForgetProgramGLES20(GLuint program)
{
    // GL can give a deleted program's name to a new one. Without this, UseProgramGLES20 would take
    // the new program for the current one and skip the switch.
    if (static_cast<std::int32_t>(program) == m_State.activeProgram)
        m_State.activeProgram = -1;
}

void GfxDeviceGLES20::UseProgramGLES20(GLuint program)
{
    if (static_cast<std::int32_t>(program) == m_State.activeProgram)
        return;
    GLES_CALL(glUseProgram, program);
    m_State.activeProgram = static_cast<std::int32_t>(program);
}

bool GfxDeviceGLES20::TexGenNeedsPosition(std::int32_t unit) const
{
    // Generated coordinates matter to fixed-function drawing alone, so a bound GLSL program
    // answers no for every unit.
    if (unit < 0 || unit >= m_State.textureCount || m_State.boundProgram != nullptr)
        return false;
    const std::int32_t texGen = m_State.textures[unit].texGen;
    return texGen == kTexGenObject || texGen == kTexGenEyeLinear;
}

bool GfxDeviceGLES20::TexGenNeedsNormal(std::int32_t unit) const
{
    if (unit < 0 || unit >= m_State.textureCount || m_State.boundProgram != nullptr)
        return false;
    const std::int32_t texGen = m_State.textures[unit].texGen;
    return texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal;
}

bool GfxDeviceGLES20::AnyTexGenNeedsPosition() const
{
    return m_State.needsPositionMask != 0 && m_State.boundProgram == nullptr;
}

bool GfxDeviceGLES20::AnyTexGenNeedsNormal() const
{
    return m_State.needsNormalMask != 0 && m_State.boundProgram == nullptr;
}

// ------------------------------------------------------------------------------------------------
// Vertex buffers and GPU skinning

VBO* GfxDeviceGLES20::CreateVBO()
{
    GLES2VBO* vbo = ORVEL_NEW(GLES2VBO, kMemGfxDevice)(*this);
    LinkVBO(vbo->GetListNode());
    return vbo;
}

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    return GetDynamicVBOGLES20();
}

DynamicGLES2VBO& GfxDeviceGLES20::GetDynamicVBOGLES20()
{
    // Made on first use, so a device that never draws dynamic geometry does not pay for it.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ORVEL_NEW(DynamicGLES2VBO, kMemGfxDevice)(*this);
    return *m_DynamicVBO;
}

// ------------------------------------------------------------------------------------------------
// Render surfaces

void GfxDeviceGLES20::EnsureSpareFramebuffer()
{
    // Without render-to-texture support no name is made and the member stays 0, so callers must be
    // able to cope with that.
    if (m_State.spareFramebuffer == 0 && GetGraphicsCaps().hasRenderToTexture)
        GLES_CALL(glGenFramebuffers, 1, &m_State.spareFramebuffer);
}

void GfxDeviceGLES20::EnsureResolveFramebuffer()
{
    if (m_State.resolveFramebuffer == 0 && GetGraphicsCaps().hasRenderToTexture)
        GLES_CALL(glGenFramebuffers, 1, &m_State.resolveFramebuffer);
}

RenderSurfaceHandle GfxDeviceGLES20::CreateColorSurface(std::int32_t textureID, std::int32_t width, std::int32_t height,
    std::int32_t samples, std::int32_t, std::int32_t dimension, std::int32_t format, std::uint32_t flags)
{
    return CreateColorSurfaceGLES20(*this, textureID, 0, width, height, dimension, flags, format, samples);
}

RenderSurfaceHandle GfxDeviceGLES20::CreateDepthSurface(std::int32_t textureID, std::int32_t width, std::int32_t height,
    std::int32_t samples, std::int32_t, std::int32_t depthFormat, std::uint32_t flags)
{
    return CreateDepthSurfaceGLES20(*this, textureID, 0, width, height, flags, depthFormat, samples);
}

void GfxDeviceGLES20::DestroySurface(RenderSurfaceHandle& handle)
{
    DestroySurfaceGLES20(*this, handle);
    // Destroying a surface can change what GL has bound, so the whole shadow is dropped. This also
    // resets the matrices, the light count and any queued immediate vertices, so do not destroy a
    // surface between setting those up and drawing.
    ForgetCachedState();
}

void GfxDeviceGLES20::SetRenderTargets(std::int32_t count, RenderSurfaceHandle* colorSurfaces,
    RenderSurfaceHandle depthSurface, std::int32_t, std::int32_t face)
{
    // The colour mask in SetBlendState depends on whether the target has colour. Forgetting the
    // current blend state makes the next set evaluate the mask for the new target.
    if (SetRenderTargetsGLES20(*this, count, colorSurfaces, depthSurface, face))
        ForgetCurrentBlendState();
}

void GfxDeviceGLES20::ResolveSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // Source and destination each need a framebuffer to be attached to, so both are made before
    // the resolve.
    EnsureSpareFramebuffer();
    EnsureResolveFramebuffer();
    ResolveSurfaceGLES20(source, destination, m_State.spareFramebuffer, m_State.resolveFramebuffer);
}

void GfxDeviceGLES20::DiscardSurfaceContents(RenderSurfaceHandle handle)
{
    MarkSurfaceForDiscardGLES20(handle);
}

RenderSurfaceHandle GfxDeviceGLES20::GetCurrentColorSurface()
{
    return GetCurrentColorSurfaceGLES20();
}

RenderSurfaceHandle GfxDeviceGLES20::GetCurrentDepthSurface()
{
    return GetCurrentDepthSurfaceGLES20();
}

// Texture upload, sampler parameters, freeing and reading back into images: TexturesGLES20.cpp.
// ------------------------------------------------------------------------------------------------
// Frame

void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    if (GetGraphicsCaps().needsDefaultTargetAtFrameStart)
    {
        // The default target has to be bound before the clear, which works on whatever target is
        // current.
        ResetRenderTargetsGLES20();
        const float black[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        Clear(kGfxClearAll, black, 1.0f, 0);
    }
}


// ------------------------------------------------------------------------------------------------
// Immediate-mode geometry

void GfxDeviceGLES20::ImmBegin(std::int32_t topology)
{
    // ImmEnd defines the topology codes: 0 triangles, 1 triangle strip, 2 quads, 3 lines.
    BeginImmediateBatch(m_State.immediate, topology);
}

void GfxDeviceGLES20::ImmVertex(float x, float y, float z)
{
    // Split before the batch outgrows the quad index buffer.
    AddImmediateVertex(m_State.immediate, 2043, x, y, z);
}

void GfxDeviceGLES20::ImmNormal(float x, float y, float z)
{
    SetImmediateNormal(m_State.immediate, x, y, z);
}

void GfxDeviceGLES20::ImmColor(float r, float g, float b, float a)
{
    SetImmediateColor(m_State.immediate, r, g, b, a);
}

void GfxDeviceGLES20::ImmTexCoordAll(float x, float y, float z)
{
    // Stops at the smaller of the device's coordinate count and the array size, so setting all
    // units needs no error path, unlike ImmTexCoord.
    const int units = std::min(GetGraphicsCaps().maxTexCoords, kMaxSupportedTextureUnitsGLES);
    for (int i = 0; i < units; ++i)
    {
        float* t = m_State.immediate.current.texCoords[i];
        t[0] = x;
        t[1] = y;
        t[2] = z;
    }
}

void GfxDeviceGLES20::ImmTexCoord(std::int32_t unit, float x, float y, float z)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    float* t = m_State.immediate.current.texCoords[unit];
    t[0] = x;
    t[1] = y;
    t[2] = z;
}

void GfxDeviceGLES20::ImmEnd()
{
    ImmediateState& imm = m_State.immediate;
    // An empty batch ends before any GL state is touched.
    if (imm.vertices.empty())
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLsizei n = GLsizei(imm.vertices.size());
    GLenum mode = 0;
    GLsizei primitives = 0;
    // Incomplete primitives are not counted: 5 strip vertices make 3 triangles, and 10 quad
    // vertices make 2 quads, so 4 triangles. GL has no quads in ES 2.0, so they are drawn as
    // indexed triangles.
    switch (imm.topology)
    {
        case 0: mode = GL_TRIANGLES; primitives = n / 3; break;
        case 1: mode = GL_TRIANGLE_STRIP; primitives = n > 2 ? n - 2 : 0; break;
        case 2: mode = GL_TRIANGLES; primitives = 2 * (n / 4); break;
        case 3: mode = GL_LINES; primitives = n / 2; break;
        default: imm.vertices.clear(); return; // nothing to draw for other topologies
    }

    // Arrays left on by an earlier draw would still point at that draw's data, so they are turned
    // off before this layout is set.
    ResetVertexAttributes(m_State.enabledVertexAttribs);

    const std::uint32_t bytes = std::uint32_t(imm.vertices.size() * sizeof(ImmediateVertex));
    DynamicGLES2VBO& dynamic = GetDynamicVBOGLES20();
    void* area = dynamic.AcquireDynamicScratch(GL_ARRAY_BUFFER, bytes, false);
    // Without scratch memory the batch is dropped, and it is also cleared so that its vertices do
    // not leak into the next one.
    if (area == nullptr)
    {
        imm.vertices.clear();
        return;
    }
    std::memcpy(area, imm.vertices.data(), bytes);
    const GLuint vertexBuffer = dynamic.CommitDynamicScratch(bytes, false);
    // With a real buffer the attribute pointers are byte offsets, counted from null. With buffer 0
    // GL reads client memory, so the offsets start at the scratch area instead.
    const std::uint8_t* base = vertexBuffer != 0 ? nullptr : static_cast<const std::uint8_t*>(area);

    if (imm.topology == 2 && imm.quadIndexBuffer == 0)
    {
        GLES_CALL(glGenBuffers, 1, &imm.quadIndexBuffer);
        GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, imm.quadIndexBuffer);
        // Holds 6144 indices of two bytes. At six indices per quad that is 1024 quads, or 4096
        // vertices, well above the limit ImmVertex splits at.
        GLES_CALL(glBufferData, GL_ELEMENT_ARRAY_BUFFER, 6144 * 2, imm.quadIndices.data(), GL_STATIC_DRAW);
        RegisterGpuAllocation(GetGLBufferMemoryID(imm.quadIndexBuffer), 6144 * 2, nullptr, __FILE__, __LINE__);
    }
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, vertexBuffer);
    // Binding 0 for the other topologies drops any earlier index buffer; for quads the null
    // pointer given to glDrawElements then means offset 0 in this buffer.
    GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, imm.topology == 2 ? imm.quadIndexBuffer : 0);

    const GLsizei stride = GLsizei(sizeof(ImmediateVertex));
    std::uint32_t& enabled = m_State.enabledVertexAttribs;
    // Sets one attribute and records its bit in the mask, so the closing ResetVertexAttributes
    // knows what to turn off. The locations are fixed: position 0, colour 1, normal 2, texture
    // coordinates from 3 up.
    const auto attribute = [&](GLuint location, GLint components, GLenum type, GLboolean normalized, std::size_t offset) {
        GLES_CALL(glEnableVertexAttribArray, location);
        GLES_CALL(glVertexAttribPointer, location, components, type, normalized, stride, base + offset);
        enabled |= 1u << location;
    };
    attribute(0, 3, GL_FLOAT, GL_FALSE, offsetof(ImmediateVertex, position));
    attribute(2, 3, GL_FLOAT, GL_FALSE, offsetof(ImmediateVertex, normal));
    // Colour bytes are normalised, so 255 arrives in the shader as 1.0.
    attribute(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(ImmediateVertex, color));
    for (int unit = 0; unit < std::min(caps.maxTexImageUnits, kMaxSupportedTextureUnitsGLES); ++unit)
    {
        // Three floats take 12 bytes, so unit 2 goes to location 5 at offset 24. Units whose
        // location is past the device limit are left out.
        if (3 + unit < caps.maxVertexAttribs)
            attribute(GLuint(3 + unit), 3, GL_FLOAT, GL_FALSE, offsetof(ImmediateVertex, texCoords) + std::size_t(unit) * 12);
    }

    // Immediate vertices always carry their colour.
    m_State.hasVertexColor = true;
    // Comes after hasVertexColor is set, because the program key built in this call depends on it.
    PrepareDrawCall(true);
    const std::uint64_t start = ReadHostClockTicks();
    // Rounds down to whole quads: 10 vertices draw 12 indices, and the last two vertices are
    // ignored.
    if (imm.topology == 2)
        GLES_CALL(glDrawElements, mode, 6 * (n / 4), GL_UNSIGNED_SHORT, nullptr);
    else
        GLES_CALL(glDrawArrays, mode, 0, n);
    // Measures the time the CPU spends inside the draw call, not the time the GPU needs for it.
    const std::uint64_t end = ReadHostClockTicks();

    GfxDeviceStats::Counters& stats = m_Stats.counters;
    stats.drawCalls += 1;
    stats.triangles += primitives;
    stats.primitives += primitives;
    stats.vertices += n;
    stats.drawTime += end - start;

    // Unbinding matters for later code that passes client pointers, which GL would otherwise read
    // as offsets into these buffers.
    GLES_CALL(glBindBuffer, GL_ARRAY_BUFFER, 0);
    GLES_CALL(glBindBuffer, GL_ELEMENT_ARRAY_BUFFER, 0);
    ResetVertexAttributes(m_State.enabledVertexAttribs);
    imm.vertices.clear();
}

namespace
{
// Dodecahedron corners on four rings around z (top to bottom), five corners each, 72 degrees apart;
// the rings start at 0, 0, 36 and 36 degrees. Radii and heights are in units of the circumradius.
const float kRingHeight[4] = { 0.795f, 0.188f, -0.188f, -0.795f };
// Each radius pairs with the height of the same ring so that the corner lies on the unit sphere:
// 0.607 squared plus 0.795 squared is about 1.
const float kRingRadius[4] = { 0.607f, 0.982f, 0.982f, 0.607f };
const float kRingStart[4] = { 0.0f, 0.0f, 36.0f, 36.0f };

// The twelve faces as corner indices (ring * 5 + position), in one winding: the top face, five
// faces around each middle ring, the bottom face.
struct DodecahedronFaces
{
    int faces[12][5];
    DodecahedronFaces()
    {
        const int top[5] = { 0, 1, 2, 3, 4 };
        // Listed backwards, because the bottom face is seen from the other side and would
        // otherwise wind the opposite way to the top.
        const int bottom[5] = { 19, 18, 17, 16, 15 };
        for (int k = 0; k < 5; ++k)
        {
            faces[0][k] = top[k];
            faces[11][k] = bottom[k];
        }
        for (int i = 0; i < 5; ++i)
        {
            // Wraps the last face round to the first corner. For i = 4 next is 0, so the upper
            // face is 0, 4, 9, 14, 5 and the lower one 5, 14, 19, 15, 10.
            const int next = (i + 1) % 5;
            const int upper[5] = { next, i, 5 + i, 10 + i, 5 + next };
            const int lower[5] = { 5 + next, 10 + i, 15 + i, 15 + next, 10 + next };
            for (int k = 0; k < 5; ++k)
            {
                faces[1 + i][k] = upper[k];
                faces[6 + i][k] = lower[k];
            }
        }
    }
};
// Built once at start-up and constant afterwards, so drawing the shape just reads it.
const DodecahedronFaces kDodecahedronFaces;
} // namespace

// Queues a cube (kind 0) or a dodecahedron (kind 1) around the given centre through the
// immediate-mode calls, in the current colour. Each kind is a complete batch, so this must not be
// called between another ImmBegin and ImmEnd.
void GfxDeviceGLES20::DrawImmediateShape(float x, float y, float z, float size, std::int32_t kind)
{
    if (kind != 0 && kind != 1)
    {
        ErrorString("Unknown ImmediateShape");
        return;
    }
    ImmNormal(0.0f, 0.0f, 0.0f);
    if (kind == 0)
    {
        const float s = size;
        const float X = x, Y = y, Z = z;
        // Four corners for each of the six faces, in quad order; corners are repeated because
        // quads share none. The size is half the edge, so the cube spans twice the size.
        const float corners[24][3] = {
            { X + s, Y - s, Z - s }, { X - s, Y - s, Z - s }, { X - s, Y + s, Z - s }, { X + s, Y + s, Z - s },
            { X - s, Y - s, Z + s }, { X + s, Y - s, Z + s }, { X + s, Y + s, Z + s }, { X - s, Y + s, Z + s },
            { X - s, Y + s, Z - s }, { X - s, Y - s, Z - s }, { X - s, Y - s, Z + s }, { X - s, Y + s, Z + s },
            { X + s, Y - s, Z - s }, { X + s, Y + s, Z - s }, { X + s, Y + s, Z + s }, { X + s, Y - s, Z + s },
            { X - s, Y - s, Z - s }, { X + s, Y - s, Z - s }, { X + s, Y - s, Z + s }, { X - s, Y - s, Z + s },
            { X + s, Y + s, Z - s }, { X - s, Y + s, Z - s }, { X - s, Y + s, Z + s }, { X + s, Y + s, Z + s },
        };
        ImmBegin(2);
        for (const float* c : corners)
            ImmVertex(c[0], c[1], c[2]);
        ImmEnd();
        return;
    }

    // Turns unit corners into the final size. With size 1 the top ring lies 0.795 * 1.2584, about
    // 1.0, above the centre, so the flat top and bottom are as far out as the cube's faces.
    const float R = 1.258408f * size;
    float corners[20][3];
    for (int ring = 0; ring < 4; ++ring)
    {
        for (int i = 0; i < 5; ++i)
        {
            // Corner i of a ring is 72 degrees past the one before: corner 1 of ring 2 is at 36 +
            // 72 = 108 degrees.
            const float angle = (kRingStart[ring] + 72.0f * float(i)) * (3.14159265358979323846f / 180.0f);
            // Three decimals, as the shape was specified.
            const float cx = std::round(std::cos(angle) * kRingRadius[ring] * 1000.0f) / 1000.0f;
            const float cy = std::round(std::sin(angle) * kRingRadius[ring] * 1000.0f) / 1000.0f;
            // This numbering must match the one used by the face table.
            float* c = corners[ring * 5 + i];
            c[0] = x + cx * R;
            c[1] = y + cy * R;
            c[2] = z + kRingHeight[ring] * R;
        }
    }
    ImmBegin(0);
    for (const int* face : kDodecahedronFaces.faces)
    {
        // Splits each five-cornered face into a fan of three triangles, 0-1-2, 0-2-3 and 0-3-4,
        // which makes 108 vertices for the twelve faces.
        for (int t = 1; t < 4; ++t)
        {
            const float* a = corners[face[0]];
            const float* b = corners[face[t]];
            const float* c = corners[face[t + 1]];
            ImmVertex(a[0], a[1], a[2]);
            ImmVertex(b[0], b[1], b[2]);
            ImmVertex(c[0], c[1], c[2]);
        }
    }
    ImmEnd();
}

// ------------------------------------------------------------------------------------------------
// Read-back and draw preparation

bool GfxDeviceGLES20::ReadScreenPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    std::uint8_t* rgba8Destination)
{
    return ReadFramebufferPixelsGL(x, y, width, height, rgba8Destination, false, GetCurrentTargetSizeGLES20);
}


void GfxDeviceGLES20::CopyFramebufferToTexture(RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface,
    std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    EnsureSpareFramebuffer();
    CopyFramebufferToSurfaceGLES20(*this, colorSurface, depthSurface, x, y, width, height);
}

namespace
{
// The upper-left 3x3 of m multiplied by scale, the rest unchanged.
Matrix4x4f ScaleUpper3x3(const Matrix4x4f& m, float scale)
{
    Matrix4x4f out = m;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out.Get(row, column) *= scale;
    return out;
}

// Serves as the scale of the whole matrix, which holds when the scale is the same on all three
// axes.
float FirstColumnLength(const Matrix4x4f& m)
{
    const Vector3f x = m.GetAxisX();
    return std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
}

void SendMatrix(const BuiltinParamIndices& params, int index, const Matrix4x4f& m)
{
    // A negative location means that the program does not use the matrix. ES 2.0 does not let GL
    // transpose on upload, so a caller that needs the transpose computes it first.
    const GLint location = params.mat[index].location;
    if (location >= 0)
        GLES_CALL(glUniformMatrix4fv, location, 1, GL_FALSE, m.GetPtr());
}
} // namespace

// Sends what changes with each object. The program must be current and s.worldViewMatrix up to
// date; PrepareDrawCall sees to both first. Matrices that take work to derive are computed only if
// the program has a location for them.
void GfxDeviceGLES20::SendPerDrawUniforms(const BuiltinParamIndices& params, UniformValueCache& cache)
{
    DeviceStateGLES20& s = m_State;
    const Matrix4x4f& worldView = s.worldViewMatrix;
    // In this mode the rotation part is multiplied by objectScale.w. If an object is scaled by 2
    // and w is 0.5, the scale cancels and normals keep their length.
    const bool rescale = s.normalization == 1;
    const float scaleW = m_BuiltinParamValues.objectScale.w;
    const BuiltinParamIndices::MatrixParamData* mat = params.mat;

    if (mat[kShaderMatMVP].location >= 0)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(&m_BuiltinParamValues.matrices[kShaderMatProj], &worldView, &mvp);
        SendMatrix(params, kShaderMatMVP, mvp);
    }
    SendMatrix(params, kShaderMatMV, worldView);
    if (mat[kShaderMatTransMV].location >= 0)
    {
        Matrix4x4f transposed;
        TransposeMatrix4x4(&worldView, &transposed);
        SendMatrix(params, kShaderMatTransMV, transposed);
    }
    if (mat[kShaderMatInvTransMV].location >= 0)
    {
        // The scale is taken out before inverting, so the inverse transpose is not left with its
        // reciprocal. The matrix is inverted as affine, so its last row must be 0, 0, 0, 1.
        const Matrix4x4f scaled = rescale ? ScaleUpper3x3(worldView, scaleW) : worldView;
        Matrix4x4f inverse;
        InvertMatrix4x4Affine(scaled, inverse);
        inverse.Transpose();
        SendMatrix(params, kShaderMatInvTransMV, inverse);
    }
    SendMatrix(params, kShaderMatObject2World, s.worldMatrix);
    if (mat[kShaderMatWorld2Object].location >= 0)
    {
        const Matrix4x4f scaled = rescale ? ScaleUpper3x3(s.worldMatrix, scaleW) : s.worldMatrix;
        Matrix4x4f inverse;
        InvertMatrix4x4Affine(scaled, inverse);
        SendMatrix(params, kShaderMatWorld2Object, inverse);
    }
    // Takes the upper 3x3 column by column, as GL expects it, without an inverse; for rotation
    // with one common scale that gives the same directions.
    if (mat[kShaderMatNormalMatrix].location >= 0)
    {
        const float scale = rescale ? scaleW : 1.0f;
        float normal[9];
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                normal[column * 3 + row] = worldView.Get(row, column) * scale;
        GLES_CALL(glUniformMatrix3fv, mat[kShaderMatNormalMatrix].location, 1, GL_FALSE, normal);
    }
    // Although it is listed among the matrices this is a vector, so it goes through the value
    // cache, with the declared row count held between 1 and 4.
    const BuiltinParamIndices::MatrixParamData& objectScale = mat[kShaderInstanceObjectScale];
    if (objectScale.location >= 0)
        cache.SetVector(objectScale.location, m_BuiltinParamValues.objectScale.GetPtr(), std::clamp<int>(objectScale.rows, 1, 4));

    for (int unit = 0; unit < kMaxSupportedTextureUnitsGLES; ++unit)
    {
        const int index = kShaderMatTexture0 + unit;
        if (mat[index].location < 0)
            continue;
        const TextureUnitStateGLES20& state = s.textures[unit];
        // A program may declare more units than are in use; identity keeps a matrix from an
        // earlier draw from bending their coordinates.
        if (unit >= s.textureCount)
        {
            SendMatrix(params, index, Matrix4x4f::identity);
            continue;
        }
        Matrix4x4f result;
        switch (state.texGen)
        {
            case -1:
            case kTexGenNone:
            case kTexGenObject:
                result = state.isIdentity ? Matrix4x4f::identity : state.matrix;
                break;
            // Turns a view-space normal into 0 to 1 coordinates as 0.5 * n + 0.5. Translation is
            // dropped, and dividing by the axis length removes the scale: at length 2 the factor
            // is 0.25, so a normal along x becomes 2 * 0.25 + 0.5 = 1. The unit's own matrix is
            // applied last.
            case kTexGenSphereMap:
            {
                Matrix4x4f w = worldView;
                w.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
                const float length = FirstColumnLength(w);
                // A collapsed world-view matrix has length 0; the factor 0 then puts every
                // coordinate at the centre of the map instead of dividing by zero.
                const float scale = length > 0.0f ? 0.5f / length : 0.0f;
                Matrix4x4f sphere = Matrix4x4f::identity;
                sphere.Get(0, 0) = scale;
                sphere.Get(1, 1) = scale;
                sphere.Get(2, 2) = 0.0f;
                sphere.SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
                Matrix4x4f sw;
                MultiplyMatrices4x4(&sphere, &w, &sw);
                MultiplyMatrices4x4(&state.matrix, &sw, &result);
                break;
            }
            case kTexGenEyeLinear:
                // World-view brings the position into eye space first, and the texture matrix then
                // acts on that.
                MultiplyMatrices4x4(&state.matrix, &worldView, &result);
                break;
            case kTexGenCubeReflect:
            case kTexGenCubeNormal:
            {
                // Cube directions need rotation without translation or object scale. The length
                // comes from the world matrix alone, so a view matrix is taken to have no scale; a
                // zero length leaves the matrix unscaled.
                const float length = FirstColumnLength(s.worldMatrix);
                result = ScaleUpper3x3(worldView, length > 0.0f ? 1.0f / length : 1.0f);
                result.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
                break;
            }
            default:
            {
                char message[48];
                std::snprintf(message, sizeof(message), "Unknown TexGen mode %d", state.texGen);
                ErrorString(message);
                result = Matrix4x4f::identity;
                break;
            }
        }
        SendMatrix(params, index, result);
    }
}

// Overrides single uniforms for this draw, after the program's own values have been applied, so
// the block wins where both set the same name.
void GfxDeviceGLES20::ApplyPropertyBlock(GpuProgramParameters& params, UniformValueCache& cache)
{
    const MaterialPropertyBlock& block = m_State.propertyBlock;
    for (const MaterialPropertyBlock::Property& p : block.GetProperties())
    {
        const GpuProgramParameters::ValueParameter* param = params.FindValueParam(p.name);
        // Names the program does not use are passed over, and so are array parameters.
        if (param == nullptr || param->arraySize != 1)
            continue;
        const float* value = block.GetValue(p);
        if (p.kind == MaterialPropertyBlock::kMatrix && param->rowCount == 4 && param->colCount == 4)
            GLES_CALL(glUniformMatrix4fv, param->index, 1, GL_FALSE, value);
        else if (p.kind == MaterialPropertyBlock::kVector && param->rowCount == 1)
        {
            // Components the property lacks are sent as 0, so a two-component value in a
            // four-component uniform arrives as x, y, 0, 0. Going through the cache keeps it aware
            // of the override, and the next draw restores the old value.
            float v[4] = { 0, 0, 0, 0 };
            std::copy(value, value + p.cols, v);
            cache.SetVector(param->index, v, param->colCount);
        }
    }
}

// Gathers the pending state into built-in values, makes a program current and sends its uniforms.
// It has to run after all state for the draw is set and before the GL draw call.
void GfxDeviceGLES20::PrepareDrawCall(bool)
{
    DeviceStateGLES20& s = m_State;
    const GraphicsCaps& caps = GetGraphicsCaps();
    Vector4f* vectors = m_BuiltinParamValues.vectors;

    // Done before the paths split, because SendPerDrawUniforms reads the stored product and does
    // not check the dirty bits.
    if (s.transformDirty & kWorldViewDirty)
    {
        MultiplyMatrices4x4(&m_BuiltinParamValues.matrices[kShaderMatView], &s.worldMatrix, &s.worldViewMatrix);
        s.transformDirty &= ~kWorldViewDirty;
    }
    if (s.lighting)
    {
        vectors[kShaderVecFFMatEmission] = s.matEmissive;
        vectors[kShaderVecFFMatAmbient] = s.matAmbient;
        vectors[kShaderVecFFMatDiffuse] = s.matDiffuse;
        vectors[kShaderVecFFMatSpecular] = s.matSpecular;
        vectors[kShaderVecFFMatShininess] = Vector4f(s.matShininess, s.matShininess, s.matShininess, s.matShininess);
    }
    const GfxFogParams& fog = m_FogParams;
    if (fog.mode > kFogDisabled)
    {
        vectors[kShaderVecFFFogColor] = fog.color;
        float z = 0.0f, w = 0.0f;
        const float range = fog.end - fog.start;
        // Linear fog is z * distance + w, which equals (end - distance) / (end - start). From 10
        // to 110, z is -0.01 and w is 1.1, so distance 60 gives 0.5. A range close to zero leaves
        // both at 0 and avoids the division.
        if (fog.mode == kFogLinear && std::fabs(range) > 0.0001f)
        {
            z = -1.0f / range;
            w = fog.end / range;
        }
        vectors[kShaderVecFFFogParams] = Vector4f(fog.density * kSqrtLog2E, fog.density * kLog2E, z, w);
    }
    vectors[kShaderVecFFAlphaTestRef] = Vector4f(s.alphaValue, s.alphaValue, s.alphaValue, s.alphaValue);

    if (s.boundProgram != nullptr)
    {
        GlslGpuProgramGLES20& program = static_cast<GlslGpuProgramGLES20&>(*s.boundProgram);
        // A negative result is turned into variant 0, so the tables below get a valid index; the
        // check on the GL program then decides whether anything is sent.
        const int variant = std::max(program.ApplyGpuProgramES20(s.boundProperties), 0);
        GpuProgramParameters& table = program.GetSubProgram().GetParameters(variant);
        UniformValueCache& cache = program.GetValueCache(variant);
        m_BuiltinParamIndices[kGpuProgramVertex] = &table.GetBuiltinParams();
        if (program.GetGLProgram(variant) != 0)
        {
            SendPerDrawUniforms(table.GetBuiltinParams(), cache);
            ApplyPropertyBlock(table, cache);
        }
        // The block belongs to this draw alone and is cleared even if the program could not be
        // used.
        s.propertyBlock.Clear();
        return;
    }
    s.propertyBlock.Clear();

    vectors[kShaderVecFFColor] = s.color;
    for (int i = 0; i < s.textureCount && i < kMaxSupportedTextureUnitsGLES; ++i)
        vectors[kShaderVecFFTextureEnvColor0 + i] = s.textures[i].constantColor;

    // Only what changes the generated shader text goes into the key. Values that can be uniforms,
    // such as colours, fog density and the alpha reference, stay out, so changing them does not
    // create another program.
    FixedFunctionState key;
    if (s.lighting)
    {
        key.lightingEnabled = true;
        key.lightCount = std::uint8_t(std::clamp(s.lightCount, 0, 8));
        bool onlyDirectional = true;
        for (int i = 0; i < key.lightCount; ++i)
        {
            key.SetLightType(i, s.lightTypes[i]);
            // With no lights at all this stays true.
            onlyDirectional &= s.lightTypes[i] == kLightDirectional;
        }
        key.onlyDirectionalLights = onlyDirectional;
        key.specularEnabled = s.separateSpecular;
        if (s.colorMaterial == 1)
            key.colorMaterialEmission = true;
        else if (s.colorMaterial == 2)
            key.colorMaterialAmbientDiffuse = true;
        else if (s.colorMaterial != 0)
            ErrorString("Unsupported color material mode");
    }
    else
    {
        key.specularEnabled = false;
    }
    // Geometry without a colour stream reads the colour set by SetColor through kShaderVecFFColor.
    key.useUniformColor = !s.hasVertexColor;
    key.texUnitCount = std::clamp(s.textureCount, 0, kMaxSupportedTextureUnitsGLES);
    for (int i = 0; i < key.texUnitCount; ++i)
    {
        const TextureUnitStateGLES20& unit = s.textures[i];
        key.texUnitCube[i] = unit.dimension == kTextureDimensionCube;
        key.texUnitColorCombiner[i] = TextureCombiner(unit.colorCombiner);
        key.texUnitAlphaCombiner[i] = TextureCombiner(unit.alphaCombiner);
        key.texUnitTexGen[i] = unit.texGen < 0 ? kTexGenNone : unit.texGen;
        // Two bits per unit: the lower one says the coordinates need a matrix, the upper one that
        // they need a projective divide. Unit 1 with a projective matrix sets bits 2 and 3, which
        // adds 12.
        if (!unit.isIdentity || unit.texGen > 0)
            key.texUnitMatrix |= 1u << (2 * i);
        if (unit.isProjective)
            key.texUnitMatrix |= 1u << (2 * i + 1);
    }
    key.fogMode = std::int8_t(fog.mode > kFogDisabled ? fog.mode : 0);
    // Where the extension exists GL does the test itself, so the key leaves it out and one program
    // serves every alpha function.
    if (!caps.hasAlphaTestQCOM)
    {
        // "Never" stays in the key: its program discards every fragment.
        const std::int32_t func = s.alphaFunc;
        // Unset, disabled and "always" all let every fragment through, so they share the value 0
        // and one program.
        key.alphaTest = std::int8_t(func == -1 || func == kFuncDisabled || func == kFuncAlways ? 0 : func);
    }

    FixedFunctionProgramGLES20* program = m_FixedFunctionPrograms->GetFixedFunctionProgram(key);
    // Comes first because it makes the program current, and glUniform calls act on the current
    // program.
    ApplyFixedFunctionProgramUniforms(*this, *program, s.boundProperties);
    const BuiltinParamIndices& params = program->GetParams().GetBuiltinParams();
    m_BuiltinParamIndices[kGpuProgramVertex] = &params;
    // A program that failed to build has name 0 and no uniforms to send.
    if (program->GetGLProgram() != 0)
        SendPerDrawUniforms(params, program->GetValueCache());
}

// ------------------------------------------------------------------------------------------------
// Device resources

void GfxDeviceGLES20::RecreateResources()
{
    // The order of this method matters: names of the dead context are dropped first, resources are
    // reloaded next, and the shadow state is reset last.
    RereadExtensionsAfterContextLoss();
    // Framebuffers, renderbuffers and programs of the dead context are forgotten, never deleted:
    // the new context may already use the same numbers.
    ForgetFramebufferCacheGLES20();
    SetSurfacesOfLostContextGLES20(true);
    // The texture units' shadows name dead textures; uploads must bind the new names.
    for (TextureUnitStateGLES20& unit : m_State.textures)
        unit.Reset();
    RecreateVertexBuffers(m_DynamicVBO);
    GlslGpuProgramGLES20::StartNewContextGeneration();
    // GLSL programs of the old context generation are no longer usable as they stand, so the next
    // draw must bind one again.
    m_State.boundProgram = nullptr;
    ReloadEngineResourcesAfterContextLoss();
    // Closes the bracket opened before the reload, so surfaces made from here on belong to the
    // live context.
    SetSurfacesOfLostContextGLES20(false);
    // The generated fixed-function programs died with the context: forget them (their GL names
    // are not deleted) and stop pointing at the freed program's parameter table.
    m_FixedFunctionPrograms->Clear(false);
    // The pointer may still lead into a program that Clear just freed; the default table gives it
    // a valid target until the next draw.
    m_BuiltinParamIndices[kGpuProgramVertex] = &m_DefaultParamIndices;
    // Done a second time because the reload in between may have filled the framebuffer cache
    // again.
    ForgetFramebufferCacheGLES20();
    // Zero makes EnsureSpareFramebuffer and EnsureResolveFramebuffer create new names in the new
    // context when they are needed.
    m_State.spareFramebuffer = 0;
    m_State.resolveFramebuffer = 0;
    // Last, because the steps above can change GL state that the shadow would otherwise misreport.
    ForgetCachedState();
}

std::int32_t GfxDeviceGLES20::DefaultHdrTargetFormat()
{
    // The support table is indexed by the format code itself, so the index tested is the code
    // returned; without support the normal colour format is used.
    if (GetGraphicsCaps().supportsRenderTextureFormat[2])
        return 2;
    return DefaultColorTargetFormat();
}
