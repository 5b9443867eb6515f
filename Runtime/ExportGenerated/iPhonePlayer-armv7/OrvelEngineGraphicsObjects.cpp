// Internal calls of the rendering objects scripts hold: OrvelEngine.Texture, Texture2D, GL,
// Camera, Display, Gradient and Gizmos (and the texture of a finished WWW). They convert and
// forward to the engine's objects; the rules themselves live there.
//
// Textures and cameras are engine objects (a dead wrapper raises the empty NullReferenceException).
// A Gradient is a value wrapper owning its native gradient: Init makes it and records it as made
// here, Cleanup (from the finaliser thread) takes the pointer out of the wrapper in one exchange and
// frees the gradient on the main thread's release queue, and only a gradient Init made, once.
//
// A display crosses as the pointer-sized handle the engine handed to OrvelEngine.Display; the
// display manager looks it up among its live connections before touching it, and a handle it does
// not know answers zeros with a logged error. The shell owns the display manager, and the camera
// operations beyond its stored fields belong to the rendering library above this one: both are
// reached through their entry points (a program without them has no display and no camera).
//
// Script numbers that size an allocation (a pixel block) or name a GL object (a native texture)
// are checked before anything is allocated or created (TextureBindingChecks.h).

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "Classes/Orvel/DisplayManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingValueTypeLayouts.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextureBindingChecks.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

ORVEL_ENTRY_POINT_WEAK_BINDING(DisplayHandleSystemSize);
ORVEL_ENTRY_POINT_WEAK_BINDING(DisplayHandleRenderingSize);
ORVEL_ENTRY_POINT_WEAK_BINDING(DisplayHandleRenderingBuffers);
ORVEL_ENTRY_POINT_WEAK_BINDING(DisplayHandleSetRenderingResolution);
ORVEL_ENTRY_POINT_WEAK_BINDING(DecodeImageIntoTexture);
ORVEL_ENTRY_POINT_WEAK_BINDING(FindMainCamera);
ORVEL_ENTRY_POINT_WEAK_BINDING(CameraPixelViewport);
ORVEL_ENTRY_POINT_WEAK_BINDING(CameraTargetTexture);
ORVEL_ENTRY_POINT_WEAK_BINDING(CameraConvertPoint);
ORVEL_ENTRY_POINT_WEAK_BINDING(CameraScreenPointToRay);
ORVEL_ENTRY_POINT_WEAK_BINDING(CameraRegistryLists);

namespace
{
    // Used for both refusals in Texture2D.Internal_Create, so a script cannot tell a bad native
    // texture handle from a bad size or format.
    const char kInvalidTextureParameters[] = "Failed to create texture because of invalid parameters.";
    // A format string with one %s, which takes the texture's name.
    const char kTextureNotReadable[] = "Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                                       "You can make the texture readable in the Texture Import Settings.";

