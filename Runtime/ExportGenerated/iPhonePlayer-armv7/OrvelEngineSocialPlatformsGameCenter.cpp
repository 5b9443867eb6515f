// Internal calls of OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform and GcLeaderboard
// over the game-service bridge.
//
// A GcLeaderboard keeps the address of its request (GcLeaderboardBridge) in its nativeLeaderboard
// field. A load on a board that already holds a request disposes of the old one first. Dispose may
// come from the finaliser thread: the request is taken out of the field at once and freed on the
// main thread, where the service's objects and the managed handles are used.

#include <memory>
#include <string>
#include <vector>

#include "PlatformDependent/iOS/GameCenter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Threads/Thread.h"

namespace
{
    // Makes a null managed string an empty text, so the bridge calls below need no null case of
    // their own.
    std::string Text(MonoString* text) { return text != nullptr ? ManagedStringToStdString(text) : std::string(); }

    // Null for a null array; null elements become empty texts.
    std::unique_ptr<std::vector<std::string>> Texts(MonoArray* array)
    {
        if (array == nullptr)
            return nullptr;
        // Held by unique_ptr so that null can stand for "no array", which an empty vector could
        // not be told apart from.
        auto texts = std::make_unique<std::vector<std::string>>();
        const std::size_t count = mono_array_length(array);
        // Nulls keep their place: an array of "a", null, "b" gives three texts, the middle one
        // empty.
        for (std::size_t i = 0; i < count; ++i)
            texts->push_back(Text(mono_array_get(array, MonoString*, i)));
        return texts;
    }

    // Looks the field up by name in the object's runtime class, so the name must match the managed
    // declaration. It needs a non-null self, and gives null if the class has no such field, which
    // both users below test for.
    MonoClassField* RequestField(MonoObject* self)
    {
        return mono_class_get_field_from_name(mono_object_get_class(self), "nativeLeaderboard");
    }

    // Reads the stored address without changing ownership. A null board, a missing field and an
    // empty field all give null, so callers have a single case to handle.
    GcLeaderboardBridge* RequestOf(MonoObject* self)
    {
        MonoClassField* field = self != nullptr ? RequestField(self) : nullptr;
        if (field == nullptr)
            return nullptr;
        // The field is pointer sized, so Mono copies its value into this local, which is null
        // beforehand.
        void* request = nullptr;
        mono_field_get_value(self, field, &request);
        return static_cast<GcLeaderboardBridge*>(request);
    }

    // Only overwrites the address and frees nothing: a request still in the field must be taken
    // out first or its address is lost. Self must not be null.
    void SetRequest(MonoObject* self, GcLeaderboardBridge* request)
    {
        if (MonoClassField* field = RequestField(self))
        {
            void* value = request;
            // For a value-type field Mono expects the address of the value, hence the local and
            // not the request pointer itself.
            mono_field_set_value(self, field, &value);
        }
    }

    // Takes void* so that it can serve as the callback of the release queue. The cast back gives
    // the delete its real type, and the label kMemDefault matches the one the requests are
    // allocated with.
    void FreeRequest(void* request)
    {
        ORVEL_DELETE(static_cast<GcLeaderboardBridge*>(request), kMemDefault);
    }

    void DisposeRequest(MonoObject* self)
    {
        if (self == nullptr)
            return;
        // The address is read before the field is cleared, as it is the only link from the board
        // to the request. With the field already null, a later Dispose finds nothing and does not
        // free the same request twice.
        GcLeaderboardBridge* request = RequestOf(self);
        SetRequest(self, nullptr);
        if (request == nullptr)
            return;
        // On the main thread the request is gone when this returns; from another thread it lives
        // on until the queue runs FreeRequest, though the board no longer refers to it.
        if (CurrentThreadIsMainThread())
            FreeRequest(request);
        else
            ReleaseOnMainThread(&FreeRequest, request);
    }

    // Hands the request over to the board, which owns it from here on through its field. The old
    // request must go first, because storing the new address would overwrite the only reference to
    // it. Self and request must both be non-null.
    void StartRequest(MonoObject* self, GcLeaderboardBridge* request)
    {
        DisposeRequest(self);
        SetRequest(self, request);
        // Links the request back to its board before the callers start the load, so the link is in
        // place when loading begins.
        request->SetManagedLeaderboard(self);
    }

    GameCenterBridge& Bridge() { return GameCenterBridge::Instance(); }
}

