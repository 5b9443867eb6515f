/*
 * Stands in for media playback, reading and camera capture with synthetic data held in memory.
 * Movies are registered by URL, and an asset copies its description when it is created, so
 * registration has to come first. Player items take their status from the asset through the main
 * run loop, while reader outputs make numbered frames from the same description. Captured frames
 * go from the session to its outputs and on through a dispatch queue to the handler. Observer
 * lists are copied before they are called, so handlers may change them.
 */
#include "External/iOS/AVFoundation.h"

#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/NSRunLoop.h"

#include <algorithm>

// --- Media time -------------------------------------------------------------------------------

const CMTime kCMTimeZero = { 0, 1, kCMTimeFlags_Valid, 0 };

CMTime CMTimeMake(std::int64_t value, std::int32_t timescale)
{
    CMTime time;
    time.value = value;
    time.timescale = timescale;
    // A scale of zero or less gives a time without the valid flag instead of an error; callers
    // find out through CMTimeIsValid.
    time.flags = timescale > 0 ? static_cast<std::uint32_t>(kCMTimeFlags_Valid) : 0u;
    return time;
}

bool CMTimeIsValid(const CMTime& time) { return (time.flags & kCMTimeFlags_Valid) != 0 && time.timescale > 0; }

int CMTimeCompare(const CMTime& a, const CMTime& b)
{
    const bool va = CMTimeIsValid(a), vb = CMTimeIsValid(b);
    // Invalid times sort below valid ones, and two invalid times are equal. The reader's end test
    // relies on that equality when a movie has no usable frame rate.
    if (!va || !vb)
        return va == vb ? 0 : (va ? 1 : -1);
    // Cross-multiplied in 128 bits: exact for every value and scale.
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    // Both scales are positive here, so the products keep the order: 15/30 against 30/60 compares
    // 900 with 900 and gives 0.
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

double CMTimeGetSeconds(const CMTime& time)
{
    // An invalid time also reads as 0 seconds, so check validity first where the difference
    // matters.
    return CMTimeIsValid(time) ? static_cast<double>(time.value) / time.timescale : 0.0;
}

// --- Pixel buffers ----------------------------------------------------------------------------

CVPixelBuffer::CVPixelBuffer(int width, int height, std::size_t bytesPerRow)
    : m_Width(width), m_Height(height), m_BytesPerRow(bytesPerRow), m_Bytes(bytesPerRow * static_cast<std::size_t>(height))
{
}

int CVPixelBuffer::lockBaseAddress(unsigned) { ++m_LockCount; return 0; }

// Locks are counted, so each lock needs its own unlock; one too many returns an error and leaves
// the count at zero.
int CVPixelBuffer::unlockBaseAddress(unsigned)
{
    if (m_LockCount == 0)
        return -6671; // not locked
    --m_LockCount;
    return 0;
}

CVPixelBufferRef MakeSyntheticBGRAFrame(int width, int height, int index, std::size_t rowPadding)
{
    auto frame = std::make_shared<CVPixelBuffer>(width, height, static_cast<std::size_t>(width) * 4 + rowPadding);
    std::uint8_t* bytes = frame->bytes().data();
    for (int y = 0; y < height; ++y)
    {
        // Rows are stepped by bytesPerRow, not width * 4, because padding may follow the pixels.
        std::uint8_t* row = bytes + static_cast<std::size_t>(y) * frame->bytesPerRow();
        for (int x = 0; x < width; ++x)
        {
            // Each pixel tells its own place: blue is x, green is y and red is the frame index,
            // each modulo 256. Column 300 of row 2 in frame 5 is therefore 44, 2, 5, 255 in
            // memory.
            row[x * 4 + 0] = static_cast<std::uint8_t>(x);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y);
            row[x * 4 + 2] = static_cast<std::uint8_t>(index);
            row[x * 4 + 3] = 255;
        }
    }
    return frame;
}

// --- Assets -----------------------------------------------------------------------------------

const char* const AVMediaTypeVideo = "vide";
const char* const AVMediaTypeAudio = "soun";
const char* const AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

namespace
{
// Guards the table that Movies returns; take it before calling Movies and hold it while using the
// result.
std::mutex gMoviesMutex;
std::map<std::string, AVMovieDescription>& Movies()
{
    // Built on first use, so a call made during static initialisation still finds a constructed
    // map.
    static std::map<std::string, AVMovieDescription> movies;
    return movies;
}
} // namespace

void AVRegisterMovieForTesting(const std::string& url, const AVMovieDescription& movie)
{
    std::lock_guard<std::mutex> lock(gMoviesMutex);
    Movies()[url] = movie;
}

