#include "PlatformDependent/iOS/GameCenter.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

#include "External/iOS/GameKit.h"
#include "External/iOS/NSLog.h"
#include "External/iOS/UIDevice.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ExportGenerated/iPhonePlayer-armv7/ScriptingShellServices.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingValueTypeLayouts.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

namespace
{
    const std::int32_t kNoArgument = -1000;
    const int kBlankImageSize = 76;
    const int kARGB32 = 5;

    // --- The two queues ---------------------------------------------------------------------

    struct Answer
    {
        const char* method;
        std::int32_t value;
    };

    struct Queues
    {
        std::mutex lock;
        std::deque<std::function<void()>> work;
        std::deque<Answer> answers;
    };

    Queues& TheQueues()
    {
        static Queues queues;
        return queues;
    }

    // From a completion handler, on any thread: the rest of its work runs on the main thread.
    void PostToMain(std::function<void()> work)
    {
        Queues& queues = TheQueues();
        std::lock_guard<std::mutex> lock(queues.lock);
        queues.work.push_back(std::move(work));
    }

    void QueueAnswer(const char* method, std::int32_t value)
    {
        Queues& queues = TheQueues();
        std::lock_guard<std::mutex> lock(queues.lock);
        queues.answers.push_back(Answer{method, value});
    }

    std::unique_ptr<GameCenterBridge> gBridge;
    // Achievement identifier -> the service's achievement; absent until the first load or report.
    std::unique_ptr<std::map<std::string, GKAchievement>> gAchievementCache;
    GameCenterCallObserver gObserver = nullptr;

    // --- Calling scripts --------------------------------------------------------------------