    // Null while there is no MonoManager. The callers here test the result, and also the class
    // they need from it, before making an array, and return a null array otherwise.
    const CommonScriptingClasses* GraphicsObjectClasses()
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    }

    // --- Textures --------------------------------------------------------------------------

    // A new texture made from script: registered, reset, initialised, in its colour space (1 gamma,
    // 0 linear). Null, with the half-made object destroyed, when the texture refuses the parameters.
    Texture2D* NewScriptTexture2D(int width, int height, int format, bool mipChain, bool linear, std::uint32_t nativeTexture)
    {
        // The object is registered and reset before InitTexture runs, so a refusal has to go
        // through DestroySingleObject rather than a plain delete. AwakeAfterLoad is left to the
        // caller, because a caller may still attach a wrapper or fill in an image first.
        Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemBaseObject);
        AllocateAndRegisterInstanceID(texture);
        texture->Reset();
        if (!texture->InitTexture(width, height, format, mipChain ? 1 : 0, 1, nativeTexture))
        {
            DestroySingleObject(texture);
            return nullptr;
        }
        texture->SetColorSpace(linear ? 0 : 1);
        return texture;
    }

    // Makes an array of managed Color values. A count of zero gives an empty array, which
    // GetPixels uses as its answer for a refused or empty block; null comes back only when the
    // classes are not available or the array cannot be made.
    MonoArray* TextureColorArray(std::size_t count)
    {
        const CommonScriptingClasses* classes = GraphicsObjectClasses();
        return classes != nullptr && classes->color != nullptr ? NewManagedArray(classes->color, count) : nullptr;
    }

    // --- Gradients -------------------------------------------------------------------------

    // The gradients Init made and Cleanup has not taken yet. Cleanup runs on the finaliser
    // thread, hence the lock.
    std::mutex& ScriptGradientLock()
    {
        // A function-local static is built on first use, so the lock exists whenever the first
        // gradient is made, whatever the order of static initialisation.
        static std::mutex lock;
        return lock;
    }

    // Hold ScriptGradientLock for as long as the returned set is in use; the reference itself
    // gives no protection. The set holds bare addresses and owns nothing.
    std::unordered_set<const void*>& ScriptGradients()
    {
        static std::unordered_set<const void*> gradients;
        return gradients;
    }

    // Has the plain void* signature the release queue takes. The cast back to GradientNEW is what
    // makes delete run the right destructor, so only pointers that came from Gradient.Init may be
    // queued with it.
    void FreeScriptGradient(void* gradient) { delete static_cast<GradientNEW*>(gradient); }

    // Raises both for a null wrapper and for one whose pointer is null, as it is after Cleanup has
    // taken it. The dereference below relies on the raise not returning.
    GradientNEW& GradientOrRaise(MonoObject* self)
    {
        GradientNEW* gradient = self != nullptr ? static_cast<GradientNEW*>(NativeValuePointer(self)) : nullptr;
        if (gradient == nullptr)
            ThrowNullReferenceForWrapper();
        return *gradient;
    }

    // The two refusal messages for one kind of key, so that CopyGradientKeys can serve colour and
    // alpha keys alike. The first is logged as it stands; the second is a format that takes two
    // ints, the limit and then the given count.
    struct GradientKeyTexts
    {
        const char* nullArray;
        const char* tooMany;
    };
    const GradientKeyTexts kColorKeyTexts = { "SetKeys: Invalid input ColorKey array", "Max number of color keys is %d (given %d)" };
    const GradientKeyTexts kAlphaKeyTexts = { "SetKeys: Invalid input AlphaKey array", "Max number of alpha keys is %d (given %d)" };

    // The keys of a script's array, copied in order (the managed keys have the native records'
    // layout, checked when the assemblies load); false after the logged refusal of a null array or
    // of more than eight keys.
    template<class Key>
    bool CopyGradientKeys(MonoArray* keys, const GradientKeyTexts& texts, std::vector<Key>& out)
    {
        if (keys == nullptr)
        {
            ErrorString(texts.nullArray);
            return false;
        }
        // The length is compared with the limit before anything is allocated. With a limit of
        // eight, an array of nine colour keys logs "Max number of color keys is 8 (given 9)" and
        // leaves the output vector as it was.
        const std::size_t count = mono_array_length(keys);
        if (count > std::size_t(GradientNEW::kMaxKeys))
        {
            char message[128];
            std::snprintf(message, sizeof(message), texts.tooMany, int(GradientNEW::kMaxKeys), int(count));
            ErrorString(message);
            return false;
        }
        out.resize(count);
        // An empty array is accepted, not refused. The copy is skipped for it because the data
        // pointer of an empty vector may be null, which memcpy must not be given even for zero
        // bytes.
        if (count != 0)
            std::memcpy(out.data(), mono_array_addr(keys, Key, 0), count * sizeof(Key));
        return true;
    }

    // Key times are stored as 16-bit fractions of the whole range: 0 reads as 0.0, 65535 as
    // exactly 1.0, and 32768 as about 0.500008. A time read back by a script can therefore differ
    // slightly from the one it set.
    float GradientTime(std::uint16_t time) { return float(time) / 65535.0f; }
    // Maps a stored channel from 0 to 255 onto 0 to 1: 51 becomes 0.2 and 255 becomes 1.0.
    float GradientByte(std::uint8_t value) { return float(value) / 255.0f; }

    // --- Displays --------------------------------------------------------------------------

    void ReportUnknownDisplay(const void* display)
    {
        // Only the handle's value is printed. It is never dereferenced, since it may point to
        // nothing.
        char message[128];
        std::snprintf(message, sizeof(message), "Display: %p is not a connected display", display);
        ErrorString(message);
    }

    // Writes a buffer handle into a RenderBuffer record by the offset of its handle field; the
    // rest of the record is zero.
    void WriteRenderBuffer(void* record, RenderSurfaceHandle handle)
    {
        // The field is found by name in the managed class, so its offset follows the managed
        // layout and not a native copy of the struct.
        MonoClass* klass = EngineValueTypeClass("RenderBuffer");
        const int offset = ManagedRecordFieldOffset(klass, "m_BufferPtr");
        // Without the class or the field there is no known size or offset, so the record is left
        // untouched rather than partly written.
        if (record == nullptr || klass == nullptr || offset < 0)
            return;
        std::uint32_t alignment = 0;
        // The clear covers the managed value size of the struct and must come before the handle is
        // copied in, or it would wipe the handle.
        std::memset(record, 0, std::size_t(mono_class_value_size(klass, &alignment)));
        std::memcpy(static_cast<char*>(record) + offset, &handle, sizeof(handle));
    }

    // --- Cameras ---------------------------------------------------------------------------

    Camera& SelfCamera(MonoObject* self) { return *WrapperToNativeOrRaise<Camera>(self); }
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Texture

