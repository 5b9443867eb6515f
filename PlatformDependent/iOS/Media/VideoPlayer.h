#pragma once
// A movie player for native code: plays a movie into a view, or frame by frame into a GL texture
// the engine draws. Frames are read with an asset reader as BGRA images and become textures
// through the video texture cache where there is one, else by uploading into one of two textures
// that take turns (the one answered is never the one being written). Nothing in the engine or in
// scripts makes a player. Main thread only (the asset's loading finishes on the main run loop).

#include "External/iOS/AVFoundation.h"
#include "External/iOS/UIView.h"

#include <GLES2/gl2.h>

#include <memory>
#include <string>

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

// The frame-to-texture state: the cache and its current texture, or the two upload textures.
struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    GLuint glTex[2] = { 0, 0 };
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// The texture showing the sample's image (0 when none could be made).
GLuint CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& sample, int width, int height);
GLuint CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);

// A view whose layer shows a player.
class VideoPlayerView : public UIView
{
public:
    explicit VideoPlayerView(const CGRect& frame) : UIView(frame) {}
    const AVPlayerRef& player() const { return m_Player; }
    void setPlayer(AVPlayerRef player) { m_Player = std::move(player); }

private:
    AVPlayerRef m_Player;
};

class VideoPlayer
{
public:
    // The main context is OpenGL ES 2.0 and the URL names a file.
    static bool CanPlayToTexture(const std::string& url);

    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    VideoPlayerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }

    // Starts loading; the item is prepared on the main run loop. False when no asset is made.
    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();

    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(const CMTime& time);
    // The texture of the frame due at the player's time (0 when none).
    GLuint curFrameTexture();
    bool setAudioVolume(float volume);

    bool readyToPlay() const { return m_PlayerReady; }
    CGSize videoSize() const { return m_VideoSize; }
    CMTime duration() const { return m_Duration; }
    float durationSeconds() const;
    void unloadPlayer();

    static void reportError(const NSError& error, const char* category);
    static void reportErrorWithString(const char* text, const char* category);

    // For tests: the player, the item and the reader's output.
    const AVPlayerRef& player() const { return m_Player; }
    const AVPlayerItemRef& playerItem() const { return m_PlayerItem; }
    const AVAssetReaderTrackOutput* videoOutput() const { return m_VideoOut.get(); }

private:
    void prepareAsset(const AVAssetRef& asset);
    void observeStatus();
    void observeCurrentItem();
    void checkReady();
    bool play(VideoPlayerView* view);
    bool prepareReader();
    void resetTextureState();
    void releaseReader();
    void releaseItem();

    VideoPlayerDelegate* m_Delegate = nullptr;
    AVAssetRef m_LoadingAsset;
    AVPlayerItemRef m_PlayerItem;
    AVPlayerRef m_Player;
    std::unique_ptr<AVAssetReader> m_Reader;
    std::unique_ptr<AVAssetReaderTrackOutput> m_VideoOut;
    CMSampleBufferRef m_CmSampleBuffer;
    CMVideoSampling m_VideoSampling;
    bool m_SamplingInitialized = false;
    CMTime m_Duration;
    CMTime m_CurTime;
    CMTime m_CurFrameTimestamp;
    CMTime m_LastFrameTimestamp;
    CGSize m_VideoSize;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