    MonoClass* PlatformClass()
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? manager->GetCommonClasses().gameCenterPlatform : nullptr;
    }

    void CallPlatform(const char* method, void** arguments, std::int32_t observed)
    {
        if (gObserver != nullptr)
            gObserver(method, observed);
        if (MonoClass* klass = PlatformClass())
            CallStaticMethodOfClass(klass, method, arguments);
    }

    void CallInt(const char* method, std::int32_t value)
    {
        void* arguments[] = {&value};
        CallPlatform(method, value == kNoArgument ? nullptr : arguments, value);
    }

    void CallObject(const char* method, MonoObject* value)
    {
        void* arguments[] = {value};
        CallPlatform(method, arguments, kNoArgument);
    }

    void CallObjectAt(const char* method, MonoObject* value, std::int32_t index)
    {
        void* arguments[] = {value, &index};
        CallPlatform(method, arguments, index);
    }

    void CallRecordAt(const char* method, MonoObject* boxedRecord, std::int32_t index)
    {
        if (boxedRecord == nullptr)
            return;
        void* arguments[] = {mono_object_unbox(boxedRecord), &index};
        CallPlatform(method, arguments, index);
    }

    void InvokeOn(MonoObject* target, const char* method, void* argument)
    {
        MonoMethod* found = mono_class_get_method_from_name(mono_object_get_class(target), method, 1);
        if (found == nullptr)
        {
            ErrorString(std::string("Couldn't call method ") + method + " of the leaderboard request because it wasn't found.");
            return;
        }
        void* arguments[] = {argument};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(found, target, arguments, &exception);
        if (exception != nullptr)
            ErrorString(std::string("The leaderboard request's ") + method + " raised an exception.");
    }

    // --- Records at the runtime's layout -----------------------------------------------------

    struct RecordLayout
    {
        MonoClass* klass = nullptr;
        std::vector<int> offsets;
        int elementSize = 0;
    };

    enum RecordKind { kUserProfile, kAchievementDescription, kAchievement, kScore, kRecordKindCount };

    const std::vector<const char*>& FieldNames(RecordKind kind)
    {
        static const std::vector<const char*> names[kRecordKindCount] = {
            {"userName", "userID", "isFriend", "image"},
            {"identifier", "title", "image", "achievedDescription", "unachievedDescription", "hidden", "points"},
            {"identifier", "percentCompleted", "completed", "hidden", "lastReportedDate"},
            {"category", "valueLow", "valueHigh", "date", "formattedValue", "playerID", "rank"},
        };
        return names[kind];
    }

    MonoClass* RecordClass(RecordKind kind)
    {
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            return nullptr;
        const CommonScriptingClasses& classes = manager->GetCommonClasses();
        switch (kind)
        {
            case kUserProfile: return classes.gcUserProfileData;
            case kAchievementDescription: return classes.gcAchievementDescriptionData;
            case kAchievement: return classes.gcAchievementData;
            case kScore: return classes.gcScoreData;
            default: return nullptr;
        }
    }

    // The layout of the record class as loaded now; looked up again only when the assemblies
    // were reloaded. Null when the class or one of its fields is missing.
    const RecordLayout* Layout(RecordKind kind)
    {
        static RecordLayout layouts[kRecordKindCount];
        MonoClass* klass = RecordClass(kind);
        if (klass == nullptr)
            return nullptr;
        RecordLayout& layout = layouts[kind];
        if (layout.klass != klass)
        {
            layout = RecordLayout();
            for (const char* field : FieldNames(kind))
            {
                const int offset = ManagedRecordFieldOffset(klass, field);
                if (offset < 0)
                {
                    ErrorString(std::string("The game-service record ") + mono_class_get_name(klass) + " has no field " + field + ".");
                    return nullptr;
                }
                layout.offsets.push_back(offset);
            }
            std::uint32_t alignment = 0;
            layout.elementSize = mono_class_value_size(klass, &alignment);
            layout.klass = klass;
        }
        return &layout;
    }

    class RecordWriter
    {
    public:
        RecordWriter(const RecordLayout& layout, char* data) : m_Layout(layout), m_Data(data) {}
        void Ref(int field, void* value) { mono_gc_wbarrier_generic_store(m_Data + m_Layout.offsets[field], static_cast<MonoObject*>(value)); }
        void Text(int field, const std::string& value) { Ref(field, StdStringToManagedString(value)); }
        void Int(int field, std::int32_t value) { std::memcpy(m_Data + m_Layout.offsets[field], &value, sizeof(value)); }
        void Double(int field, double value) { std::memcpy(m_Data + m_Layout.offsets[field], &value, sizeof(value)); }

    private:
        const RecordLayout& m_Layout;
        char* m_Data;
    };

    MonoObject* NewRecord(RecordKind kind, const std::function<void(RecordWriter&)>& fill)
    {
        const RecordLayout* layout = Layout(kind);
        if (layout == nullptr)
            return nullptr;
        MonoObject* boxed = mono_object_new(mono_domain_get(), layout->klass);
        RecordWriter writer(*layout, static_cast<char*>(mono_object_unbox(boxed)));
        fill(writer);
        return boxed;
    }

    MonoArray* NewRecordArray(RecordKind kind, std::size_t count, const std::function<void(RecordWriter&, std::size_t)>& fill)
    {
        const RecordLayout* layout = Layout(kind);
        if (layout == nullptr)
            return nullptr;
        MonoArray* array = mono_array_new(mono_domain_get(), layout->klass, count);
        const int elementSize = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
        for (std::size_t i = 0; i < count; ++i)
        {
            RecordWriter writer(*layout, mono_array_addr_with_size(array, elementSize, i));
            fill(writer, i);
        }
        return array;
    }

    std::int32_t Seconds(double since1970) { return static_cast<std::int32_t>(since1970); }

    void FillScore(RecordWriter& record, const GKScore& score)
    {
        const std::uint64_t bits = static_cast<std::uint64_t>(score.value);
        record.Text(0, score.category);
        record.Int(1, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu)));
        record.Int(2, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32)));
        record.Int(3, Seconds(score.date));
        record.Text(4, score.formattedValue);
        record.Text(5, score.playerID);
        record.Int(6, score.rank);
    }

    // --- Images -----------------------------------------------------------------------------

    MonoObject* NewImageTexture(int width, int height, const GKImage* image)
    {
        Texture2D* texture = NewObjectWithLabel<Texture2D>(kMemBaseObject);
        AllocateAndRegisterInstanceID(texture);
        texture->Reset();
        if (!texture->InitTexture(width, height, kARGB32, 0, 1))
        {
            DestroySingleObject(texture);
            return nullptr;
        }
        if (image != nullptr && !image->png.empty())
            DecodeImageIntoTexture(*texture, image->png.data(), image->png.size(), false, 0);
        return GetManagedWrapper(texture);
    }

    MonoObject* BlankImage() { return NewImageTexture(kBlankImageSize, kBlankImageSize, nullptr); }

    MonoObject* ConvertImage(const GKImage& image)
    {
        return NewImageTexture(static_cast<int>(image.width), static_cast<int>(image.height), &image);
    }

    MonoObject* ConvertPhoto(const GKImageRef& photo, const GKErrorRef& error)
    {
        if (error != nullptr)
        {
            PrintConsole("Failed to download image: %s\n", error->localizedDescription.c_str());
            if (error->domain == GKErrorDomain && error->code == GKErrorCommunicationsFailure)
                PrintConsole("The user probably does not have a profile photo set up\n");
        }
        if (photo == nullptr)
            return BlankImage();
        if (error != nullptr)
            PrintConsole("Using cached image\n");
        return ConvertImage(*photo);
    }

    // --- System version ---------------------------------------------------------------------

    bool SystemAtLeast(const std::string& version, const std::string& wanted)
    {
        std::istringstream have(version), want(wanted);
        for (;;)
        {
            std::string a, b;
            const bool moreHave = static_cast<bool>(std::getline(have, a, '.'));
            const bool moreWant = static_cast<bool>(std::getline(want, b, '.'));
            if (!moreHave && !moreWant)
                return true;
            const long x = moreHave ? std::strtol(a.c_str(), nullptr, 10) : 0;
            const long y = moreWant ? std::strtol(b.c_str(), nullptr, 10) : 0;
            if (x != y)
                return x > y;
        }
    }

    bool SystemFive() { return SystemAtLeast(UIDevice::currentDevice().systemVersion(), "5.0"); }

    // --- Players ----------------------------------------------------------------------------

    void TriggerUsers(int condition)
    {
        if (condition == 1)
            QueueAnswer("TriggerFriendsCallbackWrapper", 1);
        else
            QueueAnswer("TriggerUsersCallbackWrapper", kNoArgument);
    }

    void ProcessUsers(const std::vector<GKPlayer>& players, int condition)
    {
        const bool friends = condition == 1;
        const std::int32_t count = static_cast<std::int32_t>(players.size());
        const bool photos = SystemFive();
        CallInt(friends ? "ClearFriends" : "ClearUsers", count);
        // The photos of this batch; a later batch has its own count.
        auto loaded = std::make_shared<std::int32_t>(0);
        for (std::int32_t i = 0; i < count; ++i)
        {
            const GKPlayer& player = players[i];
            MonoObject* image = photos ? nullptr : BlankImage();
            MonoObject* record = NewRecord(kUserProfile, [&](RecordWriter& w) {
                w.Text(0, player.alias());
                w.Text(1, player.playerID());
                w.Int(2, player.isFriend() ? 1 : 0);
                w.Ref(3, image);
            });
            CallRecordAt(friends ? "SetFriends" : "SetUser", record, i);
            if (photos)
                player.loadPhotoForSize(GKPhotoSizeSmall, [friends, i, count, loaded, condition](GKImageRef photo, GKErrorRef error) {
                    PostToMain([=] {
                        CallObjectAt(friends ? "SetFriendImage" : "SetUserImage", ConvertPhoto(photo, error), i);
                        if (++*loaded == count)
                            TriggerUsers(condition);
                    });
                });
        }
        if (count == 0 || !photos)
            TriggerUsers(condition);
    }

    void LoadUsersWithCondition(const std::vector<std::string>* identifiers, int condition)
    {
        if (identifiers == nullptr)
        {
            TriggerUsers(condition);
            return;
        }
        GKPlayer::loadPlayersForIdentifiers(identifiers, [condition](std::shared_ptr<const std::vector<GKPlayer>> players, GKErrorRef error) {
            PostToMain([=] {
                if (error != nullptr || players == nullptr)
                {
                    PrintConsole("Error while loading user list\n");
                    TriggerUsers(condition);
                }
                else
                    ProcessUsers(*players, condition);
            });
        });
    }

    // --- Achievements -----------------------------------------------------------------------

    std::string DateText(double seconds)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.0f", seconds);
        return text;
    }

    void ReportWithCache(const std::string& identifier, double percent, bool showBanner)
    {
        std::map<std::string, GKAchievement>& cache = *gAchievementCache;
        PrintConsole("Looking for %s, cache count is %d\n", identifier.c_str(), static_cast<int>(cache.size()));
        auto found = cache.find(identifier);
        if (found != cache.end())
        {
            GKAchievement& cached = found->second;
            if (cached.percentComplete() >= 100.0 || cached.percentComplete() >= percent)
            {
                PrintConsole("Already reported %s\n", identifier.c_str());
                QueueAnswer("ProgressCallbackWrapper", 0);
                return;
            }
            cached.setPercentComplete(percent);
        }
        else
        {
            GKAchievement created(identifier);
            created.setPercentComplete(percent);
            if (SystemFive())
                created.setShowsCompletionBanner(showBanner);
            found = cache.emplace(identifier, created).first;
        }
        PrintConsole("Reporting achievement %s, with %f\n", identifier.c_str(), percent);
        found->second.reportAchievementWithCompletionHandler([](GKErrorRef error) {
            QueueAnswer("ProgressCallbackWrapper", error == nullptr ? 1 : 0);
        });
    }

    // --- Scores -----------------------------------------------------------------------------

    MonoArray* ScoreArray(const std::vector<GKScore>* scores)
    {
        const std::size_t count = scores != nullptr ? scores->size() : 0;
        return NewRecordArray(kScore, count, [&](RecordWriter& w, std::size_t i) { FillScore(w, (*scores)[i]); });
    }
}

