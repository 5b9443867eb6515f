/*
 * Implements render textures: objects whose description (size, formats, samples, dimension) exists
 * apart from the device surfaces that hold their pixels. Setters and AwakeAfterLoad shape the
 * description, Create turns it into surfaces, and ReleaseSurfaces drops them while the object
 * lives on. SetActiveTexture creates missing surfaces on demand, so a released texture comes back
 * at its next activation. Awakened textures are linked into one global list, which lets
 * ReleaseAllSurfaces reach them on a level change or a lost context. Create adds its memory
 * estimate to the device's frame statistics, and DestroySurfaces takes the same amount off again.
 */
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Textures/TextureUpperServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <limits>
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"

// The camera registry sits above this library: the back buffer's viewport comes from it when it
// is part of the program.

namespace
{
// Upper bound for the target count in SetActive and the size of its array of null surfaces.
const int kMaxSimultaneousTargets = 4;
// Indexed by format code. RenderTextureFormatBytesPerPixel does the bounds check, so read the
// table through it.
const int kBytesPerPixel[kRTFormatCodeCount] = { 4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4 };

bool IsPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

bool IsRenderableFormat(int format)
{
    // The range tests come first because the format indexes the capability array. This range ends
    // at kRTFormatCount, while the byte-size table ends at kRTFormatCodeCount.
    return format >= 0 && format < kRTFormatCount && GetGraphicsCaps().supportsRenderTextureFormat[format];
}

// Formats whose filtering needs the device's filtering of depth and float targets.
bool NeedsFilterableTargets(int format)
{
    return format == 1 || format == 2 || format == 3 || format == 13 || format == 15;
}

// Mip-mapped render targets: both GL devices build the chain after rendering where GL can.
bool SupportsMipMappedRenderTargets()
{
    // Used both by Create to decide on mips and by the memory estimate, so the two agree on what
    // the device can do.
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.shaderLevel >= 20;
}

// Takes a negative amount on release. The sum is formed in 64 bits and clamped to the counter's
// range: 2,000,000,000 plus 500,000,000 gives 2,147,483,647 instead of wrapping, and a total never
// drops below 0.
void AddToRenderTextureTotal(std::int64_t bytes)
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device == nullptr)
        return;
    std::int32_t& total = device->GetFrameStats().memory.renderTextureBytes;
    const std::int64_t sum = std::clamp<std::int64_t>(std::int64_t(total) + bytes, 0,
        std::numeric_limits<std::int32_t>::max());
    total = std::int32_t(sum);
}
} // namespace

// Sentinel of the circular list of awakened render textures. A node outside the list points at
// itself; EnterList and LeaveList rely on that.
RenderTexture::ListNode RenderTexture::s_Head;

int RenderTextureFormatBytesPerPixel(int format)
{
    // An unknown format code yields 0, so its colour part counts as nothing in the estimate rather
    // than reading outside the table.
    return format >= 0 && format < kRTFormatCodeCount ? kBytesPerPixel[format] : 0;
}

RenderTexture::RenderTexture(MemLabelId label)
    : Texture(label)
{
    m_TextureSettings.m_WrapMode = 1;
    m_ListNode.owner = this;
    // The ID for a sampleable depth buffer belongs to the object, not to its surfaces: it survives
    // release and re-creation and is given back in the destructor.
    if (GfxDevice* device = GetGfxDeviceOrOverride())
        m_DepthTextureID = device->NewTextureID();
}

RenderTexture::~RenderTexture()
{
    // Surfaces go first, because the depth surface may have been created on m_DepthTextureID,
    // which is released last. LeaveList does nothing for a texture that was never awakened.
    ReleaseSurfaces();
    LeaveList();
    if (m_DepthTextureID != 0)
        if (GfxDevice* device = GetGfxDeviceOrOverride())
            device->ReleaseTextureID(m_DepthTextureID);
}

// --- The list of all render textures --------------------------------------------------------------

void RenderTexture::EnterList()
{
    // Leaving first makes a repeated awake harmless: the texture moves to the end of the list
    // instead of being linked twice.
    LeaveList();
    m_ListNode.prev = s_Head.prev;
    m_ListNode.next = &s_Head;
    s_Head.prev->next = &m_ListNode;
    s_Head.prev = &m_ListNode;
}

