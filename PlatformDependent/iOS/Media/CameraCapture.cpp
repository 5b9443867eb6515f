/*
 * Runs a camera session and passes its frames to the engine as a texture or as a flipped copy in
 * memory. initCapture builds the session, initTexture picks the mode, and start lets frames flow
 * into captureOutput, which keeps or copies the newest. In texture mode the owner then calls
 * updateTexture to bind that frame to an engine texture ID. The frame lock guards what passes
 * between callback and owner, and a shared flag makes callbacks that arrive after stop do nothing.
 */
#include "PlatformDependent/iOS/Media/CameraCapture.h"

#include "Classes/Orvel/GlesHelper.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <limits>

const CapturePreset kCapturePresets[4] = {
    { 192, 144, AVCaptureSessionPresetLow },
    { 480, 360, AVCaptureSessionPresetMedium },
    { 640, 480, AVCaptureSessionPreset640x480 },
    { 1280, 720, AVCaptureSessionPreset1280x720 },
};

bool CopyFrameFlipped(const std::uint8_t* source, std::size_t sourceBytesPerRow, int height, std::uint8_t* destination,
    std::size_t destinationStride, std::size_t destinationSize)
{
    if (!source || !destination || height <= 0 || destinationStride == 0)
        return false;
    // Dividing avoids the overflow a product could have. With a stride of 2560, 1228800 bytes hold
    // exactly 480 rows; one byte less holds 479, and a frame of 480 is refused.
    if (static_cast<std::size_t>(height) > destinationSize / destinationStride)
        return false;
    // Source rows may be padded beyond the destination's stride, and the extra bytes are left out.
    // A shorter source row leaves the rest of the destination row as it was.
    const std::size_t rowBytes = sourceBytesPerRow < destinationStride ? sourceBytesPerRow : destinationStride;
    for (int k = 0; k < height; ++k)
        std::memcpy(destination + static_cast<std::size_t>(k) * destinationStride,
            source + static_cast<std::size_t>(height - 1 - k) * sourceBytesPerRow, rowBytes);
    return true;
}

MyAVController::~MyAVController()
{
    *m_Alive = false;
    stop();
}

bool MyAVController::initCapture(int deviceIndex, int width, int, int fps, bool readable)
{
    m_ImageBuffer = nullptr;
    m_ImageBufferSize = m_ImageBufferStride = 0;
    m_Width = m_Height = 0;
    m_TextureCache = m_TextureCacheTexture = nullptr;
    m_CvImageBuffer = nullptr;

    const std::vector<AVCaptureDevice*> devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    if (deviceIndex < 0 || static_cast<std::size_t>(deviceIndex) >= devices.size())
    {
        ErrorString("Camera capture: no video device " + std::to_string(deviceIndex) + " (the device has " +
            std::to_string(devices.size()) + ")");
        return false;
    }
    AVCaptureDevice* device = devices[static_cast<std::size_t>(deviceIndex)];
    NSErrorRef error;
    m_CaptureInput = AVCaptureDeviceInput::deviceInputWithDevice(device, &error);
    if (!m_CaptureInput)
    {
        ErrorString("Camera capture: the video device could not be opened: " +
            (error ? error->localizedDescription : std::string("unknown error")));
        return false;
    }
    m_IsFrontFacing = device->position() == AVCaptureDevicePositionFront;

    m_CaptureOutput = std::make_shared<AVCaptureVideoDataOutput>();
    m_CaptureOutput->setAlwaysDiscardsLateVideoFrames(true);
    // The shortest time between frames is 1/fps of a second; an fps of zero or less means 30.
    m_CaptureOutput->setMinFrameDuration(CMTimeMake(1, fps > 0 ? fps : 30));
    std::weak_ptr<bool> alive = m_Alive;
    // The callback holds a raw pointer to the controller, so it checks the flag before touching
    // it. The flag is held weakly and belongs to this capture: stop sets it to false and replaces
    // it.
    m_CaptureOutput->setSampleBufferDelegate(
        [this, alive](const CMSampleBufferRef& sample) {
            std::shared_ptr<bool> live = alive.lock();
            if (live && *live)
                captureOutput(sample);
        },
        readable ? DispatchQueue::createSerial("cameraQueue") : DispatchQueue::mainQueue());
    // Must agree with the GL_BGRA_EXT format and four-byte pixels updateTexture asks for.
    m_CaptureOutput->setPixelFormat(kCVPixelFormatType_32BGRA);

    m_CaptureSession = std::make_shared<AVCaptureSession>();
    m_CaptureSession->addInput(m_CaptureInput);
    m_CaptureSession->addOutput(m_CaptureOutput);

    AVCaptureSession& session = *m_CaptureSession;
    // The width alone decides: 600 is 120 from 480 and 40 from 640, so it takes 640 x 480 if the
    // session accepts it. With no accepted row the session keeps its own preset.
    const int row = ChooseCapturePreset(width, [&session](const char* preset) { return session.canSetSessionPreset(preset); });
    if (row >= 0)
        session.setSessionPreset(kCapturePresets[row].preset);
    return true;
}

