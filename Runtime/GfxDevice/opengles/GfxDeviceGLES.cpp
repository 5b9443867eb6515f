/*
 * Drives OpenGL ES 1.1 fixed-function rendering and keeps a shadow of the GL state in m_State.
 * Many setters compare a request with the shadow, send the GL calls that differ and then record
 * what GL holds, so GL state changed elsewhere leaves the shadow wrong until ForgetCachedState
 * runs. That method puts shadow and context back in step, partly with impossible values and partly
 * by driving GL to known settings. State objects are built once with GL constants already
 * translated, then applied by the matching setter. After a context loss, RecreateResources forgets
 * the dead names, rebuilds buffers and resources, and forgets the cached state again.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLDriverInfo.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GLFramebuffer.h"
#include "Runtime/GfxDevice/GLRasterState.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramKinds.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/VBOGLES.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>


namespace
{
// Indexed directly by the engine's compare code, so the entries must stay in the order of that
// enum.
const GLenum kCompareFunctionGL[kFuncCount] = {
    GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS
};

// ES 1.1 has no wrapping stencil operations: the wrapping ones saturate.
const GLenum kStencilOpGL[kStencilOpCount] = {
    GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR, GL_DECR
};

// Blend factors as source and as destination; kNoBlendFactor where ES 1.1 cannot use the factor
// there (GL_ZERO is 0, so 0 cannot mark them).
const GLenum kNoBlendFactor = 0xFFFFFFFFu;
// Both blend tables share one index. Entries 3 and 6 are usable as destination factors alone, and
// entries 2, 4 and 9 as source factors alone, so a code must be looked up in the table for its own
// side.
const GLenum kBlendSourceGL[kBlendCount] = {
    GL_ZERO, GL_ONE, GL_DST_COLOR, kNoBlendFactor, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, kNoBlendFactor, GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA
};
const GLenum kBlendDestinationGL[kBlendCount] = {
    GL_ZERO, GL_ONE, kNoBlendFactor, GL_SRC_COLOR, kNoBlendFactor, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA, kNoBlendFactor, GL_ONE_MINUS_SRC_ALPHA
};

// A code outside the table gives the same marker as a factor ES 1.1 cannot use, so callers have
// one failure value to test.
GLenum BlendFactor(const GLenum* table, std::int32_t code)
{
    return code >= 0 && code < kBlendCount ? table[code] : kNoBlendFactor;
}

// An unknown code leaves the stencil value as it is, the least intrusive fallback.
GLenum StencilOpToGL(std::int32_t code)
{
    return code >= 0 && code < kStencilOpCount ? kStencilOpGL[code] : GLenum(GL_KEEP);
}

// Far beyond any usable bias, so a unit that was just reset cannot appear to have its bias applied
// already.
const float kUnsetMipBias = 1000000.0f;

void SetColorValue(float* out, const float* in)
{
    std::memcpy(out, in, 4 * sizeof(float));
}

// Sends the call each time; comparing with the shadow first is left to the caller.
void SetCap(GLenum cap, bool on)
{
    if (on)
        GLES_CALL(glEnable, cap);
    else
        GLES_CALL(glDisable, cap);
}
} // namespace

// Codes outside the table let everything pass. Besides its direct use for the alpha test, this is
// handed to the state-object cache as the converter for depth and stencil functions.
GLenum CompareFunctionToGLES(std::int32_t code)
{
    return code >= 0 && code < kFuncCount ? kCompareFunctionGL[code] : GLenum(GL_ALWAYS);
}

// Touches the shadow alone and makes no GL call. The matrix is recorded as identity while
// identityLoaded stays false: the wanted value is known, but nothing claims that GL has it loaded.
void TextureUnitStateGLES::Reset()
{
    glName = -1;
    colorCombiner = -1;
    alphaCombiner = -1;
    texGen = -1;
    matrix.SetIdentity();
    mipBias = kUnsetMipBias;
    isIdentity = true;
    identityLoaded = false;
    enabled = false;
    needsPosition = false;
    needsNormal = false;
}

// ------------------------------------------------------------------------------------------------
// Creation

GfxDevice* NewGfxDeviceGLES()
{
    // The caps are filled before the device exists because device code reads them, such as the
    // texture unit count in ForgetCachedState.
    InitGLESCaps(GetGraphicsCaps());
    return ORVEL_NEW(GfxDeviceGLES, kMemGfxDevice)();
}

GfxDeviceGLES::GfxDeviceGLES()
    : m_AppliedSetup(nullptr)
    , m_AppliedSheet(nullptr)
    , m_DynamicVBO(nullptr)
    , m_MissingTexture(0)
{
    StartImmediateState(m_Immediate, 256);
    // Given values ahead of FinishConstructionGL, so whatever that runs starts with no framebuffer
    // and no client array marked as on.
    m_State.framebuffer = 0;
    m_State.clientArrays = 0;
    FinishConstructionGL("Creating OpenGLES1.x graphics device\n", kGfxRendererOpenGLES);
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    ORVEL_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
    // Zero means that no texture was made, or that its name was dropped after a context loss.
    if (m_MissingTexture != 0)
        GLES_CALL(glDeleteTextures, 1, &m_MissingTexture);
}

// ------------------------------------------------------------------------------------------------
// Cached state

void GfxDeviceGLES::ForgetCachedState()
{
    // Fields set to impossible values, such as -1 for lighting, match no real request, so the next
    // one is sent. Other fields get real values, and GL is driven to the same setting beside them.
    DeviceStateGLES& s = m_State;
    ForgetSharedCachedState(s);
    s.lighting = -1;
    SetColorValue(s.matDiffuse, kUnsetColorGLES);
    SetColorValue(s.matAmbient, kUnsetColorGLES);
    SetColorValue(s.matSpecular, kUnsetColorGLES);
    SetColorValue(s.matEmission, kUnsetColorGLES);
    SetColorValue(s.ambient, kUnsetColorGLES);
    SetColorValue(s.color, kUnsetColorGLES);
    s.framebuffer = 0; // forgotten, not deleted: the context may be a new one

    ForgetCurrentStateObjects();

    // Each shadow slot is reset, but GL is called just for units the context has, since selecting
    // a higher one is a GL error. With 2 units, GL_TEXTURE0 and GL_TEXTURE1 are disabled and the
    // remaining slots change in memory only.
    const int units = std::min(GetGraphicsCaps().maxTexUnits, kMaxTextureUnitsGLES);
    for (int i = 0; i < kMaxTextureUnitsGLES; ++i)
    {
        if (i < units)
        {
            GLES_CALL(glActiveTexture, GL_TEXTURE0 + GLenum(i));
            GLES_CALL(glDisable, GL_TEXTURE_2D);
        }
        s.textures[i].Reset();
    }
    if (units > 0)
        GLES_CALL(glActiveTexture, GL_TEXTURE0);
    // The loop leaves the last unit selected; the call above returns GL to unit 0 so that this
    // value is true.
    s.activeTextureUnit = 0;
    // Both masks go to zero together with the per-unit needsPosition and needsNormal flags that
    // Reset cleared.
    s.needsPositionMask = 0;
    s.needsNormalMask = 0;

    for (int i = 0; i < kMaxLightsGLES; ++i)
    {
        GLES_CALL(glDisable, GL_LIGHT0 + GLenum(i));
        // Zero is the real state after glDisable, whereas the attenuation and angle below are
        // impossible values that stand for unknown.
        s.lights[i].enabled = 0;
        s.lights[i].quadAtten = -1.0f;
        s.lights[i].spotAngle = -1000.0f;
    }
    GLES_CALL(glDisable, GL_LIGHTING);
    s.lighting = -1;
    GLES_CALL(glHint, GL_FOG_HINT, GL_NICEST);
    GLES_CALL(glLightModelf, GL_LIGHT_MODEL_TWO_SIDE, 0.0f);

    // Both flags must be set before ApplyFrontFace reads them; false and false select GL_CW.
    s.mirrored = false;
    s.flipFrontFace = false;
    ApplyFrontFace();

    // The dynamic buffer holds CPU memory only: it is kept (callers may hold it, a chunk or a
    // batch may be open), and only its chunk state starts again.
    ResetChunkState();
    m_AppliedSetup = nullptr;
    m_AppliedSheet = nullptr;

    // These lines reset the copies and load nothing into GL, so view and projection have to be set
    // again before drawing.
    s.worldMatrix.SetIdentity();
    s.viewMatrix.SetIdentity();
    s.projectionMatrix.SetIdentity();
    m_View.Forget();
    DisableClientArraysGLES(*this);
    m_Immediate.vertices.clear();

    GLES_CALL(glFogf, GL_FOG_DENSITY, 0.0f);
    GLES_CALL(glDisable, GL_FOG);
    // Recorded to agree with the two fog calls just made.
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

void GfxDeviceGLES::ResetChunkState()
{
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->ResetChunkState();
}

void GfxDeviceGLES::Clear(std::uint32_t clearFlags, const float color[4], float depth, std::int32_t stencil)
{
    // Clearing obeys GL's colour and depth write masks, which is why their shadows go along with
    // the request.
    EnsureDefaultFramebufferKnownGLES();
    // The stencil write mask is not shadowed here: it is opened on every stencil clear.
    ClearTargetsGL(clearFlags, color, depth, stencil, IsColorTargetWritableGLES(), m_State.colorWriteMask,
        m_State.depthWrite, nullptr);
}

// ------------------------------------------------------------------------------------------------
// State objects

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    // The converter runs when the object is built, so SetDepthState can use glDepthFunc without a
    // lookup.
    return m_StateObjects.Depth(state, CompareFunctionToGLES);
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    // The translated values end up in glValues: the compare function at 0, then the three
    // operations in the order glStencilOp takes them.
    return m_StateObjects.Stencil(state, CompareFunctionToGLES, StencilOpToGL);
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* object, float alphaRef)
{
    // A false result means there is nothing to apply. The object is dereferenced straight after,
    // so it must not be null when the result is true.
    if (!MakeBlendStateCurrent(object, alphaRef))
        return;

    const GfxBlendState& desc = object->sourceState;
    DeviceStateGLES& s = m_State;

    // The mask depends on the current target as well as on the object: with no writable colour
    // target it is 0, whatever the description asks for.
    const std::int32_t mask = IsColorTargetWritableGLES() ? std::int32_t(desc.renderTargetWriteMask & kColorWriteAll) : 0;
    ApplyColorMaskGL(mask, s.colorWriteMask);

    const GLenum src = BlendFactor(kBlendSourceGL, desc.srcBlend);
    const GLenum dst = BlendFactor(kBlendDestinationGL, desc.dstBlend);
    // Stays false for an unsupported colour factor, so after the warning the draw is opaque rather
    // than blended with a wrong factor.
    bool blend = false;
    if (src == kNoBlendFactor || dst == kNoBlendFactor)
    {
        WarningString(dst == kNoBlendFactor ? "Blend mode not supported by OpenGLES! Check destination factor"
                               : "Blend mode not supported by OpenGLES! Check source factor");
    }
    else if (!(desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
                 desc.dstBlendAlpha == kBlendZero))
    {
        // Reached unless both pairs are one and zero, which is a plain overwrite and needs no
        // blending. An alpha factor without an ES 1.1 equivalent gives no warning here, because it
        // never reaches GL.
        const std::int32_t srcA = std::int32_t(BlendFactor(kBlendSourceGL, desc.srcBlendAlpha));
        const std::int32_t dstA = std::int32_t(BlendFactor(kBlendDestinationGL, desc.dstBlendAlpha));
        if (std::int32_t(src) != s.srcBlend || std::int32_t(dst) != s.destBlend || srcA != s.srcBlendAlpha ||
            dstA != s.destBlendAlpha)
        {
            // ES 1.1 has no separate alpha blending: the alpha factors only enter the shadow.
            GLES_CALL(glBlendFunc, src, dst);
            s.srcBlend = std::int32_t(src);
            s.destBlend = std::int32_t(dst);
            s.srcBlendAlpha = srcA;
            s.destBlendAlpha = dstA;
        }
        // Set even when the factors match the shadow: an opaque state in between turns GL_BLEND
        // off but leaves the factors, so returning to the same factors must still enable it.
        blend = true;
    }
    if (s.blending != std::int32_t(blend))
    {
        SetCap(GL_BLEND, blend);
        s.blending = blend;
    }

    // On hardware that prefers it, a nearly useless test is dropped. With 8-bit alpha and a
    // reference of 0.01, only the values 0 to 2 would fail (2/255 is about 0.008, 3/255 about
    // 0.012). A reference of 0.5 keeps the test.
    std::int32_t alphaFunc = desc.alphaTest;
    if (GetGraphicsCaps().skipLowAlphaTest && alphaFunc == kFuncGreater && alphaRef <= 0.01f)
        alphaFunc = kFuncDisabled;
    if (alphaFunc != s.alphaFunc || alphaRef != s.alphaValue)
    {
        if (alphaFunc != kFuncDisabled)
        {
            GLES_CALL(glAlphaFunc, CompareFunctionToGLES(alphaFunc), alphaRef);
            GLES_CALL(glEnable, GL_ALPHA_TEST);
        }
        else
        {
            GLES_CALL(glDisable, GL_ALPHA_TEST);
        }
        // The function after the substitution above is stored, so the next comparison is against
        // what GL really has.
        s.alphaFunc = alphaFunc;
        s.alphaValue = alphaRef;
    }
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* object)
{
    // A null object is remembered as current but leaves GL's raster settings untouched.
    m_CurrRasterState = object;
    if (object != nullptr)
        ApplyRasterStateGL(object->sourceState, m_State.culling, m_State.offsetFactor, m_State.offsetUnits);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* object)
{
    if (!MakeDepthStateCurrent(object))
        return;
    DeviceStateGLES& s = m_State;
    const GfxDepthState& desc = object->sourceState;
    if (desc.depthFunc != s.depthFunc)
    {
        // With the test off GL writes no depth either, whatever the write mask below says.
        if (desc.depthFunc == kFuncDisabled)
        {
            GLES_CALL(glDisable, GL_DEPTH_TEST);
        }
        else
        {
            GLES_CALL(glDepthFunc, object->glDepthFunc);
            GLES_CALL(glEnable, GL_DEPTH_TEST);
        }
        s.depthFunc = desc.depthFunc;
    }
    ApplyDepthWriteGL(desc.depthWrite, s.depthWrite);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* object, std::int32_t stencilRef)
{
    if (!MakeStencilStateCurrent(object, stencilRef))
        return;
    const GfxStencilState& desc = object->sourceState;
    const std::uint32_t* gl = object->glValues;
    // Unlike blend and depth, these settings are not compared one by one: once the object or
    // reference counts as changed, all of them are sent.
    SetCap(GL_STENCIL_TEST, desc.stencilEnable);
    // ES 1.1 has no two-sided stencil: the front settings serve both faces.
    GLES_CALL(glStencilFunc, gl[0], stencilRef, desc.readMask);
    GLES_CALL(glStencilOp, gl[1], gl[2], gl[3]);
    GLES_CALL(glStencilMask, desc.writeMask);
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // Mirroring and flipping each reverse the winding, so two reversals cancel: neither or both
    // give GL_CW, exactly one gives GL_CCW.
    GLES_CALL(glFrontFace, m_State.mirrored == m_State.flipFrontFace ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetFlipFrontFace(bool flip)
{
    m_State.flipFrontFace = flip;
    ApplyFrontFace();
}

// ------------------------------------------------------------------------------------------------
// Transforms (GL's matrix mode is the model-view one outside the operations that change it)

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    CopyMatrix4x4(&matrix, &m_State.worldMatrix);
    Matrix4x4f worldView;
    // GL holds one combined model-view matrix, so the view must be set first. A view that moves by
    // -10 on z and a world matrix that moves by 3 put the object's origin at -7.
    MultiplyMatrices4x4(&m_State.viewMatrix, &matrix, &worldView);
    GLES_CALL(glLoadMatrixf, worldView.GetPtr());
}

// Discards the world matrix, so SetWorldMatrix has to follow for each object that is not at
// identity. The world copy is cleared last, which lets a caller pass the reference returned by
// GetWorldMatrix.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    GLES_CALL(glLoadMatrixf, matrix.GetPtr());
    CopyMatrix4x4(&matrix, &m_State.viewMatrix);
    m_State.worldMatrix.SetIdentity();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    CopyMatrix4x4(&matrix, &m_State.projectionMatrix);
    GLES_CALL(glMatrixMode, GL_PROJECTION);
    GLES_CALL(glLoadMatrixf, matrix.GetPtr());
    // Without this switch back, the next SetWorldMatrix or SetViewMatrix would overwrite the
    // projection.
    GLES_CALL(glMatrixMode, GL_MODELVIEW);
}

void GfxDeviceGLES::GetWorldViewMatrix(Matrix4x4f& outMatrix)
{
    // Read back from GL instead of being multiplied again, so it reflects the last matrix loaded
    // by either setter.
    GLES_CALL(glGetFloatv, GL_MODELVIEW_MATRIX, outMatrix.GetPtr());
}

const Matrix4x4f& GfxDeviceGLES::GetWorldMatrix() const { return m_State.worldMatrix; }
const Matrix4x4f& GfxDeviceGLES::GetViewMatrix() const { return m_State.viewMatrix; }
const Matrix4x4f& GfxDeviceGLES::GetProjectionMatrix() const { return m_State.projectionMatrix; }
// No separate GPU form exists here: the matrix is loaded into GL exactly as it was set.
const Matrix4x4f& GfxDeviceGLES::GetGpuProjectionMatrix() const { return m_State.projectionMatrix; }

void GfxDeviceGLES::SetTransformFlags(std::int32_t normalization, bool mirrored)
{
    DeviceStateGLES& s = m_State;
    if (normalization != s.normalization)
    {
        // 0 turns both off, 1 picks the cheaper rescaling, which suits uniformly scaled unit
        // normals, and any other value, such as 2, renormalizes each normal.
        SetCap(GL_NORMALIZE, normalization != 0 && normalization != 1);
        SetCap(GL_RESCALE_NORMAL, normalization == 1);
        s.normalization = normalization;
    }
    if (mirrored != s.mirrored)
    {
        s.mirrored = mirrored;
        ApplyFrontFace();
    }
}

// ------------------------------------------------------------------------------------------------
// Programs: ES 1.1 has none

void GfxDeviceGLES::SetMaterialPropertyBlock(const MaterialPropertyBlock*) {}

void GfxDeviceGLES::BindPrograms(GpuProgram* const* programs, const Tintcraft::PropertySheet*)
{
    // A null array or null entries pass silently, so unbinding is no error.
    if (programs != nullptr && (programs[kGpuProgramVertex] != nullptr || programs[kGpuProgramFragment] != nullptr))
        ErrorString("Shaders are not supported by OpenGLES!");
}

bool GfxDeviceGLES::HasBoundProgram() const
{
    return false;
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

// ------------------------------------------------------------------------------------------------
// Vertex buffers

VBO* GfxDeviceGLES::CreateVBO()
{
    GLESVBO* vbo = ORVEL_NEW(GLESVBO, kMemGfxDevice)(*this);
    // Being on the device's list is what lets RecreateVertexBuffers find the buffer after a
    // context loss.
    LinkVBO(vbo->GetListNode());
    return vbo;
}

// Made on first use and kept until the destructor, so the reference stays valid across
// ForgetCachedState.
DynamicVBO& GfxDeviceGLES::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = ORVEL_NEW(DynamicGLESVBO, kMemGfxDevice)(*this);
    return *m_DynamicVBO;
}

// ------------------------------------------------------------------------------------------------
// Frame and device resources

void GfxDeviceGLES::BeginFrame() { m_InsideFrame = true; }

bool GfxDeviceGLES::ReadScreenPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    std::uint8_t* rgba8Destination)
{
    // This device sets the pack alignment on every read.
    return ReadFramebufferPixelsGL(x, y, width, height, rgba8Destination, true,
        [this](std::int32_t& w, std::int32_t& h) { return GetCurrentTargetSize(w, h); });
}

void GfxDeviceGLES::RecreateResources()
{
    // A lost context may come back with another driver string: read the extensions again.
    RereadExtensionsAfterContextLoss();
    // Targets, the device's framebuffer and the texture-unit shadows name objects of the dead
    // context: forgotten (never deleted) before anything is made in the new one.
    ForgetRenderTargetStateGLES();
    m_State.framebuffer = 0;
    SetSurfacesOfLostContextGLES(true);
    // This already issues GL calls, so the new context must be current by now.
    ForgetCachedState();
    // Every listed buffer is re-created once (the dynamic buffer has no GL objects).
    RecreateVertexBuffers(m_DynamicVBO);
    m_MissingTexture = 0; // its name died with the context; made again on the next need
    ReloadEngineResourcesAfterContextLoss();
    SetSurfacesOfLostContextGLES(false);
    // Rebuilding and reloading may have bound objects and changed state in the new context, so the
    // shadows are dropped a second time and rendering starts from known values.
    ForgetRenderTargetStateGLES();
    ForgetCachedState();
}