void RenderTexture::LeaveList()
{
    // For an unlinked node both neighbours are the node itself, so these writes change nothing.
    // Pointing it at itself afterwards keeps a second call harmless.
    m_ListNode.prev->next = m_ListNode.next;
    m_ListNode.next->prev = m_ListNode.prev;
    m_ListNode.prev = m_ListNode.next = &m_ListNode;
}

int RenderTexture::CountAll()
{
    int count = 0;
    for (const ListNode* node = s_Head.next; node != &s_Head; node = node->next)
        ++count;
    return count;
}

// --- Awake and size-derived state -------------------------------------------------------------------

void RenderTexture::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeAfterLoad(mode);
    // Brings stored or code-set values into range before anything is derived from them: a width of
    // 0 becomes 1, and 16 samples become 8.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRenderTargetFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square and the width decides: 256 x 128 becomes 256 x 256. This has to
    // precede the power-of-two test and the texel size, which read the height.
    if (m_Dimension == 4)
        m_Height = m_Width;
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
        m_TextureSettings.m_WrapMode = 1;
    if (IsDepthRenderTargetFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // Without device support for filtering such targets, the filter mode is forced to 0, whatever
    // was stored.
    if (NeedsFilterableTargets(m_ColorFormat) && !GetGraphicsCaps().filtersDepthAndFloatTargets)
        m_TextureSettings.m_FilterMode = 0;
    EnterList();
    ResetSizeDerivedState();
}

