#pragma once
// Camera capture: frames of one of the device's cameras, as 32-bit BGRA, handed to the engine
// either as a texture made by the video texture cache and bound to an engine texture ID, or as a
// vertically flipped copy into a buffer the owner supplies (with its size and row stride; a frame
// that does not fit is refused). Frames arrive on the serial queue "cameraQueue" (readable) or on
// the main queue; what the frame callback writes is guarded by one lock, which the owner takes
// (frameLock) to read it. Nothing in the engine makes a capture. Main thread except the callback.

#include "External/iOS/AVFoundation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

struct CapturePreset
{
    int width;
    int height;
    const char* preset;
};
// The four presets by requested width, smallest first.
extern const CapturePreset kCapturePresets[4];
// The row of kCapturePresets chosen for a width: the nearest whose preset `canSet` accepts, the
// earlier row on equal distance; -1 when none is accepted.
template <class CanSet>
int ChooseCapturePreset(int width, CanSet canSet)
{
    int chosen = -1;
    auto distance = [width](int row) { return width > kCapturePresets[row].width ? width - kCapturePresets[row].width : kCapturePresets[row].width - width; };
    for (int row = 0; row < 4; ++row)
        if ((chosen < 0 || distance(row) < distance(chosen)) && canSet(kCapturePresets[row].preset))
            chosen = row;
    return chosen;
}

// Copies a BGRA frame bottom row first into `destination` (rows `destinationStride` apart); each
// row copies the source row's bytes, never more than one destination row. False, copying nothing,
// when the frame's rows do not fit in `destinationSize`.
bool CopyFrameFlipped(const std::uint8_t* source, std::size_t sourceBytesPerRow, int height, std::uint8_t* destination,
    std::size_t destinationStride, std::size_t destinationSize);

class MyAVController
{
public:
    MyAVController() = default;
    ~MyAVController();
    MyAVController(const MyAVController&) = delete;
    MyAVController& operator=(const MyAVController&) = delete;

    // Builds the session (not started). False, with a logged error and no session, for a device
    // index out of range or a device that cannot be opened.
    bool initCapture(int deviceIndex, int width, int height, int fps, bool readable);
    bool needInitTexture() const { return !m_TextureCache && !m_ImageBuffer; }
    // Null: texture mode (needs the texture cache); a buffer: copy mode into it.
    void initTexture(void* buffer, std::size_t bufferSize = 0, std::size_t rowStride = 0);
    // The frame callback.
    void captureOutput(const CMSampleBufferRef& sample);
    // Texture mode: binds the latest frame's texture to the engine texture ID.
    void updateTexture(std::uint32_t textureID);
    void start();
    void pause();
    // Ends the capture for good: the session stops and is taken apart; the cache, its texture and
    // the last frame are released.
    void stop();

    const AVCaptureSessionRef& captureSession() const { return m_CaptureSession; }
    const AVCaptureDeviceInputRef& captureInput() const { return m_CaptureInput; }
    const AVCaptureVideoDataOutputRef& captureOutput() const { return m_CaptureOutput; }
    bool isFrontFacing() const { return m_IsFrontFacing; }

    // What the callback writes; read with frameLock held.
    std::mutex& frameLock() { return m_FrameMutex; }
    int width() const { return m_Width; }
    int height() const { return m_Height; }
    bool isUpdated() const { return m_IsUpdated; }
    void clearUpdated() { m_IsUpdated = false; }
    int refusedFrames() const { return m_RefusedFrames; }

private:
    AVCaptureSessionRef m_CaptureSession;
    AVCaptureDeviceInputRef m_CaptureInput;
    AVCaptureVideoDataOutputRef m_CaptureOutput;
    void* m_ImageBuffer = nullptr;
    std::size_t m_ImageBufferSize = 0;
    std::size_t m_ImageBufferStride = 0;
    void* m_TextureCache = nullptr;
    void* m_TextureCacheTexture = nullptr;
    CVPixelBufferRef m_CvImageBuffer;
    int m_Width = 0;
    int m_Height = 0;
    bool m_IsUpdated = false;
    bool m_IsFrontFacing = false;
    int m_RefusedFrames = 0;
    std::mutex m_FrameMutex;
    // Frames queued on the main queue before the controller went find it gone.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