static SInt32 Texture_CUSTOM_Internal_GetWidth(MonoObject* texture)
{
    return WrapperToNativeOrRaise<Texture>(texture)->GetDataWidth();
}

static SInt32 Texture_CUSTOM_Internal_GetHeight(MonoObject* texture)
{
    return WrapperToNativeOrRaise<Texture>(texture)->GetDataHeight();
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Texture2D

static void Texture2D_CUSTOM_Internal_Create(MonoObject* self, SInt32 width, SInt32 height, SInt32 format,
    ScriptingBool mipChain, ScriptingBool linear, void* nativeTexture)
{
    // The handle is checked before any texture object exists, so a refusal here has nothing to
    // clean up.
    std::uint32_t glName = 0;
    if (!NativeTextureNameFromHandle(reinterpret_cast<std::uintptr_t>(nativeTexture), &glName))
        ThrowOrvelException("%s", kInvalidTextureParameters);
    Texture2D* texture = NewScriptTexture2D(width, height, format, mipChain != 0, linear != 0, glName);
    // The helper has already destroyed the half-made texture, and self has not been attached to
    // anything yet, so the exception leaves no link to a dead object.
    if (texture == nullptr)
        ThrowOrvelException("%s", kInvalidTextureParameters);
    // The wrapper is tied to the texture before the texture is awakened, so the script's object
    // and the native one already know each other when AwakeAfterLoad runs.
    AttachManagedWrapper(self, texture);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

static SInt32 Texture2D_Get_Custom_PropFormat(MonoObject* self)
{
    return WrapperToNativeOrRaise<Texture2D>(self)->GetTextureFormat();
}

// Returns a new array of blockWidth times blockHeight colours read from one mip level. The checks
// run in order: live wrapper, readable texture, then the block itself; the array is allocated only
// after all of them pass.
static MonoArray* Texture2D_CUSTOM_GetPixels(MonoObject* self, SInt32 x, SInt32 y, SInt32 blockWidth, SInt32 blockHeight,
    SInt32 mipLevel)
{
    Texture2D& texture = *WrapperToNativeOrRaise<Texture2D>(self);
    if (!texture.IsReadable())
        ThrowOrvelException(kTextureNotReadable, texture.GetName());
    const PixelBlockRequest request{ x, y, blockWidth, blockHeight, mipLevel };
    // The four outcomes differ for the script: a bad mip level logs an error and gives an empty
    // array, a block outside the level raises ArgumentException, an empty block gives an empty
    // array without a message, and a readable block goes on to the copy.
    switch (CheckPixelBlock(request, texture.GetDataWidth(), texture.GetDataHeight(), texture.CountStoredMipmaps()))
    {
        case PixelBlockCheck::kInvalidMipLevel:
            ErrorStringObject("Invalid mip level", &texture);
            return TextureColorArray(0);
        case PixelBlockCheck::kOutsideLevel:
            // This case has no break: it relies on the raise leaving the function, so control does
            // not run on into the empty case.
            ThrowSystemException("ArgumentException",
                "Texture2D.GetPixels: the block (x %d, y %d, width %d, height %d) is not inside mip level %d of the %dx%d texture",
                x, y, blockWidth, blockHeight, mipLevel, texture.GetDataWidth(), texture.GetDataHeight());
        case PixelBlockCheck::kEmpty:
            return TextureColorArray(0);
        case PixelBlockCheck::kReadable:
            break;
    }
    // Each side is converted before the multiplication, so the product is not worked out in signed
    // int. A block 4 wide and 2 high needs 8 colours. CheckPixelBlock has to come first, because a
    // negative side would turn into a huge count here.
    MonoArray* colors = TextureColorArray(std::size_t(blockWidth) * std::size_t(blockHeight));
    if (colors == nullptr)
        return nullptr;
    // The pixels are written straight into the managed array's storage. If the texture cannot
    // supply them, that array is dropped and an empty one is returned, so the script never sees a
    // partly filled block.
    if (!texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel, mono_array_addr(colors, ColorRGBAf, 0)))
        return TextureColorArray(0);
    return colors;
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.GL

static void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(ScriptingBool clearDepth, ScriptingBool clearColor,
    const ColorRGBAf* backgroundColor, float depth)
{
    // Without a graphics device the clear is silently skipped.
    GfxDevice* device = GetGfxDevice();
    if (device == nullptr)
        return;
    // Depth and stencil are cleared together: clearDepth alone sets both flags, clearColor alone
    // leaves both buffers as they are. With both arguments false the device is still called, with
    // no flags.
    std::uint32_t flags = 0;
    if (clearColor)
        flags |= kGfxClearColor;
    if (clearDepth)
        flags |= kGfxClearDepth | kGfxClearStencil;
    const float color[4] = { backgroundColor->r, backgroundColor->g, backgroundColor->b, backgroundColor->a };
    // The depth value comes from the script, while the stencil value is fixed at 0.
    device->Clear(flags, color, depth, 0);
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Camera

static float Camera_Get_Custom_PropFarClipPlane(MonoObject* self) { return SelfCamera(self).GetFar(); }
// The mask crosses as a signed int, so a mask with all 32 bits set reads as -1 in the script; the
// bits themselves are unchanged.
static SInt32 Camera_Get_Custom_PropCullingMask(MonoObject* self) { return SInt32(SelfCamera(self).GetCullingMask()); }
static SInt32 Camera_Get_Custom_PropEventMask(MonoObject* self) { return SInt32(SelfCamera(self).GetEventMask()); }

// The common source for pixelRect, pixelWidth and pixelHeight, so the three agree on the same
// rectangle. It is all zeros when the rendering library's entry point is not there.
static Rectf CameraViewport(MonoObject* self)
{
    // The wrapper is resolved before the entry point is tested, so a destroyed camera raises in a
    // program without the rendering library too, instead of answering zeros.
    const Camera& camera = SelfCamera(self);
    return ORVEL_ENTRY_BOUND(CameraPixelViewport) ? CameraPixelViewport(camera, true) : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

static void Camera_CUSTOM_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = CameraViewport(self);
}

static MonoObject* Camera_Get_Custom_PropTargetTexture(MonoObject* self)
{
    // As in CameraViewport, the camera is resolved first so that a dead wrapper raises whether or
    // not the entry point is bound.
    const Camera& camera = SelfCamera(self);
    return ORVEL_ENTRY_BOUND(CameraTargetTexture) ? GetManagedWrapper(CameraTargetTexture(camera)) : nullptr;
}

// Both sizes are whole pixels in the managed API: returned as ints, never as the float viewport.
static SInt32 Camera_Get_Custom_PropPixelWidth(MonoObject* self) { return SInt32(CameraViewport(self).width); }
// The conversion to int drops the fraction: a viewport 480.75 high reads as 480.
static SInt32 Camera_Get_Custom_PropPixelHeight(MonoObject* self) { return SInt32(CameraViewport(self).height); }
static SInt32 Camera_Get_Custom_PropClearFlags(MonoObject* self) { return SInt32(SelfCamera(self).GetClearFlags()); }

// Does the work for the four point conversions below, which differ only in the conversion constant
// they pass. The answer is the zero vector when the entry point is not bound; a dead camera raises
// before value is written.
static void ConvertCameraPoint(MonoObject* self, int conversion, const Vector3f* position, Vector3f* value)
{
    Camera& camera = SelfCamera(self);
    *value = ORVEL_ENTRY_BOUND(CameraConvertPoint) ? CameraConvertPoint(camera, conversion, *position) : Vector3f(0.0f, 0.0f, 0.0f);
}

static void Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    ConvertCameraPoint(self, kCameraWorldToScreen, position, value);
}

static void Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    ConvertCameraPoint(self, kCameraWorldToViewport, position, value);
}

static void Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    ConvertCameraPoint(self, kCameraViewportToWorld, position, value);
}

