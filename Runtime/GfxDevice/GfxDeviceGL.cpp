/*
 * Implements the parts of the OpenGL ES device that deal with redundant state changes, target
 * clears, texture stage setup and recovery from a lost context. View and state object calls go
 * straight to m_View and m_StateObjects. The blend, depth and stencil methods remember the last
 * object made current and return true when the caller still has GL state to apply. Clears change
 * GL write masks behind that memory, so they reset the matching pointer to null and the next
 * request counts as a change. After a context loss, texture names are forgotten before textures,
 * shaders and render surfaces are rebuilt through optional services.
 */
#include "Runtime/GfxDevice/GfxDeviceGL.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLDriverInfo.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GLFramebuffer.h"
#include "Runtime/GfxDevice/GLRenderSurface.h"
#include "Runtime/GfxDevice/GLTextureUpload.h"
#include "Runtime/GfxDevice/GfxDeviceShellServices.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"
#include "Runtime/GfxDevice/GpuProgramKinds.h"
#include "Runtime/GfxDevice/ShaderPropertyFetch.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/VBO.h"

// These settings have no effect here: the setters drop their argument and the getters return
// constants, so a value that was set cannot be read back.
void GfxDeviceGL::SetRenderTextureFlip(bool) {}
bool GfxDeviceGL::GetRenderTextureFlip() const { return false; }
void GfxDeviceGL::SetSRGBConversion(bool) {}
bool GfxDeviceGL::GetSRGBConversion() const { return false; }
void GfxDeviceGL::SetAuxRenderMode(std::int32_t) {}
std::int32_t GfxDeviceGL::GetAuxRenderMode() const { return 0; }

const DeviceBlendState* GfxDeviceGL::CreateBlendState(const GfxBlendState& state)
{
    return m_StateObjects.Blend(state);
}

const DeviceRasterState* GfxDeviceGL::CreateRasterState(const GfxRasterState& state)
{
    return m_StateObjects.Raster(state);
}

void GfxDeviceGL::SetViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    m_View.SetViewport(x, y, width, height);
}

void GfxDeviceGL::GetViewport(std::int32_t* outValues) const
{
    m_View.GetViewport(outValues);
}

void GfxDeviceGL::SetScissorRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    m_View.SetScissorRect(x, y, width, height);
}

void GfxDeviceGL::DisableScissor()
{
    m_View.DisableScissor();
}

bool GfxDeviceGL::IsScissorEnabled() const
{
    return m_View.IsScissorEnabled();
}

void GfxDeviceGL::GetScissorRect(std::int32_t* outValues) const
{
    m_View.GetScissorRect(outValues);
}

// The renderer and texture coordinate conventions are assigned after the resets, so they hold
// whatever the resets wrote.
void GfxDeviceGL::FinishConstructionGL(const char* banner, std::int32_t renderer)
{
    PrintConsole("%s", banner);
    ResetBaseState();
    ForgetCachedState();
    m_Renderer = renderer;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    ForgetCurrentStateObjects();
}

// Takes the pointer by reference and nulls it, so the caller is not left with a dangling setup.
void GfxDeviceGL::DeleteTextureStageSetup(TextureStageSetup*& setup)
{
    ORVEL_DELETE(setup, kMemGfxDevice);
    setup = nullptr;
}

void GfxDeviceGL::LoadTexture3D(std::int32_t, const std::uint8_t*, std::int32_t, std::int32_t, std::int32_t,
    std::int32_t, std::int32_t, std::uint32_t)
{
    ErrorString("3D textures are not supported by OpenGLES!");
}

// Objects are compared by address, not by content, and the alpha reference is part of the
// comparison: the same object with 0.5 after 0.3 returns true. A null object is recorded but
// returns false, as there is nothing to apply.
bool GfxDeviceGL::MakeBlendStateCurrent(const DeviceBlendState* object, float alphaRef)
{
    if (object == m_CurrBlendState && alphaRef == m_CurrAlphaRef)
        return false;
    m_CurrBlendState = object;
    m_CurrAlphaRef = alphaRef;
    return object != nullptr;
}

bool GfxDeviceGL::MakeDepthStateCurrent(const DeviceDepthState* object)
{
    if (object == m_CurrDepthState)
        return false;
    m_CurrDepthState = object;
    return object != nullptr;
}

bool GfxDeviceGL::MakeStencilStateCurrent(const DeviceStencilState* object, std::int32_t stencilRef)
{
    if (object == m_CurrStencilState && stencilRef == m_CurrStencilRef)
        return false;
    m_CurrStencilState = object;
    // Returns before the reference is stored, which is harmless because the next real object
    // differs from null. After (A, 1), (null, 5), (A, 1), the last call still returns true
    // although the stored reference stayed 1.
    if (object == nullptr)
        return false;
    m_CurrStencilRef = stencilRef;
    return true;
}

// If the fetch fails, the unit keeps the texture and matrix it had before.
void GfxDeviceGL::BindTextureStageFromSheet(std::int32_t unit, const TextureBinding& binding,
    const Tintcraft::PropertySheet* properties, std::int32_t dimension)
{
    TextureStageRecord record;
    if (!FetchTextureStage(properties, binding.texture, dimension, record))
        return;
    // A matrix property other than -1 replaces the matrix that came with the texture, so this step
    // has to sit between the stage fetch and SetTexMatrix.
    if (binding.matrix != -1)
    {
        FetchMatrixProperty(m_BuiltinParamValues, properties, binding.matrix, record.matrix);
        record.flags &= ~0x100u;
    }
    SetTexture(kGpuProgramFragment, unit, unit, record.textureID, record.GetDimension(), record.mipBias);
    SetTexMatrix(unit, record.GetDimension(), record.GetTexGen(), record.IsIdentity(), record.matrix);
}