// --- The weak managed target of a leaderboard request ------------------------------------------

struct GcLeaderboardBridge::Target
{
    std::uint32_t handle = 0;
    ~Target()
    {
        if (handle != 0)
            mono_gchandle_free(handle);
    }
    MonoObject* Object() const { return handle != 0 ? mono_gchandle_get_target(handle) : nullptr; }
};

namespace
{
    void LoadBoard(const std::shared_ptr<GKLeaderboard>& board, std::weak_ptr<GcLeaderboardBridge::Target> target, bool scripted)
    {
        board->loadScoresWithCompletionHandler([board, target, scripted](std::shared_ptr<const std::vector<GKScore>> scores, GKErrorRef error) {
            PostToMain([=] {
                std::shared_ptr<GcLeaderboardBridge::Target> request = target.lock();
                // A request disposed of meanwhile has nobody left to answer.
                if (scripted && request == nullptr)
                    return;
                MonoArray* array = ScoreArray(error == nullptr ? scores.get() : nullptr);
                if (error != nullptr)
                {
                    NSLog("Failed to load scores %s\n", error->localizedDescription.c_str());
                    if (scripted)
                        QueueAnswer("LeaderboardCallbackWrapper", 0);
                }
                else
                {
                    for (std::size_t i = 0; scores != nullptr && i < scores->size(); ++i)
                    {
                        const GKScore& score = (*scores)[i];
                        NSLog("Nr %d: %s - %s - %s\n", static_cast<int>(i), score.playerID.c_str(), score.formattedValue.c_str(), DateText(score.date).c_str());
                    }
                    if (scripted)
                    {
                        if (MonoObject* managed = request->Object())
                        {
                            InvokeOn(managed, "SetScores", array);
                            if (std::shared_ptr<const GKScore> local = board->localPlayerScore())
                            {
                                MonoObject* record = NewRecord(kScore, [&](RecordWriter& w) { FillScore(w, *local); });
                                if (record != nullptr)
                                    InvokeOn(managed, "SetLocalScore", mono_object_unbox(record));
                            }
                            else
                                PrintConsole("No local player score found\n");
                            std::uint32_t maxRange = board->maxRange();
                            InvokeOn(managed, "SetMaxRange", &maxRange);
                            InvokeOn(managed, "SetTitle", StdStringToManagedString(board->title()));
                        }
                        QueueAnswer("LeaderboardCallbackWrapper", 1);
                    }
                }
                if (!scripted)
                    CallObject("ScoreLoaderCallbackWrapper", reinterpret_cast<MonoObject*>(array));
            });
        });
    }
}