static void Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, const Vector3f* position, Vector3f* value)
{
    ConvertCameraPoint(self, kCameraScreenToWorld, position, value);
}

// Only x and y of the position are used; z is dropped, so positions that differ only in z give the
// same ray. When the entry point is not bound, both the origin and the direction are zero, so the
// result has no usable direction.
static void Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position, Ray3f* value)
{
    Camera& camera = SelfCamera(self);
    *value = ORVEL_ENTRY_BOUND(CameraScreenPointToRay) ? CameraScreenPointToRay(camera, Vector2f(position->x, position->y))
                                                       : Ray3f{ Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f) };
}

static MonoObject* Camera_Get_Custom_PropMain()
{
    return ORVEL_ENTRY_BOUND(FindMainCamera) ? GetManagedWrapper(FindMainCamera()) : nullptr;
}

// Lists the on-screen cameras first and the off-screen ones after them, each group in registry
// order.
static MonoArray* Camera_Get_Custom_PropAllCameras()
{
    const CommonScriptingClasses* classes = GraphicsObjectClasses();
    if (classes == nullptr || classes->camera == nullptr)
        return nullptr;
    // The lists carry instance IDs rather than pointers, which is why a camera that has gone can
    // be noticed below instead of being followed.
    std::vector<SInt32> screen, offScreen;
    // Cameras that cannot be listed give an empty array, so a script can still loop over the
    // result. Null is returned above only when the Camera class itself is not known.
    if (!ORVEL_ENTRY_BOUND(CameraRegistryLists) || !CameraRegistryLists(&screen, &offScreen))
        return NewManagedArray(classes->camera, 0);
    // Sized for both lists together, so two on-screen cameras and one off-screen camera fill
    // indices 0, 1 and 2.
    MonoArray* cameras = NewManagedArray(classes->camera, screen.size() + offScreen.size());
    std::size_t index = 0;
    for (const std::vector<SInt32>* list : { &screen, &offScreen })
        for (SInt32 instanceID : *list)
        {
            // A camera destroyed while still listed stores null.
            Object* camera = Object::IDToPointer(instanceID);
            // The elements are object references, so they are stored through mono_array_setref,
            // which tells the garbage collector about the write. The index moves on for a null
            // too, which keeps the array's length equal to the number of listed IDs.
            mono_array_setref(cameras, index, camera != nullptr ? GetManagedWrapper(camera) : nullptr);
            ++index;
        }
    return cameras;
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Display

// A size query of the display manager (null while the shell is absent): its answer, or zeros after
// the logged refusal of an unknown display.
static void QueryDisplaySize(bool (*query)(void*, int*, int*), void* display, SInt32* width, SInt32* height)
{
    // The query writes to plain ints, and the script's outputs are set once at the end, on success
    // and on refusal alike.
    int w = 0, h = 0;
    if (query == nullptr || !query(display, &w, &h))
    {
        ReportUnknownDisplay(display);
        // Cleared again because a query that fails may already have written one of the two values.
        w = h = 0;
    }
    *width = w;
    *height = h;
}

static void Display_CUSTOM_GetSystemExtImpl(void* display, SInt32* width, SInt32* height)
{
    // The address of a weak entry point is taken only once it is known to be bound; otherwise null
    // is passed, which QueryDisplaySize treats like an unknown display.
    QueryDisplaySize(ORVEL_ENTRY_BOUND(DisplayHandleSystemSize) ? &DisplayHandleSystemSize : nullptr, display, width, height);
}

// The size the display renders at: its surface's size unless a lower rendering resolution was
// applied to it.
static void Display_CUSTOM_GetRenderingExtImpl(void* display, SInt32* width, SInt32* height)
{
    QueryDisplaySize(ORVEL_ENTRY_BOUND(DisplayHandleRenderingSize) ? &DisplayHandleRenderingSize : nullptr, display, width, height);
}

static void Display_CUSTOM_GetRenderingBuffersImpl(void* display, void* colorBuffer, void* depthBuffer)
{
    // Both handles are written even after a refusal: an unknown display logs the error and leaves
    // both RenderBuffer records zeroed, not holding whatever the script had in them.
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    if (!ORVEL_ENTRY_BOUND(DisplayHandleRenderingBuffers) || !DisplayHandleRenderingBuffers(display, &color, &depth))
    {
        ReportUnknownDisplay(display);
        color = depth = nullptr;
    }
    WriteRenderBuffer(colorBuffer, color);
    WriteRenderBuffer(depthBuffer, depth);
}

static void Display_CUSTOM_SetRenderingResolutionImpl(void* display, SInt32 width, SInt32 height)
{
    // The size is checked before the display is looked up, so 0x720 on an unknown handle logs only
    // the resolution message.
    if (width <= 0 || height <= 0)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "Display.SetRenderingResolution: %dx%d is not a resolution", int(width), int(height));
        ErrorString(message);
        return;
    }
    // Success says nothing; either an unbound entry point or a refusal by the display manager is
    // reported as an unknown display.
    if (!ORVEL_ENTRY_BOUND(DisplayHandleSetRenderingResolution) || !DisplayHandleSetRenderingResolution(display, width, height))
        ReportUnknownDisplay(display);
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Gradient

