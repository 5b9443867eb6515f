// The analytics client's fixed texts: event names, parameter keys, markers, formats, storage keys,
// object names and log lines. The tests' server and the tests read the same constants, so a key
// changed here changes on both sides; the tests hold each text to its greatest allowed length.
public static class VanturaTexts
{
    // --- Parameters every report carries, in this order ----------------------------------------
    public const string ApplicationIdKey = "a";
    public const string UserIdKey = "u";
    public const string TimeKey = "t";
    public const string DefaultUserKey = "d";
    public const string PlatformKey = "pl";
    public const string PlatformMarker = "io";
    public const string VersionKey = "ver";
    public const string ClientVersion = "2.1.0";

    // Session id under session events, and under explicit events.
    public const string SessionIdKey = "s";
    public const string ExplicitSessionIdKey = "sid";

    // --- Session events ----------------------------------------------------------------------
    public const string InstanceKey = "i";
    public const string TimeZoneKey = "z";
    public const string SequenceKey = "q";
    public const string ClickKey = "c";
    public const string TotalClickKey = "k";
    public const string FirstZeroKey = "x";
    public const string SecondZeroKey = "y";
    public const string ModeKey = "m";
    public const string IntervalKey = "n";
    public const string StartKey = "b";
    public const string PauseKey = "p";
    public const int RunningMode = 9;

    public const string SessionStartName = "sessionStart";
    public const string PageName = "sessionPage";
    public const string RunningName = "sessionRunning";
    public const string PauseName = "sessionPause";
    public const string ResumeName = "sessionResume";

    // --- Explicit events (recorded by the game) ----------------------------------------------
    public const string CounterName = "counter";
    public const string CounterIdKey = "o";
    public const string ValueKey = "va";

    public const string PathName = "pathStep";
    public const string SecondValueKey = "vb";
    public const string ThirdValueKey = "vc";

    public const string MessageName = "messageSeen";
    public const string MessageIdKey = "id";
    public const string MessageKindKey = "mk";
    public const string MessageKind = "inbox";

    public const string PurchaseName = "purchase";
    public const string ScoreName = "score";
    public const string TimingName = "timing";
    public const string StateName = "stateChange";

    // The small event: the value array's three keys per element, made with the element's index.
    public const string SmallEventName = "trade";
    public const string SmallKindKey = "tk";
    public const string ElementTextFormat = "e{0}t";
    public const string ElementAmountFormat = "e{0}a";
    public const string ElementKindFormat = "e{0}k";
    public const string SmallCountKey = "nc";
    public const string SmallLastKey = "lv";

    // The user-information event: the large event, and the push token form.
    public const string UserInfoName = "userInfo";
    public const string UserInfoMarkerKey = "ui";
    public const string UserInfoMarker = "user";
    public const string TokenKey = "token";
    public static readonly string[] LargeEventKeys = { "nm", "em", "sx", "ag", "c1", "c2", "c3", "it" };

    // The value of the small event's array: its text form shows amount, text and kind.
    public const string ValueTextFormat = "{0} {1} ({2})";

    // --- Messaging requests --------------------------------------------------------------------
    public const string FrameRequestName = "frame";
    public const string FrameIdKey = "f";

    // --- Messaging frames: the definition's keys (one character each) --------------------------
    public const string FrameAdsKey = "a";
    public const string FrameLocationKey = "l";
    public const string FrameBackgroundKey = "b";
    public const string FrameCloseKey = "c";
    public const string FrameExpirationKey = "e";
    public const string FrameNoteKey = "n";
    // Inside the ad content.
    public const string FrameTargetKey = "t";
    public const string FrameImageKey = "i";
    public const string FramePreClickKey = "p";
    public const string FramePostClickKey = "q";
    public const string FrameImpressionKey = "m";
    public const string FrameCloseAddressKey = "c";
    // Rectangles and offsets, and the background's orientation and two offsets.
    public const string FrameXKey = "x";
    public const string FrameYKey = "y";
    public const string FrameHeightKey = "h";
    public const string FrameWidthKey = "w";
    public const string FrameOrientationKey = "o";
    public const string FramePortraitOffsetKey = "p";
    public const string FrameLandscapeOffsetKey = "l";

    // A text member holding this counts as absent.
    public const string FrameNoText = "none";
    public const string FrameLandscapeText = "landscape";
    public const string FramePortraitText = "portrait";

    // The three pictures' object names (each followed by the frame id) and the method that hands
    // the frame to their click handlers.
    public const string FrameBackgroundPrefix = "VanturaBg_";
    public const string FrameAdPrefix = "Ad_";
    public const string FrameClosePrefix = "Close_";
    public const string FrameAttachMethod = "SetFrame";