// --- GameCenterBridge ----------------------------------------------------------------------------

GameCenterBridge::GameCenterBridge()
{
    m_Available = GKServiceState::isPresent() && SystemAtLeast(UIDevice::currentDevice().systemVersion(), "4.1");
    if (!m_Available)
        PrintConsole("Warning, GameCenter is not supported on this device\n");
}

GameCenterBridge& GameCenterBridge::Instance()
{
    if (gBridge == nullptr)
        gBridge.reset(new GameCenterBridge());
    return *gBridge;
}

void GameCenterBridge::ResetForTesting()
{
    if (gBridge != nullptr && gBridge->m_UserImageHandle != 0)
        mono_gchandle_free(gBridge->m_UserImageHandle);
    gBridge.reset();
    gAchievementCache.reset();
    Queues& queues = TheQueues();
    std::lock_guard<std::mutex> lock(queues.lock);
    queues.work.clear();
    queues.answers.clear();
}

void GameCenterBridge::QueueScriptAnswer(const char* method, std::int32_t value) { QueueAnswer(method, value); }

void GameCenterBridge::SetCallObserverForTesting(GameCenterCallObserver observer) { gObserver = observer; }

std::size_t GameCenterBridge::PendingAnswerCount() const
{
    Queues& queues = TheQueues();
    std::lock_guard<std::mutex> lock(queues.lock);
    return queues.answers.size();
}