void AVForgetMoviesForTesting()
{
    std::lock_guard<std::mutex> lock(gMoviesMutex);
    Movies().clear();
}

AVURLAsset::AVURLAsset(std::string url) : m_URL(std::move(url))
{
    // The description is copied under the lock. Registering or forgetting movies later does not
    // change an asset that already exists.
    std::lock_guard<std::mutex> lock(gMoviesMutex);
    auto found = Movies().find(m_URL);
    if (found != Movies().end())
    {
        m_Known = true;
        m_Movie = found->second;
    }
}

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    return std::shared_ptr<AVURLAsset>(new AVURLAsset(url));
}

AVURLAsset::~AVURLAsset()
{
    // The worker uses this object through a plain pointer, so it has to finish before the members
    // go away.
    if (m_Loader.joinable())
        m_Loader.join();
}

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
bool AVURLAsset::isFileURL() const { return m_URL.rfind("file://", 0) == 0; }

void AVURLAsset::loadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion)
{
    // Assigning to a joinable thread would terminate the program. A second load therefore waits
    // for the first one, including its completion handler.
    if (m_Loader.joinable())
        m_Loader.join();
    // The worker holds no reference to the asset: the asset's end joins it.
    m_Loader = std::thread([this, keys, completion = std::move(completion)] {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Loaded.insert(keys.begin(), keys.end());
        }
        // Runs on the worker thread after the lock is released, so the handler can call
        // statusOfValueForKey without deadlocking.
        if (completion)
            completion();
    });
}

AVKeyValueStatus AVURLAsset::statusOfValueForKey(const std::string& key, NSErrorRef* error) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Loaded.count(key))
        return AVKeyValueStatusUnknown;
    // Only "tracks" can fail. For an unregistered URL the other requested keys still report
    // loaded, so a caller has to ask for this one to notice a missing movie. The error is written
    // only in this case.
    if (key == "tracks" && !m_Known)
    {
        if (error)
            *error = std::make_shared<NSError>(NSError{ "AVFoundationErrorDomain", -11800,
                "The operation could not be completed", "The file does not exist." });
        return AVKeyValueStatusFailed;
    }
    return AVKeyValueStatusLoaded;
}

bool AVURLAsset::isPlayable() const { return m_Known && m_Movie.playable; }

std::vector<AVAssetTrack> AVURLAsset::tracksWithMediaType(const std::string& mediaType) const
{
    std::vector<AVAssetTrack> tracks;
    if (!m_Known)
        return tracks;
    // The video track has id 1 and audio tracks count up from 2, so two audio tracks get 2 and 3.
    // A movie without frames has no video track.
    if (mediaType == AVMediaTypeVideo && m_Movie.frameCount > 0)
        tracks.push_back({ 1, AVMediaTypeVideo, { static_cast<float>(m_Movie.width), static_cast<float>(m_Movie.height) } });
    if (mediaType == AVMediaTypeAudio)
        for (int i = 0; i < m_Movie.audioTracks; ++i)
            tracks.push_back({ 2 + i, AVMediaTypeAudio, {} });
    return tracks;
}

CMTime AVURLAsset::duration() const
{
    if (!m_Known || m_Movie.framesPerSecond <= 0)
        return CMTime();
    // One tick is one frame: 90 frames at 30 per second is 90/30, or 3 seconds, with no rounding.
    return CMTimeMake(m_Movie.frameCount, m_Movie.framesPerSecond);
}

// --- Player -----------------------------------------------------------------------------------

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithAsset(AVAssetRef asset)
{
    if (!asset)
        return nullptr;
    auto item = std::make_shared<AVPlayerItem>();
    item->m_Asset = std::move(asset);
    return item;
}

CMTime AVPlayerItem::duration() const
{
    // The asset may know its length earlier, but the item gives it out only once it is ready to
    // play.
    return m_Status == AVPlayerItemStatusReadyToPlay ? m_Asset->duration() : CMTime();
}

void AVPlayerItem::addStatusObserver(void* observer, std::function<void()> handler, bool initial)
{
    // The observer pointer is just the key: adding the same one again replaces its handler. With
    // `initial` the handler also runs at once, inside this call.
    m_StatusObservers[observer] = handler;
    if (initial && handler)
        handler();
}

void AVPlayerItem::removeStatusObserver(void* observer) { m_StatusObservers.erase(observer); }

