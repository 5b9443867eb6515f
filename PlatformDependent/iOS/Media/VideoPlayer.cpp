/*
 * Loads a movie and plays it into a view or, frame by frame, into a GL texture. loadVideo() loads
 * the asset in the background, then prepareAsset() builds the item and player on the main run
 * loop. Two observers report the item's status and the player's current item; checkReady() joins
 * them and tells the delegate once, and play() refuses until then. For textures, an asset reader
 * runs beside the player: curFrameTexture() takes the player's clock, pulls samples up to it and
 * hands the last to the CMVideoSampling functions. unloadPlayer() undoes it all, so the object can
 * load again.
 */
#include "PlatformDependent/iOS/Media/VideoPlayer.h"

#include "Classes/Orvel/GlesHelper.h"
#include "External/iOS/NSNotificationCenter.h"
#include "External/iOS/NSRunLoop.h"
#include "PlatformDependent/iOS/Media/MediaShell.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// BGRA uploads: with the BGRA texture extension the bytes go up as they are (ES 2.0 wants the
// internal format to equal the format); without it they are swizzled to RGBA first.
bool HasBGRATextures()
{
    // glGetString answers null when no context is current; that counts as no extension, and the
    // swizzling path is taken.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr;
}

// The caller must have bound the target texture and locked the image, with width and height no
// larger than the image's.
void UploadBGRA(CVPixelBuffer& image, int width, int height)
{
    const std::uint8_t* base = static_cast<const std::uint8_t*>(image.baseAddress());
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const bool bgra = HasBGRATextures();
    std::vector<std::uint8_t> packed;
    const std::uint8_t* pixels = base;
    // ES 2.0 has no row-length setting for uploads, so padded rows must be packed first. At width
    // 3 a row needs 12 bytes; if the image has 16 bytes per row, the last 4 are dropped. With
    // tight rows and the extension the image's own memory is uploaded without a copy.
    if (!bgra || image.bytesPerRow() != rowBytes)
    {
        packed.resize(rowBytes * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
        {
            const std::uint8_t* from = base + static_cast<std::size_t>(y) * image.bytesPerRow();
            std::uint8_t* to = packed.data() + static_cast<std::size_t>(y) * rowBytes;
            if (bgra)
                std::memcpy(to, from, rowBytes);
            else
                for (int x = 0; x < width; ++x)
                {
                    // Red and blue trade places: the bytes 10, 20, 30, 255 in BGRA become 30, 20,
                    // 10, 255 in RGBA.
                    to[x * 4 + 0] = from[x * 4 + 2];
                    to[x * 4 + 1] = from[x * 4 + 1];
                    to[x * 4 + 2] = from[x * 4 + 0];
                    to[x * 4 + 3] = from[x * 4 + 3];
                }
        }
        pixels = packed.data();
    }
    // Rows are a multiple of 4 bytes long, so with this alignment GL expects no padding between
    // them, whatever value was set before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLenum format = bgra ? GL_BGRA_EXT : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}
} // namespace

// --- Frame sampling ---------------------------------------------------------------------------

void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    // The choice made here holds until the state is uninitialized: sampling tests cvTextureCache
    // alone. If the cache could not be created, both texture names stay 0 and sampling answers 0.
    if (IsCVTextureCacheAvailable())
        sampling->cvTextureCache = CreateCVTextureCache();
    else
        glGenTextures(2, sampling->glTex);
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    // The cache and its textures are the platform's; this machine has none to release.
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvTextureCache = nullptr;
    if (sampling->glTex[0] || sampling->glTex[1])
        glDeleteTextures(2, sampling->glTex);
    // Zeroed names make a second call skip the deletion.
    sampling->glTex[0] = sampling->glTex[1] = 0;
}