void GameCenterBridge::AuthenticateLocalPlayer()
{
    if (!m_Available)
    {
        CallInt("AuthenticateCallbackWrapper", 0);
        return;
    }
    GKLocalPlayer& player = GKLocalPlayer::localPlayer();
    if (player.isAuthenticated())
    {
        CallInt("AuthenticateCallbackWrapper", 1);
        return;
    }
    player.authenticateWithCompletionHandler([](GKErrorRef error) {
        PostToMain([error] {
            GKLocalPlayer& local = GKLocalPlayer::localPlayer();
            if (!local.isAuthenticated())
            {
                PrintConsole("Failed to authenticate local user %s\n", error != nullptr ? error->localizedDescription.c_str() : "");
                QueueAnswer("AuthenticateCallbackWrapper", 0);
                return;
            }
            if (SystemFive())
            {
                PrintConsole("User authenticated (>iOS5)\n");
                local.loadPhotoForSize(GKPhotoSizeSmall, [](GKImageRef photo, GKErrorRef photoError) {
                    PostToMain([photo, photoError] {
                        GameCenterBridge& bridge = GameCenterBridge::Instance();
                        if (bridge.m_UserImageHandle != 0)
                            mono_gchandle_free(bridge.m_UserImageHandle);
                        MonoObject* image = ConvertPhoto(photo, photoError);
                        bridge.m_UserImageHandle = image != nullptr ? mono_gchandle_new(image, false) : 0;
                        QueueAnswer("AuthenticateCallbackWrapper", 1);
                    });
                });
            }
            else
            {
                PrintConsole("User authenticated\n");
                GameCenterBridge& bridge = GameCenterBridge::Instance();
                if (bridge.m_UserImageHandle != 0)
                    mono_gchandle_free(bridge.m_UserImageHandle);
                MonoObject* image = BlankImage();
                bridge.m_UserImageHandle = image != nullptr ? mono_gchandle_new(image, false) : 0;
                QueueAnswer("AuthenticateCallbackWrapper", 1);
            }
        });
    });
}