static void Gradient_CUSTOM_Init(MonoObject* self)
{
    // Creates the native gradient behind a managed one. It is recorded in the set before its
    // pointer goes into the wrapper, so a pointer that Cleanup can find there is already known as
    // one made here.
    GradientNEW* gradient = new GradientNEW();
    {
        std::lock_guard<std::mutex> guard(ScriptGradientLock());
        ScriptGradients().insert(gradient);
    }
    SetNativeValuePointer(self, gradient);
}

// May be called more than once, or on a null wrapper, without effect. Of several calls for one
// wrapper only the first gets a pointer from the exchange; the later ones find null and return.
static void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    if (self == nullptr)
        return;
    void* gradient = TakeNativeValuePointer(self);
    if (gradient == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(ScriptGradientLock());
        // Erasing doubles as the ownership test. A count of zero means the pointer was not made by
        // Init, or was already taken, so it is left alone and not freed.
        if (ScriptGradients().erase(gradient) == 0)
            return;
    }
    // Queued after the lock is released, so the release queue is never entered while
    // ScriptGradientLock is held.
    ReleaseOnMainThread(&FreeScriptGradient, gradient);
}

static void Gradient_CUSTOM_INTERNAL_CALL_Evaluate(MonoObject* self, float time, ColorRGBAf* value)
{
    // Brings the time into 0 to 1: -0.5 becomes 0 and 1.5 becomes 1. The order of the tests also
    // settles NaN, for which both comparisons are false, so it becomes 1 and Evaluate never
    // receives it.
    const float clamped = time < 0.0f ? 0.0f : (time < 1.0f ? time : 1.0f);
    const ColorRGBA color = GradientOrRaise(self).Evaluate(clamped);
    *value = ColorRGBAf(GradientByte(color.r), GradientByte(color.g), GradientByte(color.b), GradientByte(color.a));
}

