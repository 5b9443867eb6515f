#pragma once

// PlayerSettings: the project-wide record of how the player presents itself (start orientation
// and the orientations auto-rotation may reach, rendering-surface resolution and buffer depths,
// the graphics API level, accelerometer rate, default rendering path and colour space, audio
// session options, the default cursor, product strings, the bundle identifier).
//
// A global manager in manager-context slot 0, stored once in "mainData" and preloaded before
// graphics start so the application shell can read orientation and surface options before the
// graphics device exists. Apart from the clamps of CheckConsistency and the targetResolution
// conversion of the transfer the object is passive: other parts read its fields directly. The
// public members carry the names of the stored fields; many are kept only so that data written
// for other platforms reads and writes unchanged.

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

// The desktop aspect ratios a build supports; stored as five bools and an alignment.
struct AspectRatios
{
    bool aspect4by3 = true;
    bool aspect5by4 = true;
    bool aspect16by10 = true;
    bool aspect16by9 = true;
    bool others = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(aspect4by3, "4:3");
        transfer.Transfer(aspect5by4, "5:4");
        transfer.Transfer(aspect16by10, "16:10");
        transfer.Transfer(aspect16by9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

class PlayerSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Start orientations of defaultScreenOrientation.
    enum
    {
        kPortrait = 0,
        kPortraitUpsideDown = 1,
        kLandscapeRight = 2,
        kLandscapeLeft = 3,
        kAutoRotation = 4
    };

    // Every default of the stored record; the two run-time strings start empty.
    explicit PlayerSettings(MemLabelId label);
    ~PlayerSettings() override;

    // Data read from a file is first repaired (CheckConsistency). Then the process-wide active
    // colour space is set from GetDesiredColorSpace while it is still undetermined (-1); a
    // colour space already decided stays.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // m_RenderingPath into 0..2 and m_ActiveColorSpace into 0..1, silently.
    void CheckConsistency() override;

    // Orientations 0..3 answer the matching allowedAutorotateTo... flag; any other value logs
    // "orientation out of range" and answers false.
    bool GetAutorotationAllowed(int orientation) const;

    // m_ActiveColorSpace when the graphics device supports sRGB reads and writes, otherwise 0
    // (gamma). Without a graphics device in the program the answer is 0.
    int GetDesiredColorSpace() const;
    // The choice itself: the requested space with sRGB support, gamma without.
    static int ChooseColorSpace(int requestedColorSpace, bool deviceSupportsSRGB);

    // Level 2 asked: the build targets OpenGL ES 2.0 (targetGlesGraphics > 0); level 1 asked:
    // it targets OpenGL ES 1.x (targetGlesGraphics == 0). Other levels: false.
    bool UsesGlesGraphicsLevel(int level) const;

    // The audio session category audio start-up asks for: 4 when "Prepare IOS For Recording" is
    // set, else 2 when "Override IPod Music" is set, else 1.
    int GetAudioSessionCategory() const;
    // Audio mixes with other applications exactly while "Override IPod Music" is clear.
    bool GetForceMixWithOthers() const { return !overrideIPodMusic; }

    // The stored targetResolution codes 2 (an older automatic mode) and 1 (an older fixed size)
    // read as 0 (native size) and 6 (640x960); every other code is kept.
    static int ConvertTargetResolution(int targetResolution);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    // Class initialise: the field renames of older data.
    static void InitializeClass();
    // Class post-initialise (graphics-side start-up): a resolvable defaultCursor becomes the
    // default and current cursor of the cursor state.
    static void PostInitializeClass();

    // Stored fields, in transfer order.
    bool AndroidProfiler;
    int defaultScreenOrientation;
    int targetDevice;
    int targetGlesGraphics;
    int targetResolution;
    int accelerometerFrequency;
    std::string companyName;
    std::string productName;
    // A Texture2D; kept untyped because textures live in their own library.
    PPtr<Object> defaultCursor;
    Vector2f cursorHotspot;
    int defaultScreenWidth;
    int defaultScreenHeight;
    int defaultScreenWidthWeb;
    int defaultScreenHeightWeb;
    int m_RenderingPath;
    int m_ActiveColorSpace;
    bool m_MTRendering;
    bool m_UseDX11;
    int iosShowActivityIndicatorOnLoading;
    int androidShowActivityIndicatorOnLoading;
    int displayResolutionDialog;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool use24BitDepthBuffer;
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    bool runInBackground;
    bool captureSingleScreen;
    bool overrideIPodMusic;        // stored as "Override IPod Music"
    bool prepareIOSForRecording;   // stored as "Prepare IOS For Recording"
    bool enableHWStatistics;
    bool usePlayerLog;
    bool stripPhysics;
    bool forceSingleInstance;
    bool resizableWindow;
    bool reservedFlag;             // read and written, never acted on
    bool gpuSkinning;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    int macFullscreenMode;
    UInt32 xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    int wiiHio2Usage;
    int wiiLoadingScreenRectPlacement;
    ColorRGBAf wiiLoadingScreenBackground;
    int wiiLoadingScreenPeriod;
    std::string wiiLoadingScreenFileName;
    Rectf wiiLoadingScreenRect;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier;

    // Held at run time only; this player never sets them.
    std::string absoluteURL;
    std::string srcValue;
};

// The manager in context slot 0, or null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsPtr();

// Whether a graphics device exists and reads and writes sRGB, for the colour space the settings
// ask for. The device's library fills the slot at start-up; without it (reported once) the answer
// is no.
typedef bool DeviceSRGBQueryFunction();
bool RegisterDeviceSRGBQuery(DeviceSRGBQueryFunction* query);

void RegisterClass_PlayerSettings();