    // Click targets: a target holding one of the action texts is a message to a game object,
    // "{m}://Receiver.Method()" (result 2) or "{a}://Receiver.Method()" (result 1); any other
    // target is an address for the system browser. The braces cannot stand unescaped in an http
    // address, so no web address is taken for an action.
    public const string FrameMessageAction = "{m}";
    public const string FrameAllowedAction = "{a}";
    public const int FrameActionPrefixLength = 6;
    public const string FrameCallSuffix = "()";
    public const string FrameReceiverSeparator = ".";
    public const string FrameDefaultReceiver = "VanturaAds";
    public const string FrameClickFormat = "x={0}&y={1}";
    public const string FrameResultFormat = "r={0}";
    public const int FrameResultMessage = 2;
    public const int FrameResultAllowed = 1;
    public const int FrameResultRefused = -3;

    // Frame log lines.
    public const string FrameMissingKey = "The frame definition lacks a key: {0}";
    public const string FrameWrongKind = "The frame definition holds a value of the wrong kind: {0}";
    public const string FrameInvalid = "The frame definition could not be read: {0}";
    public const string FrameNegativeSize = "a picture's size is negative";
    public const string FrameNegativeExpiration = "the expiration is negative";
    public const string FramePictureUnknown = "A picture arrived for an address the frame does not wait for: {0}";
    public const string FramePictureUnreadable = "A frame picture could not be decoded: {0}";
    public const string FrameReloading = "Reloading frame {0}";
    public const string FrameClosing = "Closing frame {0}";
    public const string FrameNoSender = "No request sender: frame {0} is not loaded";
    public const string FrameShown = "Showing frame {0}";
    public const string FrameAddressRefused = "A frame's click target is not an http(s) address and is not opened: {0}";
    public const string FrameActionRefused = "A frame's action is not allowed: {0}";
    public const string FrameActionMalformed = "A frame's action target is malformed: {0}";
    public const string FrameNoReceiver = "A frame's action names no game object in the scene: {0}";

    // --- Address building --------------------------------------------------------------------
    public const string QueryMarker = "?";
    public const string PairSeparator = "&";
    public const string ParameterFormat = "{0}{1}={2}";

    // --- Storage -------------------------------------------------------------------------------
    public const string LastReportKey = "vantura.lastReport";
    public const string SessionIdStorageKey = "vantura.sessionId";
    public const string DeviceUuidKey = "vantura.deviceUuid";
    public const string QueueStorageKey = "vantura.pendingRequests";

    // --- Identity ------------------------------------------------------------------------------
    public const string UserIdPrefix = "orvelplayer_";
    public const string EpochTimeFormat = "D";
    public const string IdFormat = "D";

    // --- Objects, methods and settings -------------------------------------------------------
    public const string PushBridgeObjectName = "VanturaPushBridge";
    public const string HeartbeatMethod = "Heartbeat";
    public const string SettingsFileName = "ServicesSettings.json";
    public const string SettingsSection = "vantura";
    public const string WebStartFunction = "vanturaStartSession";

    // --- Log lines -----------------------------------------------------------------------------
    public const string LogPrefixFormat = "[{0:HH:mm:ss.fff}] ";
    public const string SecondSessionWarning = "A second VanturaSession was created; its game object is destroyed";
    public const string MinutesSinceReport = "Minutes since the last report: {0}";
    public const string WebPlayerStart = "Starting the session in the web page";
    public const string HeartbeatStarted = "Heartbeat every 60 seconds";
    public const string QuitLine = "Application quits";
    public const string Sending = "Sending {0} (attempt {1})";
    public const string Sent = "Report delivered";
    public const string SendFailed = "Report failed: {0}";
    public const string RetryIn = "Retrying in {0} seconds";
    public const string Dropped = "Report dropped after {0} attempts: {1}";
    public const string CallbackFailed = "The completion of {0} failed: {1}";
    public const string NoBaseAddress = "No base address is set for this kind of report; reports are dropped";
    public const string StoreFailed = "Could not store {0}: {1}; the client's values are kept in memory, and later stores are tried without another line until one works";
    public const string StoredQueueUnreadable = "The stored reports could not be read and are ignored: {0}";
    public const string StorageUnreadable = "The stored value of {0} could not be read and is ignored";
    public const string SettingsUnreadable = "The services settings could not be read: {0}";
    public const string TokenUpdated = "Push token updated: {0}";
    public const string PushClicked = "Push notification opened: {0}";
    public const string PushAddressRefused = "A push notification's address is not an allowed http(s) address and is not requested";
    public const string PluginMissing = "The native push plug-in has no entry point {0}";
    public const string NoSessionForPush = "No analytics session: the push report is not sent";
    public const string NoDeviceId = "The device id is unavailable; a stored one is used";
    public const string MaskedToken = "{0}... ({1} characters)";
}
