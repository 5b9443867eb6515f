// The social-network, share-sheet and micro-blogging plug-ins, and the push and location calls.
// Unreachable, nobody is logged in, every login, request and dialog answers with its failure and
// every composer with "0" (not sent). A scripted social session answers its token and permissions
// and opens at login. The push calls are journaled; a scripted device token is answered and sent
// to the push listener when notifications are enabled, and a scripted installation identifier is
// answered by the analytics bridge.

#include "External/Plugins/ServicePluginEntryPoints.h"
#include "External/Plugins/ServicePluginsInternal.h"

using namespace ServicePlugins;

namespace
{
    // The text carried by each failed social-network answer below, whether the cause is a missing
    // session, a refused grant or a request that has no scripted success. The composer is the
    // exception: it completes with "0".
    const char* const kNoNetwork = "The social network is not reachable";
    // What the micro-blogging plug-in answers when a request returns nothing at all.
    const char* const kNoTwitterData = "Unknown error. No data returned and no network error occurred";

    // Adds the comma-separated permissions to the session's JSON list of texts.
    void AddPermissions(std::string& permissionsJson, const std::string& permissions)
    {
        // Finds the place to insert, just before the list's last closing bracket. Example: for
        // ["email"] close is 8, and adding "publish,,rsvp" inserts ,"publish","rsvp" there, which
        // gives ["email","publish","rsvp"]. A permission already in the list is not looked for, so
        // it is appended again.
        std::size_t close = permissionsJson.rfind(']');
        if (close == std::string::npos)
        {
            // A text without a closing bracket, such as the empty one, is replaced by an empty
            // list, whose bracket stands at index 1.
            permissionsJson = "[]";
            close = 1;
        }
        // The list is empty when the first character after the opening bracket that isn't white
        // space is the closing one. This decides whether the first added text needs a comma before
        // it.
        bool empty = permissionsJson.find_first_not_of(" \t\r\n", permissionsJson.find('[') + 1) == close;
        std::string added;
        std::size_t start = 0;
        while (start <= permissions.size())
        {
            std::size_t comma = permissions.find(',', start);
            if (comma == std::string::npos)
                comma = permissions.size();
            // Empty pieces, from an empty text, doubled commas or a comma at either end, are
            // skipped. Spaces around a name are kept as part of it.
            if (comma > start)
            {
                // A comma is needed unless this is the first text of a list that was empty: then
                // neither the old list nor the added part has anything before it.
                if (!empty || !added.empty())
                    added += ",";
                added += JsonString(permissions.substr(start, comma - start));
            }
            // For the last piece comma equals the size, so start passes it and the loop ends.
            start = comma + 1;
        }
        permissionsJson.insert(close, added);
    }

    // Shared by both login entry points, which pass their own name so that the journal tells them
    // apart. The requested permissions are only journaled: an opened session gets the scripted
    // ones.
    void Login(const char* name, const char* permissions, const char* urlSchemeSuffix)
    {
        Record(name, {permissions, urlSchemeSuffix});
        {
            // The inner scope releases the lock before Snapshot, which takes the same
            // non-recursive mutex, and before the answer is sent.
            std::lock_guard<std::mutex> lock(StateMutex());
            State& current = GetState();
            // A scripted login is used up by the login it opens, so after a logout the next login
            // fails unless another is scripted. With a session already open it stays pending, and
            // the current token is answered again.
            if (!current.socialLoggedIn && current.socialLoginOpens)
            {
                current.socialLoggedIn = true;
                current.socialLoginOpens = false;
                current.accessToken = current.loginAccessToken;
                current.permissionsJson = current.loginPermissionsJson;
            }
        }
        const State state = Snapshot();
        if (state.socialLoggedIn)
            Answer(kFacebookManager, "sessionOpened", state.accessToken);
        else
            Answer(kFacebookManager, "loginFailed", kNoNetwork);
    }
}

extern "C" void _facebookInit() { Record("_facebookInit"); }

extern "C" char* _facebookGetAppLaunchUrl()
{
    Record("_facebookGetAppLaunchUrl");
    return nullptr;
}

extern "C" void _facebookSetSessionLoginBehavior(std::int32_t behavior) { Record("_facebookSetSessionLoginBehavior", {behavior}); }
extern "C" void _facebookEnableFrictionlessRequests() { Record("_facebookEnableFrictionlessRequests"); }
extern "C" void _facebookRenewCredentialsForAllFacebookAccounts() { Record("_facebookRenewCredentialsForAllFacebookAccounts"); }

