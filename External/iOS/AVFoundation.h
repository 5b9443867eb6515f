#pragma once
// Media time, pixel buffers, movie assets with their player and reader, and camera capture: the
// part of the platform's media kits the video player and the camera capture use. Movies are
// synthetic: a URL plays only when a movie was described for it (size, frame count and rate, audio
// tracks), and its frames are BGRA images made from their index (MakeSyntheticBGRAFrame), each
// with its presentation time. Cameras are a list of devices with a set of supported presets; a
// test hands the session frames, which reach the output's delegate on its queue.
//
// Objects are shared (std::shared_ptr stands for the platform's retain). Everything runs on the
// main thread except an asset's asynchronous loading (a worker thread) and a capture output's
// serial queue.

#include "External/iOS/NSError.h"
#include "External/iOS/CGGeometry.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// --- Media time -------------------------------------------------------------------------------

enum : std::uint32_t { kCMTimeFlags_Valid = 1 };

struct CMTime
{
    std::int64_t value = 0;
    std::int32_t timescale = 0;
    std::uint32_t flags = 0;
    std::int64_t epoch = 0;
};

CMTime CMTimeMake(std::int64_t value, std::int32_t timescale);
// -1, 0 or 1; an invalid time is earlier than every valid one.
int CMTimeCompare(const CMTime& a, const CMTime& b);
double CMTimeGetSeconds(const CMTime& time);
bool CMTimeIsValid(const CMTime& time);
extern const CMTime kCMTimeZero;

struct CMTimeRange
{
    CMTime start;
    CMTime duration;
};

// --- Errors -----------------------------------------------------------------------------------

using NSErrorRef = std::shared_ptr<NSError>;

// --- Pixel buffers and samples ----------------------------------------------------------------

enum : std::uint32_t { kCVPixelFormatType_32BGRA = 1111970369 }; // 'BGRA'

class CVPixelBuffer
{
public:
    CVPixelBuffer(int width, int height, std::size_t bytesPerRow);
    int width() const { return m_Width; }
    int height() const { return m_Height; }
    std::size_t bytesPerRow() const { return m_BytesPerRow; }
    std::uint32_t pixelFormat() const { return kCVPixelFormatType_32BGRA; }
    // The base address is readable only between lock and unlock (null otherwise).
    int lockBaseAddress(unsigned flags);
    int unlockBaseAddress(unsigned flags);
    void* baseAddress() { return m_LockCount > 0 ? m_Bytes.data() : nullptr; }
    int lockCount() const { return m_LockCount; }
    // The bytes, for the code that makes a frame.
    std::vector<std::uint8_t>& bytes() { return m_Bytes; }

private:
    int m_Width;
    int m_Height;
    std::size_t m_BytesPerRow;
    int m_LockCount = 0;
    std::vector<std::uint8_t> m_Bytes;
};
using CVPixelBufferRef = std::shared_ptr<CVPixelBuffer>;

// Frame `index` of a synthetic movie: pixel (x, y) (rows from the top) has B = x, G = y, R = index,
// A = 255 (each modulo 256). Rows are `width` * 4 bytes plus `rowPadding`.
CVPixelBufferRef MakeSyntheticBGRAFrame(int width, int height, int index, std::size_t rowPadding = 0);

struct CMSampleBuffer
{
    CMTime presentationTime;
    CVPixelBufferRef imageBuffer;
};
using CMSampleBufferRef = std::shared_ptr<CMSampleBuffer>;

inline CVPixelBufferRef CMSampleBufferGetImageBuffer(const CMSampleBufferRef& sample)
{
    return sample ? sample->imageBuffer : nullptr;
}

// --- Assets -----------------------------------------------------------------------------------

extern const char* const AVMediaTypeVideo; // "vide"
extern const char* const AVMediaTypeAudio; // "soun"

// What a URL plays: frames of `width` x `height` at `framesPerSecond`, `audioTracks` audio tracks.
struct AVMovieDescription
{
    int width = 0;
    int height = 0;
    int frameCount = 0;
    int framesPerSecond = 30;
    int audioTracks = 0;
    bool playable = true;
};
void AVRegisterMovieForTesting(const std::string& url, const AVMovieDescription& movie);
void AVForgetMoviesForTesting();