void RenderTexture::ResetSizeDerivedState()
{
    // Must run after each size change. A 256 x 128 texture gets a texel size of 0.00390625 x
    // 0.0078125. Both values are positive, so a sign set by SetFlipped is lost here. The zero test
    // is needed because the size setters accept 0.
    SetUVScale(1.0f, 1.0f);
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

// --- Creation ---------------------------------------------------------------------------------------

bool RenderTexture::IsSupported()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

bool RenderTexture::IsNativeDepth() const
{
    // True when the depth surface itself is the texture to sample. If the device lacks the
    // matching capability, a depth or shadow-map format goes through an ordinary colour surface.
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (m_ColorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
        (m_ColorFormat == kRTFormatShadowMap && caps.hasNativeShadowMap);
}

// Validates the description against the device, chooses which surface carries the texture ID, then
// creates the surfaces. A false return leaves the texture without surfaces, and SetActiveTexture
// then falls back to the back buffer.
bool RenderTexture::Create()
{
    if (!IsSupported())
        return false;
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device == nullptr)
        return false;
    // Comes before the checks, so calling Create on a created texture replaces its surfaces, and a
    // failed check leaves none of the old ones behind.
    DestroySurfaces();
    const GraphicsCaps& caps = GetGraphicsCaps();

    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringObject("RenderTexture.Create failed: width & height must be larger than 0", this);
        return false;
    }
    if (m_Dimension == 4 && (!IsPowerOfTwo(m_Width) || m_Width != m_Height))
    {
        ErrorStringObject("RenderTexture.Create failed: cube maps must be power of two and width must match height", this);
        return false;
    }
    if (!device->SupportsRenderTextureSize(m_Width, m_Height))
    {
        // Shrinking is reserved for power-of-two sizes, which halve exactly; other sizes that are
        // too large fail at once.
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
        {
            ErrorStringObject("RenderTexture.Create failed: requested size is too large.", this);
            return false;
        }
        // The search below never goes under 4, so a device limit of 3 or less cannot be met.
        if (caps.maxRenderTextureSize <= 3)
        {
            ErrorStringObject("RenderTexture.Create failed: maxRenderTextureSize is too small", this);
            return false;
        }
        // Halve until the device accepts; a device that refuses even 4 x 4 ends the search
        // instead of halving forever.
        int width = m_Width, height = m_Height;
        // On a device that accepts up to 2048 each way, 8192 x 1024 goes to 4096 x 512 and then
        // 2048 x 256. A side that reaches 4 stays there while the other keeps halving, so very
        // long shapes can lose their proportions.
        while (!device->SupportsRenderTextureSize(width, height))
        {
            if (width <= 4 && height <= 4)
            {
                ErrorStringObject("RenderTexture.Create failed: requested size is too large.", this);
                return false;
            }
            width = std::max(4, width / 2);
            height = std::max(4, height / 2);
        }
        // The reduced size replaces the requested one for good: the getters report it from now on,
        // and the texel size is derived from it at the end.
        m_Width = width;
        m_Height = height;
    }
    if (!IsRenderableFormat(m_ColorFormat))
    {
        ErrorStringObject("RenderTexture.Create failed: format unsupported.", this);
        return false;
    }
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && caps.npotRT == 0)
    {
        ErrorStringObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", this);
        return false;
    }
    if (m_Dimension == 4 && (!caps.hasRenderToCubemap || caps.maxCubeMapSize <= 0 || IsDepthRenderTargetFormat(m_ColorFormat)))
    {
        ErrorStringObject("RenderTexture.Create failed: cubemap not supported.", this);
        return false;
    }
    if (m_Dimension == 3 && (!caps.has3DTexture || !caps.hasRenderTo3DTexture))
    {
        ErrorStringObject("RenderTexture.Create failed: volume texture not supported.", this);
        return false;
    }

    // Multi-sampling applies to dimension 2 on a capable device; a cube map asking for 4 samples
    // is created with 1, without an error.
    const int samples = (m_Dimension == 2 && caps.hasMultiSample && m_AntiAliasing > 0) ? std::min(m_AntiAliasing, 8) : 1;
    const bool singleSample = samples < 2;
    const bool mipMaps = m_MipMap && SupportsMipMappedRenderTargets() && IsPowerOfTwo(m_Width) &&
        IsPowerOfTwo(m_Height) && singleSample;
    const bool nativeDepth = IsNativeDepth();

    std::int32_t colorID = 0, resolveID = 0, depthID = 0;
    bool needsResolve = false;
    // m_TexID is what materials sample, so it goes to the surface that will hold the finished
    // image: the depth surface for native depth, the colour surface when it has one sample or the
    // device resolves by itself, and otherwise a separate resolve surface. In that last case the
    // multi-sampled colour surface has ID 0 and needs an explicit resolve before its contents can
    // be sampled.
    if (nativeDepth)
        depthID = m_TexID;
    else if (singleSample || caps.hasMultiSampleAutoResolve)
        colorID = m_TexID;
    else
    {
        resolveID = m_TexID;
        needsResolve = true;
    }
    m_DepthTextureInUse = false;
    // An ordinary 2D colour target also gets its depth buffer as a texture of its own, if the
    // device can do that and there is one sample. ApplySettings reads the flag set here.
    if (!nativeDepth && m_Dimension == 2 && m_DepthFormat != 0 && singleSample && caps.hasNativeDepthTexture)
    {
        depthID = m_DepthTextureID;
        m_DepthTextureInUse = true;
    }

    std::uint32_t colorFlags = 0;
    if (mipMaps)
        colorFlags |= kSurfaceCreateMipmap;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    // Marks a single-sample colour surface that has no texture ID, as happens with a native depth
    // target.
    if (singleSample && colorID == 0)
        colorFlags |= 64;

    m_ColorHandle = device->CreateColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
        m_ColorFormat, colorFlags);
    // Same size, format and flags as the colour surface but one sample, since it receives the
    // resolved image.
    if (needsResolve)
        m_ResolveHandle = device->CreateColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension,
            m_ColorFormat, colorFlags);
    std::uint32_t depthFlags = m_DepthSurfaceFlag ? 32u : 0u;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceCreateShadowmap;
    m_DepthHandle = device->CreateDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);

    // One missing handle is no failure: a target may have just colour or just depth.
    // DestroySurfaces still has to run, because a resolve surface may exist on its own.
    if (m_ColorHandle == nullptr && m_DepthHandle == nullptr)
    {
        DestroySurfaces();
        m_DepthTextureInUse = false;
        ErrorStringObject("RenderTexture.Create failed", this);
        return false;
    }

    // Remembers the amount added, so that DestroySurfaces subtracts exactly that even if a new
    // estimate would differ by then.
    m_CountedBytes = EstimateMemoryBytes();
    AddToRenderTextureTotal(m_CountedBytes);
    SetStoredColorSpace(m_SRGB ? 1 : 0);
    ApplySettings();
    ResetSizeDerivedState();
    return true;
}