bool GameCenterBridge::IsAuthenticated() const { return m_Available && GKLocalPlayer::localPlayer().isAuthenticated(); }
std::string GameCenterBridge::GetUserName() const { return m_Available ? GKLocalPlayer::localPlayer().alias() : std::string(); }
std::string GameCenterBridge::GetUserID() const { return m_Available ? GKLocalPlayer::localPlayer().playerID() : std::string(); }
bool GameCenterBridge::IsUnderage() const { return m_Available && GKLocalPlayer::localPlayer().isUnderage(); }

MonoObject* GameCenterBridge::GetUserImage()
{
    MonoObject* stored = m_UserImageHandle != 0 ? mono_gchandle_get_target(m_UserImageHandle) : nullptr;
    if (IsAuthenticated() && stored != nullptr)
        return stored;
    if (m_UserImageHandle != 0)
        mono_gchandle_free(m_UserImageHandle);
    MonoObject* image = BlankImage();
    m_UserImageHandle = image != nullptr ? mono_gchandle_new(image, false) : 0;
    return image;
}

void GameCenterBridge::LoadFriends()
{
    if (!IsAuthenticated())
    {
        PrintConsole("Must authenticate first\n");
        CallInt("FriendsCallbackWrapper", 0);
        return;
    }
    GKLocalPlayer::localPlayer().loadFriendsWithCompletionHandler([](std::shared_ptr<const std::vector<std::string>> identifiers, GKErrorRef) {
        PostToMain([identifiers] { LoadUsersWithCondition(identifiers.get(), 1); });
    });
}

void GameCenterBridge::LoadUsers(const std::vector<std::string>* playerIDs)
{
    LoadUsersWithCondition(playerIDs, 0);
}

void GameCenterBridge::LoadAchievementDescriptions()
{
    GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(
        [](std::shared_ptr<const std::vector<GKAchievementDescription>> descriptions, GKErrorRef error) {
            PostToMain([descriptions, error] {
                if (error != nullptr || descriptions == nullptr)
                {
                    NSLog("Failed to load achievement descriptions %s\n", error != nullptr ? error->localizedDescription.c_str() : "");
                    QueueAnswer("ClearAchievementDescriptions", 0);
                    QueueAnswer("TriggerAchievementDescriptionCallback", kNoArgument);
                    return;
                }
                const std::int32_t count = static_cast<std::int32_t>(descriptions->size());
                if (count == 0)
                {
                    PrintConsole("Achievement description loading was successful but none were returned\n");
                    QueueAnswer("TriggerAchievementDescriptionCallback", kNoArgument);
                    return;
                }
                CallInt("ClearAchievementDescriptions", count);
                auto loaded = std::make_shared<std::int32_t>(0);
                for (std::int32_t i = 0; i < count; ++i)
                {
                    const GKAchievementDescription& description = (*descriptions)[i];
                    MonoObject* record = NewRecord(kAchievementDescription, [&](RecordWriter& w) {
                        w.Text(0, description.identifier);
                        w.Text(1, description.title);
                        w.Ref(2, nullptr);
                        w.Text(3, description.achievedDescription);
                        w.Text(4, description.unachievedDescription);
                        w.Int(5, description.hidden ? 1 : 0);
                        w.Int(6, description.maximumPoints);
                    });
                    CallRecordAt("SetAchievementDescription", record, i);
                    description.loadImageWithCompletionHandler([i, count, loaded](GKImageRef image, GKErrorRef imageError) {
                        PostToMain([=] {
                            ++*loaded;
                            if (imageError != nullptr || image == nullptr)
                                PrintConsole("Failed to load achievement image nr %d\n", i);
                            else
                                CallObjectAt("SetAchievementDescriptionImage", ConvertImage(*image), i);
                            if (*loaded == count)
                                QueueAnswer("TriggerAchievementDescriptionCallback", kNoArgument);
                        });
                    });
                }
            });
        });
}