// Crosses as one byte, 1 or 0, read from a copy of the state.
extern "C" unsigned char _facebookIsLoggedIn()
{
    Record("_facebookIsLoggedIn");
    return Snapshot().socialLoggedIn ? 1 : 0;
}

extern "C" char* _facebookGetFacebookAccessToken()
{
    Record("_facebookGetFacebookAccessToken");
    // The named copy must outlive the call below, which reads the token through a pointer into it.
    // An open session with an empty token gives an empty text, while no session gives null.
    const State state = Snapshot();
    return CopyResult(state.socialLoggedIn ? &state.accessToken : nullptr);
}

extern "C" char* _facebookGetSessionPermissions()
{
    Record("_facebookGetSessionPermissions");
    const State state = Snapshot();
    return CopyResult(state.socialLoggedIn ? &state.permissionsJson : nullptr);
}

extern "C" void _facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions(const char* permissions, const char* urlSchemeSuffix)
{
    Login("_facebookLoginUsingDeprecatedAuthorizationFlowWithRequestedPermissions", permissions, urlSchemeSuffix);
}

extern "C" void _facebookLoginWithRequestedPermissions(const char* permissions, const char* urlSchemeSuffix)
{
    Login("_facebookLoginWithRequestedPermissions", permissions, urlSchemeSuffix);
}

// Fails even with an open session and grants scripted; those apply to publish permissions only.
extern "C" void _facebookReauthorizeWithReadPermissions(const char* permissions)
{
    Record("_facebookReauthorizeWithReadPermissions", {permissions});
    Answer(kFacebookManager, "reauthorizationFailed", kNoNetwork);
}

extern "C" void _facebookReauthorizeWithPublishPermissions(const char* permissions, std::int32_t defaultAudience)
{
    Record("_facebookReauthorizeWithPublishPermissions", {permissions, defaultAudience});
    // The outcome is settled under the lock and answered after it is released. Unlike a scripted
    // login, the grant isn't used up, so later requests succeed too.
    bool granted = false;
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        State& current = GetState();
        if (current.socialLoggedIn && current.reauthorizationGrants)
        {
            granted = true;
            // Null permissions become the empty text, which adds nothing but still answers
            // success.
            AddPermissions(current.permissionsJson, TextOf(permissions));
        }
    }
    if (granted)
        Answer(kFacebookManager, "reauthorizationSucceeded", "");
    else
        Answer(kFacebookManager, "reauthorizationFailed", kNoNetwork);
}

extern "C" void _facebookLogout()
{
    // Journaled before the lock is taken, because the journal is guarded by the same mutex.
    Record("_facebookLogout");
    std::lock_guard<std::mutex> lock(StateMutex());
    // Ends the session without an answer to the manager. A pending scripted login and the grant
    // setting are left as they are.
    GetState().socialLoggedIn = false;
    GetState().accessToken.clear();
    GetState().permissionsJson.clear();
}

// A dialog fails whether or not a session is open, as do graph requests and the share dialog.
extern "C" void _facebookShowDialog(const char* dialogKind, const char* parametersJson)
{
    Record("_facebookShowDialog", {dialogKind, parametersJson});
    Answer(kFacebookManager, "dialogFailedWithError", kNoNetwork);
}

extern "C" void _facebookGraphRequest(const char* graphPath, const char* httpMethod, const char* parametersJson)
{
    Record("_facebookGraphRequest", {graphPath, httpMethod, parametersJson});
    Answer(kFacebookManager, "graphRequestFailed", kNoNetwork);
}

extern "C" unsigned char _facebookCanUserUseFacebookComposer()
{
    Record("_facebookCanUserUseFacebookComposer");
    return 0;
}

extern "C" void _facebookShowFacebookComposer(const char* message, const char* imagePath, const char* link)
{
    Record("_facebookShowFacebookComposer", {message, imagePath, link});
    Answer(kFacebookManager, "facebookComposerCompleted", "0");
}

extern "C" void _facebookShowFacebookShareDialog(const char* parametersJson)
{
    Record("_facebookShowFacebookShareDialog", {parametersJson});
    Answer(kFacebookManager, "shareDialogFailed", kNoNetwork);
}

