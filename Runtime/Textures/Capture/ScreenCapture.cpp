// Screen captures: the request, the read-back (super-sampled when asked) and the writer thread.
// This sits above the cameras it renders again, so it is a library of its own beside the textures.

#include "Runtime/Textures/ScreenCapture.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Misc/PlayerSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace
{
constexpr int kMaxSuperSize = 16;
// The largest capture image: what one allocation of an image may hold.
constexpr std::uint64_t kMaxCaptureBytes = 0x7FFFFFFFull;

// An empty optional means no request, so even an empty path counts as one.
std::optional<std::string> gPendingPath;
int gSuperSize = 0;
Thread gCaptureThread;

// Everything the writer thread needs, handed over whole so that it shares no data with the main
// thread.
struct CaptureJob
{
    std::string path;
    std::unique_ptr<OwnedImage> image;
};

// Thread entry point. It takes ownership of the job at once, so path and image are freed on every
// way out.
void* WriteCapture(void* userData)
{
    std::unique_ptr<CaptureJob> job(static_cast<CaptureJob*>(userData));
    OwnedImage& image = *job->image;
    // Drops the alpha channel, so that whatever the cameras left there does not make the picture
    // transparent. If the smaller image cannot be allocated, the pixels are gone afterwards and
    // the test below reports it.
    image.ReformatIfNeeded(image.GetWidth(), image.GetHeight(), kTexFormatRGB24, kBlitNoScaling);
    if (!image.HasPixels() || !EncodeImageAsPNGFile(image, job->path))
        ErrorString("Failed to store screen shot");
    return nullptr;
}

// An RGBA32 image of width x height, or null when it cannot be had.
std::unique_ptr<OwnedImage> NewCaptureImage(std::int64_t width, std::int64_t height)
{
    // Both sides are limited to 31 bits first, so the 64-bit product cannot overflow. A 1920 x
    // 1080 window at factor 16 needs 30720 * 17280 * 4 = 2123366400 bytes and just fits; 2560 x
    // 1440 at 16 does not.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
        std::uint64_t(width) * std::uint64_t(height) * 4u > kMaxCaptureBytes)
        return nullptr;
    auto image = std::make_unique<OwnedImage>(int(width), int(height), kTexFormatRGBA32);
    if (!image->HasPixels())
        return nullptr;
    return image;
}

bool ReadInto(GfxDevice& device, int x, int y, OwnedImage& image)
{
    return device.ReadScreenPixels(x, y, image.GetWidth(), image.GetHeight(), image.GetImageData());
}

// Kept by ID rather than by pointer, since the camera may be destroyed while the frames are
// rendered.
struct SavedCamera
{
    SInt32 instanceID;
    Rectf viewport;
};

struct SavedTexture
{
    SInt32 instanceID;
    float mipBias;
};

// Null when the object no longer exists or is not a T.
template<class T>
T* Find(SInt32 instanceID)
{
    return dynamic_cast<T*>(Object::IDToPointer(instanceID));
}