void GameCenterBridge::LoadAchievements()
{
    GKAchievement::loadAchievementsWithCompletionHandler([](std::shared_ptr<const std::vector<GKAchievement>> achievements, GKErrorRef error) {
        PostToMain([achievements, error] {
            if (error != nullptr || achievements == nullptr)
            {
                NSLog("Failed to load achievements %s\n", error != nullptr ? error->localizedDescription.c_str() : "");
                CallObject("AchievementCallbackWrapper", reinterpret_cast<MonoObject*>(NewRecordArray(kAchievement, 0, nullptr)));
                return;
            }
            PrintConsole("Achievements loaded %d\n", static_cast<int>(achievements->size()));
            gAchievementCache = std::make_unique<std::map<std::string, GKAchievement>>();
            MonoArray* array = NewRecordArray(kAchievement, achievements->size(), [&](RecordWriter& w, std::size_t i) {
                const GKAchievement& achievement = (*achievements)[i];
                NSLog("Nr %d: %s - %d - %s\n", static_cast<int>(i), achievement.identifier().c_str(), achievement.isCompleted() ? 1 : 0,
                    DateText(achievement.lastReportedDate()).c_str());
                (*gAchievementCache)[achievement.identifier()] = achievement;
                w.Text(0, achievement.identifier());
                w.Double(1, achievement.percentComplete());
                w.Int(2, achievement.isCompleted() ? 1 : 0);
                w.Int(3, achievement.isHidden() ? 1 : 0);
                w.Int(4, Seconds(achievement.lastReportedDate()));
            });
            CallObject("AchievementCallbackWrapper", reinterpret_cast<MonoObject*>(array));
        });
    });
}

void GameCenterBridge::ReportProgress(const std::string& identifier, double percent)
{
    const bool showBanner = m_ShowDefaultBanner;
    if (gAchievementCache != nullptr)
    {
        ReportWithCache(identifier, percent, showBanner);
        return;
    }
    GKAchievement::loadAchievementsWithCompletionHandler([identifier, percent, showBanner](std::shared_ptr<const std::vector<GKAchievement>> achievements, GKErrorRef error) {
        PostToMain([=] {
            if (error != nullptr || achievements == nullptr)
            {
                PrintConsole("Failed to populate achievement cache\n");
                QueueAnswer("ProgressCallbackWrapper", 0);
                return;
            }
            // A report queued behind another one finds the cache that report built and updated.
            if (gAchievementCache == nullptr)
            {
                gAchievementCache = std::make_unique<std::map<std::string, GKAchievement>>();
                for (const GKAchievement& achievement : *achievements)
                {
                    PrintConsole("Adding to cache %s - %f\n", achievement.identifier().c_str(), achievement.percentComplete());
                    (*gAchievementCache)[achievement.identifier()] = achievement;
                }
            }
            ReportWithCache(identifier, percent, showBanner);
        });
    });
}

void GameCenterBridge::ResetAllAchievements()
{
    GKAchievement::resetAchievementsWithCompletionHandler([](GKErrorRef error) {
        QueueAnswer("TriggerResetAchievementCallback", error == nullptr ? 1 : 0);
    });
}

void GameCenterBridge::ReportScore(std::int64_t value, const std::string& category)
{
    GKScore score;
    score.category = category;
    score.value = value;
    score.reportScoreWithCompletionHandler([](GKErrorRef error) { QueueAnswer("ScoreCallbackWrapper", error == nullptr ? 1 : 0); });
}