GLuint CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& sample, int width, int height)
{
    CVPixelBufferRef image = CMSampleBufferGetImageBuffer(sample);
    if (!image)
        return 0;
    GLuint texture = 0;
    if (sampling->cvTextureCache)
    {
        // The previous texture is let go before the flush, so that the cache can recycle it; a
        // texture name answered earlier should not be used past this point.
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, image.get(), width,
            height, GL_BGRA_EXT, GL_RGBA, GL_UNSIGNED_BYTE);
        texture = sampling->cvTextureCacheTexture ? GetCVTextureName(sampling->cvTextureCacheTexture) : 0;
        if (!texture)
            return 0;
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    else
    {
        if (!sampling->glTex[1])
            return 0;
        // Never read past the frame: the size asked is the track's, the buffer may be smaller.
        width = std::min(width, image->width());
        height = std::min(height, image->height());
        if (width <= 0 || height <= 0)
            return 0;
        // The pixels may be read by the CPU only between lock and unlock. glTexImage2D has copied
        // them by the time it returns, so unlocking straight after the upload is fine.
        image->lockBaseAddress(0);
        glBindTexture(GL_TEXTURE_2D, sampling->glTex[1]);
        UploadBGRA(*image, width, height);
        image->unlockBaseAddress(0);
        // With names { 5, 6 } this call writes 6 and the swap gives { 6, 5 }, so 6 is answered.
        // The next call writes 5 while 6 may still be in use for drawing.
        std::swap(sampling->glTex[0], sampling->glTex[1]);
        texture = sampling->glTex[0];
    }
    // ES 2.0 samples textures whose sides are not powers of two only with edge clamping and a
    // filter without mipmaps, and the default filter wants mipmaps. The parameters belong to the
    // texture, and the cache may give a new one for each frame, so they are set each time.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Makes no new texture: it answers what the last successful sampling left in the cache slot or,
// after the swap, in glTex[0].
GLuint CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    if (sampling->cvTextureCacheTexture)
        return GetCVTextureName(sampling->cvTextureCacheTexture);
    return sampling->glTex[0];
}

// --- Player -----------------------------------------------------------------------------------

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return MediaMainContextIsGLES2() && url.rfind("file://", 0) == 0;
}

VideoPlayer::VideoPlayer() = default;

// The flag falls first, so a load that completes later finds it false and leaves this object
// alone. unloadPlayer() then removes the observers, whose callbacks hold a bare pointer to this
// object.
VideoPlayer::~VideoPlayer()
{
    *m_Alive = false;
    unloadPlayer();
}