// Builds a new array on every read, so a script that changes an element changes only its copy and
// has to assign the array back for the gradient to see it.
static MonoArray* Gradient_Get_Custom_PropColorKeys(MonoObject* self)
{
    const GradientNEW& gradient = GradientOrRaise(self);
    const CommonScriptingClasses* classes = GraphicsObjectClasses();
    if (classes == nullptr || classes->gradientColorKey == nullptr)
        return nullptr;
    const int count = gradient.GetColorKeyCount();
    MonoArray* keys = NewManagedArray(classes->gradientColorKey, std::size_t(count));
    for (int i = 0; i < count; ++i)
    {
        // The alpha of a colour key means nothing: it reads as opaque.
        const ColorRGBA& stored = gradient.m_Keys[i];
        const GradientColorKey key{ ColorRGBAf(GradientByte(stored.r), GradientByte(stored.g), GradientByte(stored.b), 1.0f),
            GradientTime(gradient.m_ColorTimes[i]) };
        // The keys are value types, stored by copy, so this uses mono_array_set and not the
        // reference store used for cameras.
        mono_array_set(keys, GradientColorKey, i, key);
    }
    return keys;
}

// Replaces the colour keys through SetColorKeys. A refused array is logged and leaves the gradient
// as it was. The array is checked before the wrapper, so a bad array on a dead gradient logs the
// refusal and does not raise.
static void Gradient_Set_Custom_PropColorKeys(MonoObject* self, MonoArray* value)
{
    std::vector<GradientColorKey> keys;
    if (!CopyGradientKeys(value, kColorKeyTexts, keys))
        return;
    GradientOrRaise(self).SetColorKeys(keys.data(), int(keys.size()));
}