// The buffer stays the caller's and must outlive the capture, since the callback writes into it
// until stop has drained the queue.
void MyAVController::initTexture(void* buffer, std::size_t bufferSize, std::size_t rowStride)
{
    std::lock_guard<std::mutex> lock(m_FrameMutex);
    m_TextureCache = buffer ? nullptr : CreateCVTextureCache();
    m_ImageBuffer = buffer;
    m_ImageBufferSize = buffer ? bufferSize : 0;
    m_ImageBufferStride = buffer ? rowStride : 0;
}

void MyAVController::captureOutput(const CMSampleBufferRef& sample)
{
    CVPixelBufferRef image = CMSampleBufferGetImageBuffer(sample);
    std::lock_guard<std::mutex> lock(m_FrameMutex);
    m_CvImageBuffer = nullptr;
    if (!image)
        return;
    // The pixel buffer is held just for texture mode; a copied frame is not needed after the
    // callback.
    if (m_TextureCache)
        m_CvImageBuffer = image;
    m_Width = image->width();
    m_Height = image->height();
    if (m_ImageBuffer)
    {
        // The base address is valid for reading by the CPU only between this lock and the unlock
        // below.
        image->lockBaseAddress(0);
        const bool copied = CopyFrameFlipped(static_cast<const std::uint8_t*>(image->baseAddress()), image->bytesPerRow(),
            image->height(), static_cast<std::uint8_t*>(m_ImageBuffer), m_ImageBufferStride, m_ImageBufferSize);
        image->unlockBaseAddress(0);
        if (!copied)
        {
            // A refused frame does not set the updated flag, though the width and height already
            // describe it.
            ++m_RefusedFrames;
            return;
        }
    }
    m_IsUpdated = true;
}

void MyAVController::updateTexture(std::uint32_t textureID)
{
    std::lock_guard<std::mutex> lock(m_FrameMutex);
    if (!m_TextureCache)
        return;
    // The old texture is released before the flush, because the cache can recycle only textures
    // nobody holds.
    if (m_TextureCacheTexture)
    {
        m_TextureCacheTexture = nullptr;
        FlushCVTextureCache(m_TextureCache);
    }
    m_TextureCacheTexture = CreateTextureFromCVTextureCache(m_TextureCache, m_CvImageBuffer.get(), m_Width, m_Height,
        GL_BGRA_EXT, GL_RGBA, GL_UNSIGNED_BYTE);
    if (!m_TextureCacheTexture)
        return;
    const std::uint32_t name = GetCVTextureName(m_TextureCacheTexture);
    const std::int32_t id = static_cast<std::int32_t>(textureID);
    // The cache may hand back the same GL name, and then the engine's ID already points to it.
    if (TextureIdMap::Query(id) == name)
        return;
    TextureIdMap::Update(id, name);
    if (GfxDevice* device = GetGfxDevice())
    {
        device->SetTexture(2, 0, 0, id, 2, std::numeric_limits<float>::infinity());
        device->SetSamplerParams(id, 2, 1, 1, 1, false, 0);
    }
}

void MyAVController::start()
{
    if (m_CaptureSession)
        m_CaptureSession->startRunning();
}

// Leaves the session assembled, so start can resume it; stop takes it apart.
void MyAVController::pause()
{
    if (m_CaptureSession)
        m_CaptureSession->stopRunning();
}

void MyAVController::stop()
{
    // Frames already queued for the main queue find the capture ended.
    *m_Alive = false;
    // A fresh flag for a later initCapture; callbacks of the ended capture still hold the old one,
    // now false.
    m_Alive = std::make_shared<bool>(true);
    if (m_CaptureSession)
    {
        m_CaptureSession->stopRunning();
        m_CaptureSession->removeInput(m_CaptureInput);
        m_CaptureSession->removeOutput(m_CaptureOutput);
    }
    // The output's queue runs out before the output goes: no frame is being delivered after this.
    if (m_CaptureOutput)
    {
        // The queue is fetched first because clearing the delegate clears its queue too.
        DispatchQueueRef queue = m_CaptureOutput->sampleBufferCallbackQueue();
        m_CaptureOutput->setSampleBufferDelegate(nullptr, nullptr);
        if (queue)
            queue->drain();
    }
    m_CaptureInput = nullptr;
    m_CaptureOutput = nullptr;
    m_CaptureSession = nullptr;
    // Taken after the drain: a callback still running needs this lock to finish, so holding it
    // while draining would deadlock.
    std::lock_guard<std::mutex> lock(m_FrameMutex);
    m_TextureCacheTexture = nullptr;
    m_TextureCache = nullptr;
    m_CvImageBuffer = nullptr;
}