// The calls from here on forward to the one shared bridge. Managed strings are converted before
// they are passed, and the loads return nothing, so a script cannot read their results from the
// call itself.
static void GameCenterPlatform_CUSTOM_Internal_Authenticate() { Bridge().AuthenticateLocalPlayer(); }
static ScriptingBool GameCenterPlatform_CUSTOM_Internal_Authenticated() { return Bridge().IsAuthenticated(); }
static MonoString* GameCenterPlatform_CUSTOM_Internal_UserName() { return StdStringToManagedString(Bridge().GetUserName()); }
static MonoString* GameCenterPlatform_CUSTOM_Internal_UserID() { return StdStringToManagedString(Bridge().GetUserID()); }
static ScriptingBool GameCenterPlatform_CUSTOM_Internal_Underage() { return Bridge().IsUnderage(); }
// The bridge already supplies a managed object, so unlike the name and ID it needs no conversion.
static MonoObject* GameCenterPlatform_CUSTOM_Internal_UserImage() { return Bridge().GetUserImage(); }
static void GameCenterPlatform_CUSTOM_Internal_LoadFriends() { Bridge().LoadFriends(); }
static void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions() { Bridge().LoadAchievementDescriptions(); }
static void GameCenterPlatform_CUSTOM_Internal_LoadAchievements() { Bridge().LoadAchievements(); }
// Progress is passed on as given, without clamping.
static void GameCenterPlatform_CUSTOM_Internal_ReportProgress(MonoString* identifier, double progress) { Bridge().ReportProgress(Text(identifier), progress); }
// The score is 64 bits wide, so a value such as 3000000000, too large for a 32-bit signed integer,
// arrives whole.
static void GameCenterPlatform_CUSTOM_Internal_ReportScore(std::int64_t score, MonoString* category) { Bridge().ReportScore(score, Text(category)); }
// Works by category alone and involves no GcLeaderboard, so no request is created or stored here.
static void GameCenterPlatform_CUSTOM_Internal_LoadScores(MonoString* category) { Bridge().LoadScores(Text(category)); }
static void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI() { Bridge().ShowAchievementsUI(); }
static void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI() { Bridge().ShowLeaderboardUI(); }

static void GameCenterPlatform_CUSTOM_Internal_LoadUsers(MonoArray* userIds)
{
    // The local owns the list and frees it on return, so the bridge may use the pointer only
    // during the call. A null array arrives as a null pointer, an empty one as a pointer to an
    // empty list.
    std::unique_ptr<std::vector<std::string>> ids = Texts(userIds);
    Bridge().LoadUsers(ids.get());
}

static void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements() { Bridge().ResetAllAchievements(); }
static void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(ScriptingBool value) { Bridge().ShowDefaultAchievementBanner(value != 0); }

static void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(MonoString* leaderboardID, SInt32 timeScope)
{
    Bridge().ShowSpecificLeaderboardUI(Text(leaderboardID), timeScope);
}

static void GcLeaderboard_CUSTOM_Internal_LoadScores(MonoObject* self, MonoString* category, SInt32 from, SInt32 count, SInt32 playerScope, SInt32 timeScope)
{
    // Tested before anything is allocated: a request made for a null board would have no field to
    // be kept in.
    if (self == nullptr)
        return;
    Bridge();
    GcLeaderboardBridge* request = ORVEL_NEW(GcLeaderboardBridge, kMemDefault)();
    // Stored before loading starts, so Loading and Dispose can already find the request through
    // the board.
    StartRequest(self, request);
    request->LoadScores(Text(category), from, count, playerScope, timeScope);
}

static void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category, SInt32 timeScope, MonoArray* userIds)
{
    if (self == nullptr)
        return;
    Bridge();
    std::unique_ptr<std::vector<std::string>> ids = Texts(userIds);
    // Here a null array and an empty one end up the same, as an empty list, unlike in
    // Internal_LoadUsers. The IDs are given to the constructor, since LoadScores has no parameter
    // for them.
    GcLeaderboardBridge* request = ORVEL_NEW(GcLeaderboardBridge, kMemDefault)(ids != nullptr ? *ids : std::vector<std::string>());
    StartRequest(self, request);
    // Scripts choose only the category and time scope here; the rest is fixed at from 1, count 10
    // and player scope 0.
    request->LoadScores(Text(category), 1, 10, 0, timeScope);
}

// False for a null board, and for one that never started a load or was disposed of, since none of
// these has a request to ask.
static ScriptingBool GcLeaderboard_CUSTOM_Loading(MonoObject* self)
{
    GcLeaderboardBridge* request = RequestOf(self);
    return request != nullptr && request->IsLoading();
}

static void GcLeaderboard_CUSTOM_Dispose(MonoObject* self) { DisposeRequest(self); }

// The texts carry the full namespace and class, which keeps the platform's Internal_LoadScores
// apart from the leaderboard's call of the same name.
static const InternalCallEntry kOrvelEngineSocialPlatformsGameCenter_Calls[] = {
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate", GameCenterPlatform_CUSTOM_Internal_Authenticate),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated", GameCenterPlatform_CUSTOM_Internal_Authenticated),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName", GameCenterPlatform_CUSTOM_Internal_UserName),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID", GameCenterPlatform_CUSTOM_Internal_UserID),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage", GameCenterPlatform_CUSTOM_Internal_Underage),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage", GameCenterPlatform_CUSTOM_Internal_UserImage),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends", GameCenterPlatform_CUSTOM_Internal_LoadFriends),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions", GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements", GameCenterPlatform_CUSTOM_Internal_LoadAchievements),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress", GameCenterPlatform_CUSTOM_Internal_ReportProgress),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore", GameCenterPlatform_CUSTOM_Internal_ReportScore),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores", GameCenterPlatform_CUSTOM_Internal_LoadScores),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI", GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI", GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers", GameCenterPlatform_CUSTOM_Internal_LoadUsers),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements", GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner", GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI", GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores", GcLeaderboard_CUSTOM_Internal_LoadScores),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers", GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading", GcLeaderboard_CUSTOM_Loading),
    ORVEL_INTERNAL_CALL("OrvelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", GcLeaderboard_CUSTOM_Dispose),
};
ORVEL_DEFINE_INTERNAL_CALL_GROUP(OrvelEngineSocialPlatformsGameCenter, kOrvelEngineSocialPlatformsGameCenter_Calls);