static MonoArray* Gradient_Get_Custom_PropAlphaKeys(MonoObject* self)
{
    const GradientNEW& gradient = GradientOrRaise(self);
    const CommonScriptingClasses* classes = GraphicsObjectClasses();
    if (classes == nullptr || classes->gradientAlphaKey == nullptr)
        return nullptr;
    const int count = gradient.GetAlphaKeyCount();
    MonoArray* keys = NewManagedArray(classes->gradientAlphaKey, std::size_t(count));
    for (int i = 0; i < count; ++i)
    {
        // Alpha key i sits in the same m_Keys entry as colour key i but has its own time in
        // m_AlphaTimes. The two kinds share storage only: entry 2 may be a colour at one time and
        // an alpha at quite another.
        const GradientAlphaKey key{ GradientByte(gradient.m_Keys[i].a), GradientTime(gradient.m_AlphaTimes[i]) };
        mono_array_set(keys, GradientAlphaKey, i, key);
    }
    return keys;
}

// Follows the same path as the colour keys, with the alpha messages and SetAlphaKeys.
static void Gradient_Set_Custom_PropAlphaKeys(MonoObject* self, MonoArray* value)
{
    std::vector<GradientAlphaKey> keys;
    if (!CopyGradientKeys(value, kAlphaKeyTexts, keys))
        return;
    GradientOrRaise(self).SetAlphaKeys(keys.data(), int(keys.size()));
}

// Sets both kinds of key in one call, or neither: both arrays are copied and checked before the
// gradient is touched.
static void Gradient_CUSTOM_SetKeys(MonoObject* self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    // The test stops at the first refusal, so when both arrays are bad only the colour message is
    // logged.
    if (!CopyGradientKeys(colorKeys, kColorKeyTexts, colors) || !CopyGradientKeys(alphaKeys, kAlphaKeyTexts, alphas))
        return;
    GradientOrRaise(self).SetKeys(colors.data(), int(colors.size()), alphas.data(), int(alphas.size()));
}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.Gizmos: the player draws no gizmos.

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
// The empty gizmo functions are still listed in the call table, so script code that draws gizmos
// runs here without any result.
static void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f*, const Vector3f*) {}
static void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf*) {}

// ---------------------------------------------------------------------------------------------
// OrvelEngine.WWW: the downloaded image as a new texture.

static MonoObject* WWW_CUSTOM_GetTexture(MonoObject* self, ScriptingBool markNonReadable)
{
    // A null wrapper and a wrapper without its native download are treated alike, and both raise
    // with the disposed message.
    WWW* www = self != nullptr ? static_cast<WWW*>(NativeValuePointer(self)) : nullptr;
    if (www == nullptr)
        ThrowNullReference("%s", "WWW class has already been disposed.");
    // Cached downloads are turned away before the texture is made, so nothing has to be destroyed
    // on this path.
    if (www->GetType() == WWW::kCachedDownload)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    // The placeholder's size and format; a decoded image replaces both.
    Texture2D* texture = NewScriptTexture2D(8, 8, kTexFormatARGB32, false, false, 0);
    if (texture == nullptr)
        return nullptr;
    // The download's data and size are read only once it has finished. Until then the decoder gets
    // null and 0, the same as for a finished download without data.
    const bool finished = www->HasFinished();
    const std::uint8_t* data = finished ? www->GetData() : nullptr;
    const std::int32_t size = finished && data != nullptr ? www->GetSize() : 0;
    // A negative size is passed as 0, since converting it to size_t would make it enormous. When
    // no decoder is bound the placeholder image stays, and the script's wish for a non-readable
    // texture is applied here directly.
    if (ORVEL_ENTRY_BOUND(DecodeImageIntoTexture))
        DecodeImageIntoTexture(*texture, data, size > 0 ? std::size_t(size) : 0, markNonReadable != 0, 0);
    else if (markNonReadable)
        texture->SetIsReadable(false);
    // Without cross-domain access the image can be shown, but its pixels must not be read by
    // scripts: GetPixels on it then raises the not-readable exception. This comes after decoding
    // and overrides markNonReadable being false.
    if (finished && !www->HasCrossDomainAccess())
        texture->SetIsReadable(false);
    // Awakened last, when the image and the readable flag are final.
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return GetManagedWrapper(texture);
}