void VideoPlayer::reportError(const NSError& error, const char* category)
{
    PrintConsole("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    PrintConsole("%s\n", error.localizedFailureReason.c_str());
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    PrintConsole("[%s]Error: %s\n", category, text);
}

bool VideoPlayer::loadVideo(const std::string& url)
{
    AVAssetRef asset = AVURLAsset::URLAssetWithURL(url);
    if (!asset)
        return false;
    // The callbacks below hold the asset weakly, so this member keeps it alive while it loads.
    // Clearing or replacing it lets a pending load lapse, unless something else holds the asset.
    m_LoadingAsset = asset;
    std::weak_ptr<AVURLAsset> weakAsset = asset;
    std::weak_ptr<bool> alive = m_Alive;
    asset->loadValuesAsynchronously({ "tracks", "playable" }, [this, weakAsset, alive] {
        // On the loader's thread: continue on the main run loop.
        NSRunLoop::mainRunLoop().performInModes([this, weakAsset, alive] {
            std::shared_ptr<bool> live = alive.lock();
            AVAssetRef strong = weakAsset.lock();
            if (live && *live && strong)
                prepareAsset(strong);
        }, { NSRunLoopCommonModes });
    });
    return true;
}

void VideoPlayer::prepareAsset(const AVAssetRef& asset)
{
    // A newer load may have taken this place already; its asset must stay held.
    if (m_LoadingAsset == asset)
        m_LoadingAsset = nullptr;
    // Both keys must have loaded before isPlayable() and the tracks are asked for; a failed key
    // ends the preparation with the old item still in place.
    for (const char* key : { "tracks", "playable" })
    {
        NSErrorRef error;
        if (asset->statusOfValueForKey(key, &error) == AVKeyValueStatusFailed)
        {
            reportError(error ? *error : NSError(), "prepareAsset");
            return;
        }
    }
    if (!asset->isPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }

    // This must come before the new item is registered: the end-of-play observer is removed by
    // name, not by item, so a later release would remove the new registration too.
    releaseItem();
    m_PlayerItem = AVPlayerItem::playerItemWithAsset(asset);
    observeStatus();
    NSNotificationCenter::defaultCenter().addObserver(this, AVPlayerItemDidPlayToEndTimeNotification,
        [this](const NSNotification&) {
            if (m_Delegate)
                m_Delegate->onPlayerDidFinishPlayingVideo();
        },
        m_PlayerItem.get());

    if (!m_Player)
    {
        m_Player = AVPlayer::playerWithPlayerItem(m_PlayerItem);
        observeCurrentItem();
        m_Player->setAllowsExternalPlayback(false);
    }
    // On the first load the player was just made with this item, so it is only sent to the start.
    // On later loads the player still has the previous item, which is replaced.
    if (m_Player->currentItem() != m_PlayerItem)
        m_Player->replaceCurrentItemWithPlayerItem(m_PlayerItem);
    else
        m_Player->seekToTime(kCMTimeZero);
}

void VideoPlayer::observeStatus()
{
    AVPlayerItem* item = m_PlayerItem.get();
    // The callback holds the item by bare pointer, since a shared one would let the item keep
    // itself alive through its own observer. releaseItem() removes the observer before letting the
    // item go.
    item->addStatusObserver(this, [this, item] {
        if (item->status() == AVPlayerItemStatusFailed)
            reportError(item->error() ? *item->error() : NSError(), "prepareAsset");
        else if (item->status() == AVPlayerItemStatusReadyToPlay)
        {
            const std::vector<AVAssetTrack> video = item->asset()->tracksWithMediaType(AVMediaTypeVideo);
            // The first video track gives the size; a movie with sound only gets a zero size. The
            // asset's duration stands in when the item has no valid one.
            m_VideoSize = video.empty() ? CGSize{} : video.front().naturalSize;
            m_Duration = item->duration();
            if (!CMTimeIsValid(m_Duration))
                m_Duration = item->asset()->duration();
            m_AssetReady = true;
            checkReady();
        }
    }, true);
}

void VideoPlayer::observeCurrentItem()
{
    m_Player->addCurrentItemObserver(this, [this] {
        if (m_Player && m_Player->currentItem())
        {
            m_ItemReady = true;
            checkReady();
        }
    }, true);
}

// The two reports may come in either order. m_PlayerReady is set before the delegate is called, so
// the delegate can start playback from inside onPlayerReady(), and a repeated report does not call
// it again.
void VideoPlayer::checkReady()
{
    if (m_AssetReady && m_ItemReady && !m_PlayerReady)
    {
        m_PlayerReady = true;
        if (m_Delegate)
            m_Delegate->onPlayerReady();
    }
}

bool VideoPlayer::playToView(VideoPlayerView* view) { return play(view); }
bool VideoPlayer::playToTexture() { return play(nullptr); }

// A null view selects playback to a texture, for which a reader is opened in place of handing the
// player to a view.
bool VideoPlayer::play(VideoPlayerView* view)
{
    if (!m_PlayerReady)
        return false;
    if (view)
        view->setPlayer(m_Player);
    else
        prepareReader();
    m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
    m_Player->play();
    return true;
}

bool VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return false;
    // A reader runs once through its range and cannot be started again, so each playback to a
    // texture gets a new one.
    releaseReader();
    const AVAssetRef& asset = m_PlayerItem->asset();
    if (!asset->isFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    NSErrorRef error;
    m_Reader = AVAssetReader::assetReaderWithAsset(asset, &error);
    if (!m_Reader)
    {
        reportError(error ? *error : NSError(), "prepareReader");
        return false;
    }
    m_Reader->setTimeRange({ kCMTimeZero, m_Duration });
    const std::vector<AVAssetTrack> video = asset->tracksWithMediaType(AVMediaTypeVideo);
    if (video.empty())
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        releaseReader();
        return false;
    }
    m_VideoOut = std::make_unique<AVAssetReaderTrackOutput>(video.front(), kCVPixelFormatType_32BGRA);
    // Samples may share memory with the reader instead of being copies, so their pixels must be
    // read and never written.
    m_VideoOut->setAlwaysCopiesSampleData(false);
    if (!m_Reader->canAddOutput(*m_VideoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        releaseReader();
        return false;
    }
    m_Reader->addOutput(m_VideoOut.get());
    if (!m_Reader->startReading())
    {
        reportError(m_Reader->error() ? *m_Reader->error() : NSError(), "prepareReader");
        releaseReader();
        return false;
    }
    resetTextureState();
    // Initializing overwrites the whole struct, so old texture names must be deleted first or they
    // would be lost.
    if (m_SamplingInitialized)
        CMVideoSampling_Uninitialize(&m_VideoSampling);
    CMVideoSampling_Initialize(&m_VideoSampling);
    m_SamplingInitialized = true;
    return true;
}

// Take frames at 0, 0.033, 0.067 and 0.1 seconds. At player time 0.05 the loop reads the first
// three and stops at 0.067, the first one later than the clock; only that one is uploaded. A call
// at 0.06 reads nothing and answers the same texture. A call at 0.07 moves on to 0.1.
GLuint VideoPlayer::curFrameTexture()
{
    if (!m_Reader)
        return 0;
    GLuint answer = CMVideoSampling_LastSampledTexture(&m_VideoSampling);
    const CMTime time = m_Player->currentTime();
    // While the player's time stands still, as in a pause, no sample is taken and the last texture
    // is answered.
    if (CMTimeCompare(time, m_CurTime) != 0 && m_Reader->status() == AVAssetReaderStatusReading)
    {
        m_CurTime = time;
        while (m_Reader->status() == AVAssetReaderStatusReading && CMTimeCompare(m_CurFrameTimestamp, m_CurTime) <= 0)
        {
            CMSampleBufferRef sample = m_VideoOut->copyNextSampleBuffer();
            if (!sample)
            {
                // No sample means the track has ended or reading has stopped; the held frame is
                // dropped so that it is not uploaded again.
                resetTextureState();
                return 0;
            }
            m_CmSampleBuffer = sample;
            m_CurFrameTimestamp = sample->presentationTime;
        }
    }
    if (m_CmSampleBuffer && CMTimeCompare(m_CurFrameTimestamp, m_LastFrameTimestamp) > 0)
    {
        m_LastFrameTimestamp = m_CurFrameTimestamp;
        answer = CMVideoSampling_SampleBuffer(&m_VideoSampling, m_CmSampleBuffer, static_cast<int>(m_VideoSize.width),
            static_cast<int>(m_VideoSize.height));
    }
    return answer;
}

bool VideoPlayer::isPlaying() const { return m_PlayerReady && m_Player->rate() != 0; }

void VideoPlayer::pause()
{
    if (m_PlayerReady && m_Player->rate() != 0)
        m_Player->pause();
}

void VideoPlayer::resume()
{
    if (m_PlayerReady && m_Player->rate() == 0)
        m_Player->play();
}

void VideoPlayer::rewind() { seekToTimestamp(kCMTimeZero); }

// The cast drops the fraction, so 2.9 seeks to second 2; seekToTimestamp() takes finer times.
void VideoPlayer::seekTo(float seconds) { seekToTimestamp(CMTimeMake(static_cast<std::int64_t>(seconds), 1)); }

void VideoPlayer::seekToTimestamp(const CMTime& time)
{
    if (!m_Player)
        return;
    m_Player->seekToTime(time);
    m_CurFrameTimestamp = m_LastFrameTimestamp = time;
}

// Gives each audio track the same volume from time zero on, replacing the item's former mix. The
// mix belongs to the item, so the item of a later load does not carry it.
bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    AVAudioMix mix;
    for (const AVAssetTrack& track : m_PlayerItem->asset()->tracksWithMediaType(AVMediaTypeAudio))
        mix.inputParameters.push_back({ track.trackID, volume, kCMTimeZero });
    m_PlayerItem->setAudioMix(mix);
    return true;
}