void RenderTexture::ApplySettings()
{
    // Depth contents get no anisotropic filtering. This also switches it off for the colour
    // texture when its depth buffer is sampleable, as both share one settings object.
    if (IsDepthRenderTargetFormat(m_ColorFormat) || m_DepthTextureInUse)
        m_TextureSettings.m_Aniso = 0;
    const int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(m_TexID, m_Dimension, m_MipMap, colorSpace);
    // The depth texture is applied without mips, whatever m_MipMap says.
    if (m_DepthTextureInUse)
        m_TextureSettings.Apply(m_DepthTextureID, m_Dimension, false, colorSpace);
    PushMipBiasToUsers();
}

std::int64_t EstimateRenderTextureMemoryBytes(int width, int height, int colorFormat, int depthFormat, int dimension,
    int volumeDepth, bool mipMap, int antiAliasing)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool nativeDepth = (colorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
        (colorFormat == kRTFormatShadowMap && caps.hasNativeShadowMap);
    // Widened before multiplying: 65536 x 65536 does not fit in 32 bits.
    const std::int64_t pixels = std::int64_t(width) * std::int64_t(height);
    const std::int64_t colorBytes = nativeDepth ? 0 : RenderTextureFormatBytesPerPixel(colorFormat);
    // Layers multiply the colour part alone: a cube map counts six colour faces but one depth
    // buffer.
    std::int64_t layers = 1;
    if (dimension == 4)
        layers = 6;
    else if (dimension == 3)
        layers = volumeDepth;
    std::int64_t color = colorBytes * pixels * layers;
    // A full mip chain adds about a third (1/4 + 1/16 + ...). With 4 colour bytes, 256 x 256 is
    // 262144, plus 87381 for mips; depth format 1 adds 131072, which makes 480597 bytes at one
    // sample.
    if (mipMap && SupportsMipMappedRenderTargets())
        color += color / 3;
    const std::int64_t depthBytes = depthFormat == 0 ? 0 : (depthFormat == 1 ? 2 : 4);
    return (color + pixels * depthBytes) * std::int64_t(antiAliasing);
}

std::int64_t RenderTexture::EstimateMemoryBytes() const
{
    return EstimateRenderTextureMemoryBytes(m_Width, m_Height, m_ColorFormat, m_DepthFormat, m_Dimension, m_VolumeDepth,
        m_MipMap, m_AntiAliasing);
}

int RenderTexture::GetMemoryUsage() const
{
    // The 64-bit estimate is clamped because a large multi-sampled target can exceed an int.
    return int(std::clamp<std::int64_t>(EstimateMemoryBytes(), 0, std::numeric_limits<int>::max()));
}

// --- Release, discard, resolve, copies ----------------------------------------------------------------

void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    // Has to be tested before the handles are cleared. On a second call the texture no longer
    // counts as created, so nothing is subtracted twice.
    if (IsCreated())
    {
        AddToRenderTextureTotal(-m_CountedBytes);
        m_CountedBytes = 0;
    }
    // Without a device there is nothing to destroy the surfaces with, so the handles are just
    // forgotten.
    if (device == nullptr)
    {
        m_ColorHandle = m_ResolveHandle = m_DepthHandle = nullptr;
        return;
    }
    if (m_ColorHandle != nullptr)
        device->DestroySurface(m_ColorHandle);
    if (m_ResolveHandle != nullptr)
        device->DestroySurface(m_ResolveHandle);
    if (m_DepthHandle != nullptr)
        device->DestroySurface(m_DepthHandle);
    m_ColorHandle = m_ResolveHandle = m_DepthHandle = nullptr;
}