void AVPlayerItem::resolveStatus()
{
    // The status settles once. Later calls, such as from a second player given the same item,
    // neither change it nor notify again.
    if (m_Status != AVPlayerItemStatusUnknown)
        return;
    if (m_Asset->isPlayable())
        m_Status = AVPlayerItemStatusReadyToPlay;
    else
    {
        m_Status = AVPlayerItemStatusFailed;
        m_Error = std::make_shared<NSError>(NSError{ "AVFoundationErrorDomain", -11828, "Cannot Open", "This media format is not supported." });
    }
    // A handler may remove itself: call a copy.
    const auto observers = m_StatusObservers;
    // The copy still holds handlers removed during this loop, so each one is looked up in the live
    // map before it is called.
    for (const auto& [observer, handler] : observers)
        if (handler && m_StatusObservers.count(observer))
            handler();
}

void AVPlayerItem::playToEndForTesting()
{
    // The item itself is the sender, so listeners can tell which item ended. Its status is left as
    // it was.
    NSNotificationCenter::defaultCenter().postNotificationName(AVPlayerItemDidPlayToEndTimeNotification, this);
}

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(AVPlayerItemRef item)
{
    auto player = std::make_shared<AVPlayer>();
    player->m_CurrentItem = std::move(item);
    player->ScheduleStatus(player->m_CurrentItem);
    return player;
}

// Tells status callbacks still waiting in the run loop that the player is gone. The flag is a
// plain bool, so destroy the player on the thread that runs the main loop.
AVPlayer::~AVPlayer() { *m_Alive = false; }

void AVPlayer::ScheduleStatus(const AVPlayerItemRef& item)
{
    if (!item)
        return;
    // The callback holds the item weakly and shares only the flag with the player, so waiting work
    // prolongs the life of neither. If either has gone by then, nothing happens.
    std::weak_ptr<AVPlayerItem> weak = item;
    std::shared_ptr<bool> alive = m_Alive;
    NSRunLoop::mainRunLoop().performInModes([weak, alive] {
        if (!*alive)
            return;
        if (AVPlayerItemRef strong = weak.lock())
            strong->resolveStatus();
    });
}

void AVPlayer::replaceCurrentItemWithPlayerItem(AVPlayerItemRef item)
{
    // Item and time are set before the handlers run, so they see the new state. The status is
    // scheduled after them, which lets a handler attach a status observer to the new item first.
    m_CurrentItem = std::move(item);
    m_CurrentTime = kCMTimeZero;
    const auto observers = m_ItemObservers;
    for (const auto& [observer, handler] : observers)
        if (handler && m_ItemObservers.count(observer))
            handler();
    ScheduleStatus(m_CurrentItem);
}

void AVPlayer::addCurrentItemObserver(void* observer, std::function<void()> handler, bool initial)
{
    m_ItemObservers[observer] = handler;
    if (initial && handler)
        handler();
}

void AVPlayer::removeCurrentItemObserver(void* observer) { m_ItemObservers.erase(observer); }

// --- Reader -----------------------------------------------------------------------------------

std::unique_ptr<AVAssetReader> AVAssetReader::assetReaderWithAsset(AVAssetRef asset, NSErrorRef* error)
{
    // Refusing an asset without a movie here is what lets copyNextSampleBuffer use the description
    // without a check.
    if (!asset || !asset->movie() || !asset->isFileURL())
    {
        if (error)
            *error = std::make_shared<NSError>(NSError{ "AVFoundationErrorDomain", -11800,
                "The operation could not be completed", "The asset cannot be read." });
        return nullptr;
    }
    return std::unique_ptr<AVAssetReader>(new AVAssetReader(std::move(asset)));
}

AVAssetReader::~AVAssetReader()
{
    // The reader does not own its outputs. Clearing the back pointer makes an output that outlives
    // the reader return null instead of reaching into freed memory.
    for (AVAssetReaderTrackOutput* output : m_Outputs)
        output->m_Reader = nullptr;
}

bool AVAssetReader::canAddOutput(const AVAssetReaderTrackOutput& output) const
{
    // Outputs can join only before reading starts, and an output belongs to one reader at a time.
    return m_Status == AVAssetReaderStatusUnknown && output.pixelFormat() == kCVPixelFormatType_32BGRA &&
        output.m_Reader == nullptr;
}

void AVAssetReader::addOutput(AVAssetReaderTrackOutput* output)
{
    // A refused output is dropped silently; ask canAddOutput first to find out.
    if (!output || !canAddOutput(*output))
        return;
    output->m_Reader = this;
    m_Outputs.push_back(output);
}

bool AVAssetReader::startReading()
{
    // A reader starts once. Starting it without outputs, or in any state but the initial one,
    // turns it to failed.
    if (m_Status != AVAssetReaderStatusUnknown || m_Outputs.empty())
    {
        m_Status = AVAssetReaderStatusFailed;
        m_Error = std::make_shared<NSError>(NSError{ "AVFoundationErrorDomain", -11841, "Operation Stopped", "The reader has no output." });
        return false;
    }
    m_Status = AVAssetReaderStatusReading;
    return true;
}