void GameCenterBridge::LoadScores(const std::string& category)
{
    auto board = std::make_shared<GKLeaderboard>();
    board->category = category;
    board->timeScope = GKLeaderboardTimeScopeAllTime;
    board->range = GKRange{1, 1};
    LoadBoard(board, std::weak_ptr<GcLeaderboardBridge::Target>(), false);
}

namespace
{
    UIViewController* RootViewController()
    {
        return ShellRootViewController();
    }

    // The screen stays with the service until it finishes; then it is dismissed and let go.
    void PresentScreen(const std::shared_ptr<GKServiceViewController>& screen)
    {
        std::weak_ptr<GKServiceViewController> weak = screen;
        screen->delegate = [weak](GKServiceViewController& finished) { finished.dismissAnimated(true); };
        GKServiceState::keepScreen(screen);
        screen->presentFrom(RootViewController(), true);
    }
}

void GameCenterBridge::ShowAchievementsUI()
{
    PresentScreen(std::make_shared<GKAchievementViewController>());
}

void GameCenterBridge::ShowLeaderboardUI()
{
    PresentScreen(std::make_shared<GKLeaderboardViewController>());
}

void GameCenterBridge::ShowSpecificLeaderboardUI(const std::string& category, int timeScope)
{
    auto screen = std::make_shared<GKLeaderboardViewController>();
    screen->category = category;
    screen->categorySet = true;
    screen->timeScope = timeScope;
    screen->timeScopeSet = true;
    PresentScreen(screen);
}

// --- GcLeaderboardBridge -------------------------------------------------------------------------

GcLeaderboardBridge::GcLeaderboardBridge() : m_Board(std::make_shared<GKLeaderboard>()), m_Target(std::make_shared<Target>()) {}

GcLeaderboardBridge::GcLeaderboardBridge(std::vector<std::string> playerIDs)
    : m_Board(std::make_shared<GKLeaderboard>(std::move(playerIDs))), m_Target(std::make_shared<Target>())
{
}

GcLeaderboardBridge::~GcLeaderboardBridge() = default;

void GcLeaderboardBridge::SetManagedLeaderboard(MonoObject* leaderboard)
{
    if (m_Target->handle != 0)
        mono_gchandle_free(m_Target->handle);
    m_Target->handle = leaderboard != nullptr ? mono_gchandle_new_weakref(leaderboard, false) : 0;
}

void GcLeaderboardBridge::LoadScores(const std::string& category, int from, int count, int playerScope, int timeScope)
{
    m_Board->category = category;
    m_Board->timeScope = timeScope;
    m_Board->playerScope = playerScope;
    m_Board->range = GKRange{from, count};
    LoadBoard(m_Board, m_Target, true);
}

bool GcLeaderboardBridge::IsLoading() const { return m_Board->isLoading(); }

// --- The frame's delivery ------------------------------------------------------------------------

// The work that handlers handed over runs first, in order; then one answer that was waiting when
// the frame came here is delivered.
void DeliverQueuedScriptEvents()
{
    Queues& queues = TheQueues();
    bool haveAnswer;
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queues.lock);
        haveAnswer = !queues.answers.empty();
    }
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(queues.lock);
            work.swap(queues.work);
        }
        if (work.empty())
            break;
        for (std::function<void()>& step : work)
            step();
        work.clear();
    }
    if (!haveAnswer)
        return;
    Answer answer;
    {
        std::lock_guard<std::mutex> lock(queues.lock);
        if (queues.answers.empty())
            return;
        answer = queues.answers.front();
        queues.answers.pop_front();
    }
    if (answer.method != nullptr)
        CallInt(answer.method, answer.value);
}

namespace
{
    // Each frame ends by delivering the plug-ins' queued script events.
    const bool gGameCenterPlayerLoopStepRegistered =
        RegisterPlayerLoopStep(kPlayerLoopDeliverPluginScriptEvents, &DeliverQueuedScriptEvents);
}