void RenderTexture::ReleaseSurfaces()
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    // The device keeps a pointer to the active texture. It is cleared here because the destructor
    // also comes this way, and the pointer would otherwise outlive the object.
    if (device != nullptr && device->GetActiveRenderTexture() == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", this);
        device->SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device == nullptr || !IsCreated())
        return;
    // Colour covers both the multi-sampled surface and its resolve surface. Without surfaces the
    // call does nothing, so the pool may discard a recycled texture that was never activated.
    if (color)
    {
        if (m_ColorHandle != nullptr)
            device->DiscardSurfaceContents(m_ColorHandle);
        if (m_ResolveHandle != nullptr)
            device->DiscardSurfaceContents(m_ResolveHandle);
    }
    if (depth && m_DepthHandle != nullptr)
        device->DiscardSurfaceContents(m_DepthHandle);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // A resolve surface exists just for multi-sampled targets on devices that do not resolve by
    // themselves; for other textures this does nothing.
    if (m_ResolveHandle != nullptr)
        if (GfxDevice* device = GetGfxDeviceOrOverride())
            device->ResolveSurface(m_ColorHandle, m_ResolveHandle);
}

bool RenderTexture::CopyFromFramebuffer(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    // This is the surface the copy writes into. The resolve surface is preferred because it
    // carries the sampled texture ID. Create's result is not checked above; a failure shows up as
    // a null handle here.
    RenderSurfaceHandle source = m_AntiAliasing > 1 && m_ResolveHandle != nullptr ? m_ResolveHandle : m_ColorHandle;
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (source == nullptr || device == nullptr)
        return false;
    // Cuts off the part left of or below the framebuffer origin: x = -10 with width 100 becomes x
    // = 0 with width 90. A rectangle with nothing left returns false.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    if (width <= 0 || height <= 0)
        return false;
    device->CopyFramebufferToTexture(source, m_DepthHandle, x, y, std::min(m_Width, width), std::min(m_Height, height));
    device->GetFrameStats().counters.renderTargetChanges++;
    return true;
}

void RenderTexture::SetFlipped(bool flipped)
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device != nullptr && device->UsesOpenGLTextureCoords())
        return;
    // Stores the orientation in the sign of the texel height: for 256 rows, 0.00390625 when
    // flipped and -0.00390625 when not. Taking the absolute value first makes repeated calls give
    // the same result.
    const float height = std::abs(m_TexelSize.y);
    m_TexelSize.y = flipped ? height : -height;
}

// --- Setters -------------------------------------------------------------------------------------

void RenderTexture::SetWidth(int width)
{
    // Existing surfaces keep the size they were made with, so the size is fixed until
    // ReleaseSurfaces. The value itself is not checked here: AwakeAfterLoad raises it to at least
    // 1, and Create rejects anything smaller.
    if (IsCreated())
    {
        ErrorStringObject("Resizing of render texture that is loaded not supported!", this);
        return;
    }
    m_Width = width;
    ResetSizeDerivedState();
}

void RenderTexture::SetHeight(int height)
{
    if (IsCreated())
    {
        ErrorStringObject("Resizing of render texture that is loaded not supported!", this);
        return;
    }
    m_Height = height;
    ResetSizeDerivedState();
}

void RenderTexture::SetDepthFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Setting depth of render texture that is loaded not supported!", this);
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    if (IsCreated())
    {
        ErrorStringObject("Changing format of render texture that is loaded not supported!", this);
        return;
    }
    // The default code is replaced by a real format, since the checks in Create work on concrete
    // formats. Without a device the code is stored as it is.
    if (format == kRTFormatDefault)
        if (GfxDevice* device = GetGfxDeviceOrOverride())
            format = device->DefaultColorTargetFormat();
    m_ColorFormat = format;
    if (IsDepthRenderTargetFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetSRGB(bool sRGB)
{
    if (IsCreated())
    {
        ErrorStringObject("Changing srgb mode of render texture that is loaded not supported!", this);
        return;
    }
    // Folded with the current colour format, so call SetColorFormat first; a later format change
    // does not recompute the flag.
    m_SRGB = StoredSRGB(sRGB, m_ColorFormat);
}

bool RenderTexture::StoredSRGB(bool sRGB, int colorFormat)
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    const int hdrFormat = device != nullptr ? device->DefaultHdrTargetFormat() : kRTFormatARGBHalf;
    // The flag survives only in the linear colour space and never for the device's HDR format. The
    // temporary pool uses the same function to compare a request with a stored texture.
    return sRGB && GetActiveColorSpace() == 1 && colorFormat != hdrFormat;
}