// Pairs managed method names with the functions above. Those are static, so this table is how
// scripts reach them, and a new call needs an entry here. Mono calls them by pointer, so the
// parameters must match the managed declaration in number, order and size, and the string must
// match its type and method name exactly, including any INTERNAL_CALL_ prefix.
static const InternalCallEntry kOrvelEngineGraphicsObjects_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture::Internal_GetWidth", Texture_CUSTOM_Internal_GetWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture::Internal_GetHeight", Texture_CUSTOM_Internal_GetHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture2D::Internal_Create", Texture2D_CUSTOM_Internal_Create),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture2D::get_format", Texture2D_Get_Custom_PropFormat),
    ORVEL_INTERNAL_CALL("OrvelEngine.Texture2D::GetPixels", Texture2D_CUSTOM_GetPixels),
    ORVEL_INTERNAL_CALL("OrvelEngine.GL::INTERNAL_CALL_Internal_Clear", GL_CUSTOM_INTERNAL_CALL_Internal_Clear),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_farClipPlane", Camera_Get_Custom_PropFarClipPlane),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_cullingMask", Camera_Get_Custom_PropCullingMask),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_eventMask", Camera_Get_Custom_PropEventMask),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_get_pixelRect", Camera_CUSTOM_INTERNAL_get_pixelRect),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_targetTexture", Camera_Get_Custom_PropTargetTexture),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_pixelWidth", Camera_Get_Custom_PropPixelWidth),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_pixelHeight", Camera_Get_Custom_PropPixelHeight),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_clearFlags", Camera_Get_Custom_PropClearFlags),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_WorldToViewportPoint", Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint", Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint", Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::INTERNAL_CALL_ScreenPointToRay", Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_main", Camera_Get_Custom_PropMain),
    ORVEL_INTERNAL_CALL("OrvelEngine.Camera::get_allCameras", Camera_Get_Custom_PropAllCameras),
    ORVEL_INTERNAL_CALL("OrvelEngine.Display::GetSystemExtImpl", Display_CUSTOM_GetSystemExtImpl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Display::GetRenderingExtImpl", Display_CUSTOM_GetRenderingExtImpl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Display::GetRenderingBuffersImpl", Display_CUSTOM_GetRenderingBuffersImpl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Display::SetRenderingResolutionImpl", Display_CUSTOM_SetRenderingResolutionImpl),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::Init", Gradient_CUSTOM_Init),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::Cleanup", Gradient_CUSTOM_Cleanup),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::INTERNAL_CALL_Evaluate", Gradient_CUSTOM_INTERNAL_CALL_Evaluate),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::get_colorKeys", Gradient_Get_Custom_PropColorKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::set_colorKeys", Gradient_Set_Custom_PropColorKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::get_alphaKeys", Gradient_Get_Custom_PropAlphaKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::set_alphaKeys", Gradient_Set_Custom_PropAlphaKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gradient::SetKeys", Gradient_CUSTOM_SetKeys),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gizmos::INTERNAL_CALL_DrawLine", Gizmos_CUSTOM_INTERNAL_CALL_DrawLine),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gizmos::INTERNAL_CALL_DrawWireCube", Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube),
    ORVEL_INTERNAL_CALL("OrvelEngine.Gizmos::INTERNAL_set_color", Gizmos_CUSTOM_INTERNAL_set_color),
    ORVEL_INTERNAL_CALL("OrvelEngine.WWW::GetTexture", WWW_CUSTOM_GetTexture),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineGraphicsObjects, kOrvelEngineGraphicsObjects_Calls);