void AVAssetReader::cancelReading()
{
    // A reader that has completed or failed keeps that status.
    if (m_Status == AVAssetReaderStatusReading || m_Status == AVAssetReaderStatusUnknown)
        m_Status = AVAssetReaderStatusCancelled;
}

CMSampleBufferRef AVAssetReaderTrackOutput::copyNextSampleBuffer()
{
    if (!m_Reader || m_Reader->m_Status != AVAssetReaderStatusReading)
        return nullptr;
    const AVMovieDescription& movie = *m_Reader->m_Asset->movie();
    // A valid range duration is rounded to whole frames: 0.5 s at 30 frames per second gives 15,
    // so frame 14 is the last one returned. Otherwise the movie's frame count sets the end.
    const CMTime end = CMTimeIsValid(m_Reader->m_TimeRange.duration)
        ? CMTimeMake(static_cast<std::int64_t>(CMTimeGetSeconds(m_Reader->m_TimeRange.duration) * movie.framesPerSecond + 0.5),
              movie.framesPerSecond)
        : CMTimeMake(movie.frameCount, movie.framesPerSecond);
    const CMTime at = CMTimeMake(m_NextFrame, movie.framesPerSecond);
    // With a frame rate of zero or less both times are invalid and compare equal, so reading
    // completes at once.
    if (m_NextFrame >= movie.frameCount || CMTimeCompare(at, end) >= 0)
    {
        // The status belongs to the reader, so its other outputs return null from here on too.
        m_Reader->m_Status = AVAssetReaderStatusCompleted;
        return nullptr;
    }
    auto sample = std::make_shared<CMSampleBuffer>();
    sample->presentationTime = at;
    sample->imageBuffer = MakeSyntheticBGRAFrame(movie.width, movie.height, m_NextFrame);
    ++m_NextFrame;
    ++m_ReadCount;
    return sample;
}

// --- Dispatch queues --------------------------------------------------------------------------

DispatchQueue::DispatchQueue(std::string label, bool main) : m_Label(std::move(label)), m_Main(main)
{
    // Started in the body, when all members are constructed, because Run uses the mutex and the
    // condition straight away. The main queue has no thread of its own.
    if (!m_Main)
        m_Thread = std::thread([this] { Run(); });
}

DispatchQueue::~DispatchQueue()
{
    if (m_Main)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep.
        m_Quit = true;
    }
    m_Wake.notify_all();
    // Tasks already queued still run before the worker ends. The last reference must not be
    // dropped by a task on this queue, or the thread would join itself.
    m_Thread.join();
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(const std::string& label)
{
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(label, false));
}

std::shared_ptr<DispatchQueue> DispatchQueue::mainQueue()
{
    static std::shared_ptr<DispatchQueue> queue(new DispatchQueue("com.apple.main-thread", true));
    return queue;
}

void DispatchQueue::async(std::function<void()> task)
{
    if (m_Main)
    {
        NSRunLoop::mainRunLoop().performInModes(std::move(task), { NSRunLoopCommonModes });
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
    }
    // Wakes everyone because the worker and callers of drain wait on the same condition; a single
    // wake-up could go to the wrong one.
    m_Wake.notify_all();
}

void DispatchQueue::drain()
{
    // Returns at once for the main queue, whose tasks sit in the run loop and may still be
    // waiting.
    if (m_Main)
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Waits for the running task as well as the queued ones. A task must not drain its own queue:
    // it counts as running and would wait for itself.
    m_Wake.wait(lock, [this] { return m_Tasks.empty() && m_Running == 0; });
}

void DispatchQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Quit || !m_Tasks.empty(); });
        // Quitting counts only when nothing is left to run, which is how the destructor lets the
        // queue empty first.
        if (m_Tasks.empty())
            return;
        std::function<void()> task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        // Counted under the same lock that took the task out, so drain never sees an empty queue
        // while that task has yet to run.
        ++m_Running;
        // The task runs unlocked so that it can add more work to this queue.
        lock.unlock();
        task();
        lock.lock();
        --m_Running;
        m_Wake.notify_all();
    }
}

// --- Capture ----------------------------------------------------------------------------------

const char* const AVCaptureSessionPresetLow = "AVCaptureSessionPresetLow";
const char* const AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";
const char* const AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";
const char* const AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
const char* const AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";