void RenderTexture::SetDimension(int dimension)
{
    // An unchanged value returns before the created test, so setting the same dimension on a live
    // texture raises no error.
    if (dimension == m_Dimension)
        return;
    if (IsCreated())
    {
        ErrorStringObject("Setting dimension of already created render texture is not supported!", this);
        return;
    }
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples == m_AntiAliasing)
        return;
    // Unlike the clamp in AwakeAfterLoad, this rejects a bad value and keeps the old one: 3 and 16
    // are both refused.
    if (samples <= 0 || samples > 8 || !IsPowerOfTwo(samples))
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", this);
        return;
    }
    if (IsCreated())
    {
        ErrorStringObject("Setting anti-aliasing of already created render texture is not supported!", this);
        return;
    }
    m_AntiAliasing = samples;
}

// --- Making a target active ---------------------------------------------------------------------------

bool RenderTexture::SetActiveTexture(RenderTexture* texture, int face, int flags)
{
    // Surfaces are made on first use. If creation fails, or render textures are unsupported, the
    // texture is dropped and the back buffer becomes the target, so drawing continues there.
    if (texture != nullptr && !texture->IsCreated() && IsSupported())
        if (!texture->Create())
            texture = nullptr;
    if (texture != nullptr && !texture->IsCreated())
        texture = nullptr;
    if (texture == nullptr)
    {
        RenderSurfaceHandle none = nullptr;
        return SetActive(1, &none, nullptr, nullptr, 0, 0, face, flags);
    }
    RenderSurfaceHandle color = texture->m_ColorHandle;
    return SetActive(1, &color, texture->m_DepthHandle, texture, texture->m_Width, texture->m_Height, face, flags);
}

// Binds surfaces and returns true when the target changed; false means bad arguments or the same
// surfaces as before. Bit 0 of flags leaves the viewport alone, bit 1 forces the resolve and
// becomes 8 for the device, and bits 2 and 3 are passed on shifted down. With flags 6 the device
// gets 8 | 1 = 9.
bool RenderTexture::SetActive(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
    RenderTexture* texture, int width, int height, int face, int flags)
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device == nullptr || count < 1 || colorSurfaces == nullptr)
        return false;
    RenderSurfaceHandle none[kMaxSimultaneousTargets] = {};
    count = std::min(count, int(kMaxSimultaneousTargets));
    if (!IsSupported())
    {
        // Swaps in null surfaces so the back buffer is bound. The count was clamped first, so the
        // device cannot read past this array.
        colorSurfaces = none;
        depthSurface = nullptr;
    }
    // Read before the switch, since binding new targets replaces them.
    const RenderSurfaceHandle previousColor = device->GetCurrentColorSurface();
    const RenderSurfaceHandle previousDepth = device->GetCurrentDepthSurface();
    // On leaving a multi-sampled target its image is resolved, so that sampling it later shows
    // what was drawn.
    if (previousColor != colorSurfaces[0] || (flags & 2) != 0)
    {
        RenderTexture* active = device->GetActiveRenderTexture();
        if (active != nullptr && active->m_AntiAliasing > 1 && active->m_ResolveHandle != nullptr)
            device->ResolveSurface(active->m_ColorHandle, active->m_ResolveHandle);
    }
    const std::uint32_t deviceFlags = ((flags & 2) != 0 ? 8u : 0u) | std::uint32_t((flags >> 2) & 3);
    device->SetRenderTargetsWithFlags(count, colorSurfaces, depthSurface, 0, face, deviceFlags);
    // Rebinding the same colour and depth surfaces leaves viewport and flip untouched. A null
    // colour surface never takes this exit, so selecting the back buffer again still sets its
    // viewport.
    if (colorSurfaces[0] != nullptr && colorSurfaces[0] == previousColor && depthSurface == previousDepth)
        return false;

    device->SetActiveRenderTexture(texture);
    const bool backBuffer = colorSurfaces[0] == nullptr && depthSurface == nullptr;
    if ((flags & 1) == 0)
    {
        if (backBuffer)
        {
            Rectf window(0.0f, 0.0f, 0.0f, 0.0f);
            auto getWindowRect = TEXTURE_UPPER_SERVICE(getCameraWindowRect);
            // Without a camera service, or when it has no window rectangle, the previous viewport
            // stays in force.
            if (getWindowRect != nullptr && getWindowRect(window))
                device->SetViewport(int(window.x), int(window.y), int(window.width), int(window.height));
        }
        else
            device->SetViewport(0, 0, width, height);
    }
    // Rendering into a texture is flipped on devices that do not use OpenGL texture coordinates;
    // the back buffer never is.
    device->SetRenderTextureFlip(!backBuffer && !device->UsesOpenGLTextureCoords());
    return true;
}