float VideoPlayer::durationSeconds() const
{
    // An invalid time, as before loading or after unloading, would convert to a value that is not
    // a number, so 0 is answered instead.
    return CMTimeIsValid(m_Duration) ? static_cast<float>(CMTimeGetSeconds(m_Duration)) : 0.0f;
}

void VideoPlayer::resetTextureState()
{
    m_CmSampleBuffer = nullptr;
    // An invalid time differs from every valid one, so the next curFrameTexture() reads a sample
    // even if the player still stands at zero.
    m_CurTime = CMTime();
    m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
}

void VideoPlayer::releaseReader()
{
    if (m_Reader)
        m_Reader->cancelReading();
    // The reader was given a bare pointer to the output, so it goes before the output does.
    m_Reader = nullptr;
    m_VideoOut = nullptr;
}

void VideoPlayer::releaseItem()
{
    if (!m_PlayerItem)
        return;
    m_PlayerItem->removeStatusObserver(this);
    NSNotificationCenter::defaultCenter().removeObserver(this, AVPlayerItemDidPlayToEndTimeNotification);
    m_PlayerItem = nullptr;
}

void VideoPlayer::unloadPlayer()
{
    resetTextureState();
    releaseReader();
    if (m_SamplingInitialized)
    {
        CMVideoSampling_Uninitialize(&m_VideoSampling);
        m_SamplingInitialized = false;
    }
    if (m_Player)
    {
        // A VideoPlayerView may still hold this player after it is dropped here. Removing the
        // observer keeps it from calling back into this object, and pausing keeps it from playing
        // on.
        m_Player->removeCurrentItemObserver(this);
        m_Player->pause();
        m_Player = nullptr;
    }
    releaseItem();
    m_LoadingAsset = nullptr;
    m_VideoSize = CGSize{};
    m_Duration = m_CurTime = CMTime();
    m_CurFrameTimestamp = m_LastFrameTimestamp = CMTime();
    // With the flags down, play() refuses until a new load has reported both parts ready.
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}