namespace
{
std::vector<std::unique_ptr<AVCaptureDevice>>& Devices()
{
    static std::vector<std::unique_ptr<AVCaptureDevice>> devices;
    static bool made = false;
    if (!made)
    {
        // Set before the call below, which comes back into this function through
        // setDevicesForTesting; the other order would recurse without end.
        made = true;
        AVCaptureDevice::resetDevicesForTesting();
    }
    return devices;
}
} // namespace

void AVCaptureDevice::setDevicesForTesting(const std::vector<AVCaptureDeviceProfile>& profiles)
{
    std::vector<std::unique_ptr<AVCaptureDevice>>& devices = Devices();
    // Destroys the current devices, so pointers handed out by devicesWithMediaType are no longer
    // valid after this.
    devices.clear();
    for (const AVCaptureDeviceProfile& profile : profiles)
        devices.push_back(std::make_unique<AVCaptureDevice>(profile));
}

void AVCaptureDevice::resetDevicesForTesting()
{
    const std::set<std::string> all = { AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPresetHigh,
        AVCaptureSessionPreset640x480, AVCaptureSessionPreset1280x720 };
    // The front camera lacks 1280x720, so a session that has it as an input refuses that preset.
    const std::set<std::string> front = { AVCaptureSessionPresetLow, AVCaptureSessionPresetMedium, AVCaptureSessionPresetHigh,
        AVCaptureSessionPreset640x480 };
    setDevicesForTesting({ { AVCaptureDevicePositionBack, true, all }, { AVCaptureDevicePositionFront, true, front } });
}

std::vector<AVCaptureDevice*> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType)
{
    std::vector<AVCaptureDevice*> list;
    if (mediaType != AVMediaTypeVideo)
        return list;
    for (const auto& device : Devices())
        list.push_back(device.get());
    return list;
}

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(AVCaptureDevice* device, NSErrorRef* error)
{
    // A profile that does not open plays the part of a camera that exists but cannot be used.
    if (!device || !device->profile().opens)
    {
        if (error)
            *error = std::make_shared<NSError>(NSError{ "AVFoundationErrorDomain", -11814, "Cannot Record",
                "The camera could not be opened." });
        return nullptr;
    }
    return std::make_shared<AVCaptureDeviceInput>(device);
}

void AVCaptureVideoDataOutput::setSampleBufferDelegate(SampleHandler handler, DispatchQueueRef queue)
{
    // Held through a shared pointer so that queued deliveries keep the handler they were made
    // with. After a change or a clear, samples already queued still reach the old one.
    m_Handler = handler ? std::make_shared<SampleHandler>(std::move(handler)) : nullptr;
    m_Queue = std::move(queue);
}

void AVCaptureVideoDataOutput::deliver(const CMSampleBufferRef& sample)
{
    // Without both a handler and a queue the sample is dropped, not kept for later.
    if (!m_Handler || !m_Queue)
        return;
    std::shared_ptr<SampleHandler> handler = m_Handler;
    m_Queue->async([handler, sample] { (*handler)(sample); });
}

bool AVCaptureSession::addInput(const AVCaptureDeviceInputRef& input)
{
    if (!input)
        return false;
    m_Inputs.push_back(input);
    return true;
}

void AVCaptureSession::removeInput(const AVCaptureDeviceInputRef& input)
{
    // Takes out every entry for this input, as addInput does not check for duplicates; an input
    // that is not there is ignored.
    m_Inputs.erase(std::remove(m_Inputs.begin(), m_Inputs.end(), input), m_Inputs.end());
}

bool AVCaptureSession::addOutput(const AVCaptureVideoDataOutputRef& output)
{
    if (!output)
        return false;
    m_Outputs.push_back(output);
    return true;
}

void AVCaptureSession::removeOutput(const AVCaptureVideoDataOutputRef& output)
{
    m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), output), m_Outputs.end());
}

bool AVCaptureSession::canSetSessionPreset(const std::string& preset) const
{
    // Every input has to support the preset. With no inputs any name is accepted, so add the
    // camera before asking.
    for (const AVCaptureDeviceInputRef& input : m_Inputs)
        if (!input->device()->profile().presets.count(preset))
            return false;
    return true;
}

void AVCaptureSession::pushFrameForTesting(const CVPixelBufferRef& frame, const CMTime& time)
{
    // Frames pushed while the session is stopped are dropped.
    if (!m_Running)
        return;
    auto sample = std::make_shared<CMSampleBuffer>();
    sample->presentationTime = time;
    sample->imageBuffer = frame;
    // All outputs share one sample and its pixels, so a handler that writes to the frame changes
    // it for the others.
    for (const AVCaptureVideoDataOutputRef& output : m_Outputs)
        output->deliver(sample);
}