RenderTexture* RenderTexture::GetActive()
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    return device != nullptr ? device->GetActiveRenderTexture() : nullptr;
}

void RenderTexture::SetSRGBWrite(RenderTexture* texture)
{
    GfxDevice* device = GetGfxDeviceOrOverride();
    if (device == nullptr)
        return;
    const bool linear = GetActiveColorSpace() == 1;
    // Null means the back buffer, which converts whenever the colour space is linear; a texture
    // must also carry the sRGB flag.
    device->SetSRGBConversion(texture != nullptr ? linear && texture->m_SRGB : linear);
}

void RenderTexture::ReleaseAllSurfaces()
{
    // Selecting the back buffer first keeps ReleaseSurfaces from finding an active texture and
    // logging an error. Releasing does not unlink a texture, so the list stays intact during the
    // walk.
    SetActiveTexture(nullptr);
    ForEach([](RenderTexture& texture) { texture.ReleaseSurfaces(); });
}

// --- Objects and the stored form ------------------------------------------------------------------

RenderTexture* RenderTexture::CreateFromCode()
{
    // The result has an instance ID and default values but is not awake: set the description
    // first, then call AwakeAfterLoad, which also enters it in the list.
    RenderTexture* texture = NewObjectWithLabel<RenderTexture>(kMemTexture);
    if (texture == nullptr)
        return nullptr;
    AllocateAndRegisterInstanceID(texture);
    texture->Reset();
    return texture;
}

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    TransferNamedObjectPart(*this, transfer);
    // The fields below hold no object references, so a pass that remaps references can skip them.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Names and order form the stored layout, with Align padding after the flags. Dimension
        // and volume depth are not stored, so a loaded texture keeps the values it was constructed
        // with.
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_SRGB, "m_SRGB");
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

Object* RenderTexture::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<RenderTexture>(label);
}

void RenderTexture::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(RenderTexture), sizeof(RenderTexture), &RenderTexture::CreateInstance);
}

// --- Entry points -------------------------------------------------------------------------------

void RenderTextureReleaseAllSurfaces()
{
    RenderTexture::ReleaseAllSurfaces();
}

void RegisterClass_RenderTexture()
{
    RegisterClassCallbacks(ClassID(RenderTexture), &RenderTexture::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(RenderTexture);

namespace
{
    // A replacing level change releases the render textures' surfaces in its clean-up.
    const bool gRenderTextureLevelChangeStepRegistered =
        RegisterLevelChangeStep(kLevelChangeReleaseRenderTextureSurfaces, &RenderTextureReleaseAllSurfaces);
}

namespace
{
    // A lost context takes every surface with it: they are made again at each activation.
    const bool gRenderTextureGfxDeviceServicesFilled = [] {
        // Runs during static initialisation; the device code calls back through this pointer. The
        // lambda returns true merely to give the constant a value.
        GetGfxDeviceUpperServices().releaseAllRenderTextureSurfaces = &RenderTextureReleaseAllSurfaces;
        return true;
    }();
}