struct AVAssetTrack
{
    std::int32_t trackID = 0;
    std::string mediaType;
    CGSize naturalSize;
};

enum AVKeyValueStatus
{
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3
};

class AVURLAsset
{
public:
    // Null for an empty URL. A URL is a file URL when it starts with "file://".
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::string& url);
    ~AVURLAsset();

    const std::string& URL() const { return m_URL; }
    bool isFileURL() const;
    // Loads the keys ("tracks", "playable") on a worker thread, then calls `completion` there.
    void loadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    // The key's status; a failed key gives the error.
    AVKeyValueStatus statusOfValueForKey(const std::string& key, NSErrorRef* error) const;
    bool isPlayable() const;
    std::vector<AVAssetTrack> tracksWithMediaType(const std::string& mediaType) const;
    CMTime duration() const;

    // The movie behind the URL, null when none was described (for the reader).
    const AVMovieDescription* movie() const { return m_Known ? &m_Movie : nullptr; }

private:
    explicit AVURLAsset(std::string url);
    std::string m_URL;
    bool m_Known = false;
    AVMovieDescription m_Movie;
    mutable std::mutex m_Mutex;
    std::set<std::string> m_Loaded;
    std::thread m_Loader;
};
using AVAssetRef = std::shared_ptr<AVURLAsset>;

// --- Player -----------------------------------------------------------------------------------

extern const char* const AVPlayerItemDidPlayToEndTimeNotification;

struct AVAudioMixInputParameters
{
    std::int32_t trackID = 0;
    float volume = 1;
    CMTime at;
};
struct AVAudioMix
{
    std::vector<AVAudioMixInputParameters> inputParameters;
};

enum AVPlayerItemStatus
{
    AVPlayerItemStatusUnknown = 0,
    AVPlayerItemStatusReadyToPlay = 1,
    AVPlayerItemStatusFailed = 2
};

// Key-value observation stands as one handler per observer, called at once with the initial value
// (when asked) and on every change.
class AVPlayerItem
{
public:
    static std::shared_ptr<AVPlayerItem> playerItemWithAsset(AVAssetRef asset);

    const AVAssetRef& asset() const { return m_Asset; }
    AVPlayerItemStatus status() const { return m_Status; }
    const NSErrorRef& error() const { return m_Error; }
    CMTime duration() const;
    void setAudioMix(const AVAudioMix& mix) { m_AudioMix = mix; }
    const AVAudioMix& audioMix() const { return m_AudioMix; }

    void addStatusObserver(void* observer, std::function<void()> handler, bool initial);
    void removeStatusObserver(void* observer);
    int statusObserverCount() const { return static_cast<int>(m_StatusObservers.size()); }

    // The item's status once a player took it: ready when the asset plays, failed otherwise.
    void resolveStatus();
    // Posts the end-of-playback notification with the item as its object.
    void playToEndForTesting();

private:
    AVAssetRef m_Asset;
    AVPlayerItemStatus m_Status = AVPlayerItemStatusUnknown;
    NSErrorRef m_Error;
    AVAudioMix m_AudioMix;
    std::map<void*, std::function<void()>> m_StatusObservers;
};
using AVPlayerItemRef = std::shared_ptr<AVPlayerItem>;

class AVPlayer
{
public:
    // The item becomes current; its status resolves at the next turn of the main run loop.
    static std::shared_ptr<AVPlayer> playerWithPlayerItem(AVPlayerItemRef item);
    ~AVPlayer();

    const AVPlayerItemRef& currentItem() const { return m_CurrentItem; }
    void replaceCurrentItemWithPlayerItem(AVPlayerItemRef item);
    void addCurrentItemObserver(void* observer, std::function<void()> handler, bool initial);
    void removeCurrentItemObserver(void* observer);

    float rate() const { return m_Rate; }
    void play() { m_Rate = 1; }
    void pause() { m_Rate = 0; }
    CMTime currentTime() const { return m_CurrentTime; }
    void seekToTime(const CMTime& time) { m_CurrentTime = time; }
    // Playback's clock, moved by tests.
    void setCurrentTimeForTesting(const CMTime& time) { m_CurrentTime = time; }