// Renders the frame s * s times with sub-pixel projection offsets and interleaves the read-backs.
std::unique_ptr<OwnedImage> CaptureSuperSampled(GfxDevice& device, CameraRegistry& registry, int x, int y, int w, int h, int s)
{
    // Both images are obtained before any camera or texture is changed, so this early return has
    // nothing to restore.
    std::unique_ptr<OwnedImage> result = NewCaptureImage(std::int64_t(w) * s, std::int64_t(h) * s);
    std::unique_ptr<OwnedImage> work = NewCaptureImage(w, h);
    if (!result || !work)
        return nullptr;

    std::vector<SavedCamera> cameras;
    for (SInt32 id : registry.GetScreenCameras())
        if (Camera* camera = Find<Camera>(id))
            cameras.push_back({ id, camera->GetNormalizedViewportRect() });

    std::vector<Object*> textureObjects;
    Object::FindAllDerivedObjectPointers(ClassID(Texture), &textureObjects, false);
    std::vector<SavedTexture> textures;
    int anisoMin = 0, anisoMax = 0;
    Texture::GetAnisoLimits(anisoMin, anisoMax);
    Texture::SetAnisoLimits(16, 16);
    // Sampling is s times finer, which is worth log2(s) mip levels, and one more level is added
    // for sharpness. With s = 4 the bias drops by 3.
    const float biasShift = 1.0f + std::log2(float(s));
    for (Object* object : textureObjects)
    {
        Texture* texture = static_cast<Texture*>(object);
        textures.push_back({ texture->GetInstanceID(), texture->GetMipBias() });
        if (texture->HasMipMap())
            texture->SetMipBias(texture->GetMipBias() - biasShift);
        // Applied to textures without mip levels as well, because the anisotropy limits have
        // changed for them too.
        texture->ApplySettings();
    }

    bool readAll = true;
    // o selects the sub-row and j the sub-column. A failed read ends both loops but still passes
    // through the restoring code below.
    for (int o = 0; o < s && readAll; ++o)
        for (int j = 0; j < s && readAll; ++j)
        {
            for (const SavedCamera& saved : cameras)
            {
                Camera* camera = Find<Camera>(saved.instanceID);
                if (camera == nullptr)
                    continue;
                // Starts from the plain projection, so the offset of the previous pass does not
                // add up with this one.
                camera->ResetProjectionMatrix();
                const Rectf viewport = camera->GetPixelViewport(false);
                Matrix4x4f projection = camera->GetProjectionMatrix();
                // A viewport spans 2 units in clip space, so one pixel is 2 / width. With s = 4
                // and a width of 800, j = 0 gives -0.5 / 400 = -0.00125 and j = 3 gives 0.25 / 400
                // = 0.000625.
                const float dx = (float(j) / float(s) - 0.5f) / (viewport.width / 2.0f);
                const float dy = (float(o) / float(s) - 0.5f) / (viewport.height / 2.0f);
                // An orthographic projection is shifted through its translation. In a perspective
                // one the offset goes into the z column and is later divided by w = -z, which
                // flips its sign; adding there moves the picture the same way as subtracting here.
                if (camera->GetOrthographic())
                {
                    projection.m_Data[12] -= dx;
                    projection.m_Data[13] -= dy;
                }
                else
                {
                    projection.m_Data[8] += dx;
                    projection.m_Data[9] += dy;
                }
                camera->SetProjectionMatrix(projection);
            }
            registry.RenderScreenCameras();
            // The frame's GUI repaint, which the GUI fills (reported once when nobody did).
            RunPlayerLoopStep(kPlayerLoopRepaintGUI);
            if (!ReadInto(device, x, y, *work))
            {
                readAll = false;
                break;
            }
            for (int py = 0; py < h; ++py)
            {
                const std::uint32_t* from = reinterpret_cast<const std::uint32_t*>(work->GetRowPtr(py));
                std::uint32_t* to = reinterpret_cast<std::uint32_t*>(result->GetRowPtr(py * s + o));
                // Pixel (px, py) of this pass lands at (px * s + j, py * s + o). With s = 2, o = 1
                // and j = 0, pixel (3, 5) goes to (6, 11). After s * s passes every pixel of the
                // result has been written once.
                for (int px = 0; px < w; ++px)
                    to[px * s + j] = from[px];
            }
        }

    // The limits go back before the loop re-applies each texture's settings. This part runs after
    // a failed read as well.
    Texture::SetAnisoLimits(anisoMin, anisoMax);
    for (const SavedTexture& saved : textures)
        if (Texture* texture = Find<Texture>(saved.instanceID))
        {
            texture->SetMipBias(saved.mipBias);
            texture->ApplySettings();
        }
    for (const SavedCamera& saved : cameras)
        if (Camera* camera = Find<Camera>(saved.instanceID))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            camera->ResetProjectionMatrix();
        }
    if (!readAll)
        return nullptr;
    return result;
}
} // namespace

// Only records the request; a later call replaces one that is still waiting. The factor is
// clamped, so -3 becomes 0 and 40 becomes 16.
void QueueScreenshot(const char* path, int superSize)
{
    if (path == nullptr)
        return;
    gPendingPath = std::string(path);
    gSuperSize = std::clamp(superSize, 0, kMaxSuperSize);
}

bool HasPendingScreenshot()
{
    return gPendingPath.has_value();
}

void CaptureScreenshotNow()
{
    if (!gPendingPath)
        return;
    std::string path = std::move(*gPendingPath);
    // The request is consumed before the capture, so a failure is reported once and not retried
    // every frame.
    gPendingPath.reset();

    GfxDevice* device = GetGfxDeviceOrOverride();
    CameraRegistry* registry = GetCameraRegistryPtr();
    std::unique_ptr<OwnedImage> image;
    if (device != nullptr && registry != nullptr)
    {
        const Rectf& window = registry->GetWindowRect();
        const int x = int(window.x), y = int(window.y), w = int(window.width), h = int(window.height);
        // Factors 0 and 1 both mean a plain read of what is already on the screen, without
        // rendering again.
        if (gSuperSize < 2)
        {
            image = NewCaptureImage(w, h);
            if (image && !ReadInto(*device, x, y, *image))
                image.reset();
        }
        else
            image = CaptureSuperSampled(*device, *registry, x, y, w, h, gSuperSize);
    }
    // Reached for a missing device or registry, an unusable size, a failed allocation and a failed
    // read alike.
    if (!image)
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    auto job = std::make_unique<CaptureJob>();
    job->path = std::move(path);
    job->image = std::move(image);
    // There is one thread object, so the previous file has to be finished before the next write
    // starts. Ownership of the job passes to WriteCapture with the release.
    gCaptureThread.WaitForExit(false);
    gCaptureThread.Run(&WriteCapture, job.release());
}

void WaitForScreenshotThread()
{
    gCaptureThread.WaitForExit(true);
}

namespace
{
    // The objects' teardown ends by stopping the screen-capture thread.
    const bool gScreenCapturePlayerStepRegistered = RegisterPlayerStep(kPlayerStopScreenCaptureThread, &WaitForScreenshotThread);
}