void GfxDeviceGL::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // The list node is reached through the buffer, so it must be unlinked while the buffer still
    // exists; deleting first would leave the list pointing at freed memory.
    UnlinkVBO(vbo->GetListNode());
    ORVEL_DELETE(vbo, kMemGfxDevice);
}

std::uint32_t GfxDeviceGL::LookupGLTexture(std::int32_t textureID)
{
    return TextureIdMap::Query(textureID);
}

// There is no GPU skinning on this device: creation yields null and the remaining calls do
// nothing.
void* GfxDeviceGL::CreateGpuSkin() { return nullptr; }
void GfxDeviceGL::DestroyGpuSkin(void*) {}
void GfxDeviceGL::RunGpuSkin(void*, VBO*) {}
void GfxDeviceGL::SetGpuSkinSource(void*, std::int32_t, std::uint32_t, std::int32_t, VBO*, std::int32_t) {}
void GfxDeviceGL::SetGpuSkinBones(void*, std::int32_t, const Matrix4x4f*) {}

// A null handle leaves both outputs untouched, so callers should initialise them.
void GfxDeviceGL::GetSurfaceSize(RenderSurfaceHandle handle, std::int32_t& width, std::int32_t& height)
{
    if (handle == nullptr)
        return;
    width = handle->width;
    height = handle->height;
}

// Without a current colour surface the answer comes from the framebuffer bound at the time of the
// call, so it can change with the binding. An unsupported format gives 0.
std::int32_t GfxDeviceGL::DefaultColorTargetFormat()
{
    const RenderSurfaceGL* color = static_cast<const RenderSurfaceGL*>(GetCurrentColorSurface());
    const std::int32_t format = color != nullptr ? color->format : ColorFormatOfBoundFramebufferGL();
    return IsRenderTextureFormatSupportedGL(format) ? format : 0;
}

std::int32_t GfxDeviceGL::DefaultHdrTargetFormat()
{
    return DefaultColorTargetFormat();
}

bool GfxDeviceGL::PresentsImmediately() const { return true; }
bool GfxDeviceGL::IsDeviceUsable() const { return true; }
void GfxDeviceGL::EndFrame() { m_InsideFrame = false; }

// Presentation is left to an optional shell hook; without one the call does nothing. EndFrame only
// clears the frame flag and does not present.
void GfxDeviceGL::PresentFrame()
{
    const GfxDeviceShellServices& shell = GetGfxDeviceShellServices();
    if (shell.presentFrameToDisplay)
        shell.presentFrameToDisplay();
}

// glFinish blocks until the GL commands issued so far have completed, so calling it stalls the
// CPU.
void GfxDeviceGL::WaitForGpu()
{
    GLES_CALL(glFinish);
}

// The mask parameters are the caller's record of GL's write masks and are updated in place.
// stencilWriteMask may be null, in which case the mask is unknown and is set on each stencil
// clear.
void GfxDeviceGL::ClearTargetsGL(std::uint32_t clearFlags, const float color[4], float depth, std::int32_t stencil,
    bool colorTarget, std::int32_t& colorWriteMask, std::int32_t& depthWrite, std::int32_t* stencilWriteMask)
{
    const GLClearPreparation prepared = PrepareColorDepthClearGL(clearFlags, colorTarget, color, depth, colorWriteMask,
        depthWrite);
    // With the pointer left in place, asking for the same blend object after the clear would
    // return false and the changed colour mask would stay in GL. The depth and stencil pointers
    // are dropped for the same reason.
    if (prepared.colorMaskChanged)
        m_CurrBlendState = nullptr;
    if (prepared.depthStateTouched)
        m_CurrDepthState = nullptr;
    GLbitfield bits = prepared.bits;
    if (clearFlags & kGfxClearStencil)
    {
        // The stencil write mask limits clears as well: open it fully, as colour and depth are.
        if (stencilWriteMask == nullptr || *stencilWriteMask != 0xFF)
        {
            GLES_CALL(glStencilMask, 0xFF);
            if (stencilWriteMask != nullptr)
                *stencilWriteMask = 0xFF;
            // For example, a tracked mask of 0x0F becomes 0xFF here, and the next stencil object
            // is applied again even if it is the one used before the clear.
            m_CurrStencilState = nullptr;
        }
        GLES_CALL(glClearStencil, stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits != 0)
        GLES_CALL(glClear, bits);
}

void GfxDeviceGL::RereadExtensionsAfterContextLoss()
{
    const GLCapsProbeOverrides* overrides = GetGLCapsProbeOverrides();
    SetGLExtensionStringOverride(overrides ? overrides->extensions : nullptr);
}

void GfxDeviceGL::ReloadEngineResourcesAfterContextLoss()
{
    // Every GL texture name died with the context, and the new context hands out the same
    // numbers again: a texture still mapped to its old name would share (or, when released,
    // delete) the new texture that got that number. Every name is forgotten, without GL calls,
    // and every texture goes up again under its ID with a name of the new context.
    TextureIdMap::ForgetAll([](std::int32_t textureID) { UnregisterGpuAllocation(GetTextureMemoryID(textureID)); });
    // Each service may be absent, and its step is then skipped. The textures must come after
    // ForgetAll, or the names they are given now would be forgotten too.
    if (auto reloadTextures = GFX_UPPER_SERVICE(reloadAllTexturesOnDevice))
        reloadTextures(false, true, false);
    if (auto reloadShaders = GFX_UPPER_SERVICE(reloadAllShaders))
        reloadShaders();
    // Surfaces are re-created at each render texture's next activation.
    if (auto releaseSurfaces = GFX_UPPER_SERVICE(releaseAllRenderTextureSurfaces))
        releaseSurfaces();
}