    bool allowsExternalPlayback() const { return m_AllowsExternalPlayback; }
    void setAllowsExternalPlayback(bool allow) { m_AllowsExternalPlayback = allow; }

private:
    void ScheduleStatus(const AVPlayerItemRef& item);

    AVPlayerItemRef m_CurrentItem;
    std::map<void*, std::function<void()>> m_ItemObservers;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    float m_Rate = 0;
    CMTime m_CurrentTime = kCMTimeZero;
    bool m_AllowsExternalPlayback = true;
};
using AVPlayerRef = std::shared_ptr<AVPlayer>;

// --- Reader -----------------------------------------------------------------------------------

class AVAssetReader;

class AVAssetReaderTrackOutput
{
public:
    // `pixelFormat`: the output's pixel format (only 32-bit BGRA is readable).
    AVAssetReaderTrackOutput(AVAssetTrack track, std::uint32_t pixelFormat) : m_Track(track), m_PixelFormat(pixelFormat) {}
    void setAlwaysCopiesSampleData(bool copies) { m_CopiesSampleData = copies; }
    bool alwaysCopiesSampleData() const { return m_CopiesSampleData; }
    std::uint32_t pixelFormat() const { return m_PixelFormat; }
    // The next frame in the reader's time range, or null at the end (the reader completes).
    CMSampleBufferRef copyNextSampleBuffer();
    // Frames handed out so far.
    int readCount() const { return m_ReadCount; }

private:
    friend class AVAssetReader;
    AVAssetTrack m_Track;
    std::uint32_t m_PixelFormat;
    bool m_CopiesSampleData = true;
    AVAssetReader* m_Reader = nullptr;
    int m_NextFrame = 0;
    int m_ReadCount = 0;
};

enum AVAssetReaderStatus
{
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4
};

class AVAssetReader
{
public:
    // Null with an error for an asset whose movie is unknown or that is not a file.
    static std::unique_ptr<AVAssetReader> assetReaderWithAsset(AVAssetRef asset, NSErrorRef* error);
    ~AVAssetReader();

    void setTimeRange(const CMTimeRange& range) { m_TimeRange = range; }
    bool canAddOutput(const AVAssetReaderTrackOutput& output) const;
    void addOutput(AVAssetReaderTrackOutput* output);
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const { return m_Status; }
    const NSErrorRef& error() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    explicit AVAssetReader(AVAssetRef asset) : m_Asset(std::move(asset)) {}
    AVAssetRef m_Asset;
    CMTimeRange m_TimeRange;
    std::vector<AVAssetReaderTrackOutput*> m_Outputs;
    AVAssetReaderStatus m_Status = AVAssetReaderStatusUnknown;
    NSErrorRef m_Error;
};

// --- Dispatch queues --------------------------------------------------------------------------

// A serial queue runs its tasks in order on a thread of its own; the main queue posts them to the
// main run loop.
class DispatchQueue
{
public:
    static std::shared_ptr<DispatchQueue> createSerial(const std::string& label);
    static std::shared_ptr<DispatchQueue> mainQueue();
    ~DispatchQueue();

    const std::string& label() const { return m_Label; }
    bool isMain() const { return m_Main; }
    void async(std::function<void()> task);
    // Returns once every task queued so far ran (not for the main queue).
    void drain();

private:
    DispatchQueue(std::string label, bool main);
    void Run();

    std::string m_Label;
    bool m_Main;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Tasks;
    int m_Running = 0;
    bool m_Quit = false;
    std::thread m_Thread;
};
using DispatchQueueRef = std::shared_ptr<DispatchQueue>;

// --- Capture ----------------------------------------------------------------------------------

extern const char* const AVCaptureSessionPresetLow;
extern const char* const AVCaptureSessionPresetMedium;
extern const char* const AVCaptureSessionPresetHigh;
extern const char* const AVCaptureSessionPreset640x480;
extern const char* const AVCaptureSessionPreset1280x720;

enum AVCaptureDevicePosition
{
    AVCaptureDevicePositionUnspecified = 0,
    AVCaptureDevicePositionBack = 1,
    AVCaptureDevicePositionFront = 2
};