extern "C" void _sharingShareItems(const char* itemsJson, const char* excludedActivityTypesJson)
{
    Record("_sharingShareItems", {itemsJson, excludedActivityTypesJson});
    Answer(kSharingManager, "sharingCancelled", "");
}

extern "C" void _twitterInit(const char* consumerKey, const char* consumerSecret)
{
    Record("_twitterInit", {consumerKey, consumerSecret});
}

extern "C" unsigned char _twitterIsLoggedIn()
{
    Record("_twitterIsLoggedIn");
    return 0;
}

extern "C" char* _twitterLoggedInUsername()
{
    Record("_twitterLoggedInUsername");
    return nullptr;
}

extern "C" void _twitterShowOauthLoginDialog()
{
    Record("_twitterShowOauthLoginDialog");
    Answer(kTwitterManager, "loginFailed", "cancelled");
}

extern "C" void _twitterLogout() { Record("_twitterLogout"); }

extern "C" void _twitterPostStatusUpdateWithImage(const char* status, const char* imagePath)
{
    Record("_twitterPostStatusUpdateWithImage", {status, imagePath});
    Answer(kTwitterManager, "requestFailed", kNoTwitterData);
}

extern "C" void _twitterPerformRequest(const char* httpMethod, const char* path, const char* parametersJson)
{
    Record("_twitterPerformRequest", {httpMethod, path, parametersJson});
    Answer(kTwitterManager, "requestFailed", kNoTwitterData);
}

extern "C" unsigned char _twitterIsTweetSheetSupported()
{
    Record("_twitterIsTweetSheetSupported");
    return 0;
}

extern "C" unsigned char _twitterCanUserTweet()
{
    Record("_twitterCanUserTweet");
    return 0;
}

extern "C" void _twitterShowTweetComposer(const char* message, const char* imagePath, const char* link)
{
    Record("_twitterShowTweetComposer", {message, imagePath, link});
    Answer(kTwitterManager, "tweetSheetCompleted", "0");
}

// Only journaled: the object that receives the token is the one set by _setPushListener.
extern "C" void setListenerName(const char* objectName) { Record("setListenerName", {objectName}); }

extern "C" char* _getPushToken()
{
    Record("_getPushToken");
    const State state = Snapshot();
    return CopyResult(state.hasPushToken ? &state.pushToken : nullptr);
}

// Tags and locations are not kept in the state, so the journal is the only trace of them.
extern "C" void setIntTag(const char* name, std::int32_t value) { Record("setIntTag", {name, value}); }
extern "C" void setStringTag(const char* name, const char* value) { Record("setStringTag", {name, value}); }
extern "C" void sendLocation(double latitude, double longitude) { Record("sendLocation", {latitude, longitude}); }
extern "C" void startLocationTracking() { Record("startLocationTracking"); }
extern "C" void startLocationTrackingWithMode(const char* mode) { Record("startLocationTrackingWithMode", {mode}); }
extern "C" void stopLocationTracking() { Record("stopLocationTracking"); }

extern "C" void _enablePushNotifications()
{
    Record("_enablePushNotifications");
    const State state = Snapshot();
    // The listener must be set before this call: with no token or no listener nothing is sent, and
    // setting one later does not send the token by itself.
    if (state.hasPushToken && !state.pushListener.empty())
        Answer(state.pushListener.c_str(), "OnPushTokenUpdated", state.pushToken);
}

// Gives the same scripted token as _getPushToken, or null when none is scripted.
extern "C" char* _getDeviceToken()
{
    Record("_getDeviceToken");
    const State state = Snapshot();
    return CopyResult(state.hasPushToken ? &state.pushToken : nullptr);
}

extern "C" void _setPushListener(const char* objectName)
{
    Record("_setPushListener", {objectName});
    std::lock_guard<std::mutex> lock(StateMutex());
    // Replaces the earlier listener. A null or empty name removes it, so enabling notifications
    // then sends nothing.
    GetState().pushListener = TextOf(objectName);
}

extern "C" char* _vanturaAutoGeneratedId()
{
    Record("_vanturaAutoGeneratedId");
    const State state = Snapshot();
    // Null until an identifier has been scripted; this call doesn't generate one.
    return CopyResult(state.installationIdGenerated ? &state.installationId : nullptr);
}