struct AVCaptureDeviceProfile
{
    AVCaptureDevicePosition position = AVCaptureDevicePositionBack;
    bool opens = true; // false: making an input fails with an error
    std::set<std::string> presets;
};

class AVCaptureDevice
{
public:
    // The cameras: by default a back camera (all presets) and a front one (up to 640 x 480).
    static std::vector<AVCaptureDevice*> devicesWithMediaType(const std::string& mediaType);
    static void setDevicesForTesting(const std::vector<AVCaptureDeviceProfile>& devices);
    static void resetDevicesForTesting();

    AVCaptureDevicePosition position() const { return m_Profile.position; }
    const AVCaptureDeviceProfile& profile() const { return m_Profile; }
    explicit AVCaptureDevice(AVCaptureDeviceProfile profile) : m_Profile(std::move(profile)) {}

private:
    AVCaptureDeviceProfile m_Profile;
};

class AVCaptureDeviceInput
{
public:
    // Null (with the error, when asked for) when the device cannot be opened.
    static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(AVCaptureDevice* device, NSErrorRef* error);
    AVCaptureDevice* device() const { return m_Device; }
    explicit AVCaptureDeviceInput(AVCaptureDevice* device) : m_Device(device) {}

private:
    AVCaptureDevice* m_Device;
};
using AVCaptureDeviceInputRef = std::shared_ptr<AVCaptureDeviceInput>;

class AVCaptureVideoDataOutput
{
public:
    using SampleHandler = std::function<void(const CMSampleBufferRef&)>;

    void setAlwaysDiscardsLateVideoFrames(bool discard) { m_DiscardsLate = discard; }
    bool alwaysDiscardsLateVideoFrames() const { return m_DiscardsLate; }
    void setMinFrameDuration(const CMTime& duration) { m_MinFrameDuration = duration; }
    CMTime minFrameDuration() const { return m_MinFrameDuration; }
    void setPixelFormat(std::uint32_t format) { m_PixelFormat = format; }
    std::uint32_t pixelFormat() const { return m_PixelFormat; }
    // The frame handler and the queue it runs on; the output keeps the queue.
    void setSampleBufferDelegate(SampleHandler handler, DispatchQueueRef queue);
    const DispatchQueueRef& sampleBufferCallbackQueue() const { return m_Queue; }

    // Hands a frame to the handler on its queue.
    void deliver(const CMSampleBufferRef& sample);

private:
    bool m_DiscardsLate = false;
    CMTime m_MinFrameDuration;
    std::uint32_t m_PixelFormat = 0;
    std::shared_ptr<SampleHandler> m_Handler;
    DispatchQueueRef m_Queue;
};
using AVCaptureVideoDataOutputRef = std::shared_ptr<AVCaptureVideoDataOutput>;

class AVCaptureSession
{
public:
    bool addInput(const AVCaptureDeviceInputRef& input);
    void removeInput(const AVCaptureDeviceInputRef& input);
    bool addOutput(const AVCaptureVideoDataOutputRef& output);
    void removeOutput(const AVCaptureVideoDataOutputRef& output);
    const std::vector<AVCaptureDeviceInputRef>& inputs() const { return m_Inputs; }
    const std::vector<AVCaptureVideoDataOutputRef>& outputs() const { return m_Outputs; }

    // A preset the input's device supports (any preset without an input).
    bool canSetSessionPreset(const std::string& preset) const;
    void setSessionPreset(const std::string& preset) { m_Preset = preset; }
    const std::string& sessionPreset() const { return m_Preset; }

    void startRunning() { m_Running = true; }
    void stopRunning() { m_Running = false; }
    bool isRunning() const { return m_Running; }

    // While running: gives every output the frame (dropped otherwise).
    void pushFrameForTesting(const CVPixelBufferRef& frame, const CMTime& time);

private:
    std::vector<AVCaptureDeviceInputRef> m_Inputs;
    std::vector<AVCaptureVideoDataOutputRef> m_Outputs;
    std::string m_Preset = AVCaptureSessionPresetHigh;
    bool m_Running = false;
};
using AVCaptureSessionRef = std::shared_ptr<AVCaptureSession>;
