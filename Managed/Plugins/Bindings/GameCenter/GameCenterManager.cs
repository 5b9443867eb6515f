using System;
using System.Collections.Generic;
using OrvelEngine;

// Receives the game-service plug-in's messages (sent to the object "GameCenterManager") and raises
// one static event per message. Made by the REST kit on first use of the class, under the kit's
// holder object, and kept for the process. Receivers that decode JSON do so only when the event
// has listeners. A message that cannot be read never throws out of its receiver (that would end
// the frame's later messages): a list that does not decode is an empty list, a list element that
// cannot be built is skipped with a warning, and a challenge that cannot be built arrives as null
// after a warning. Main thread.
public class GameCenterManager : RestKitManagerBase
{
    static GameCenterManager()
    {
        RestKitManagerBase.initialize(typeof(GameCenterManager));
    }

    public static event Action<string> playerAuthenticationFailedEvent;
    public static event Action<List<GameCenterPlayer>> loadPlayerDataDidLoadEvent;
    public static event Action gameCenterDisabledEvent;
    public static event Action<string> playerDidAuthenticateEvent;
    public static event Action playerDidLogOutEvent;
    public static event Action<string> loadPlayerDataDidFailEvent;
    public static event Action<string> loadProfilePhotoDidLoadEvent;
    public static event Action<string> loadProfilePhotoDidFailEvent;
    public static event Action<List<GameCenterLeaderboard>> categoriesDidLoadEvent;
    public static event Action<string> loadCategoryTitlesDidFailEvent;
    public static event Action<string> reportScoreDidFinishEvent;
    public static event Action<string> reportScoreDidFailEvent;
    public static event Action<List<GameCenterScore>> retrieveScoresDidLoadEvent;
    public static event Action<string> retrieveScoresDidFailEvent;
    public static event Action<List<GameCenterScore>> retrieveScoresForPlayerIdDidLoadEvent;
    public static event Action<string> retrieveScoresForPlayerIdDidFailEvent;
    public static event Action<string> reportAchievementDidFinishEvent;
    public static event Action<string> reportAchievementDidFailEvent;
    public static event Action<List<GameCenterAchievement>> achievementsDidLoadEvent;
    public static event Action<string> loadAchievementsDidFailEvent;
    public static event Action resetAchievementsDidFinishEvent;
    public static event Action<string> resetAchievementsDidFailEvent;
    public static event Action<List<GameCenterAchievementMetadata>> achievementMetadataDidLoadEvent;
    public static event Action<string> retrieveAchievementsMetaDataDidFailEvent;
    public static event Action<List<object>> selectChallengeablePlayerIDsDidFinishEvent;
    public static event Action<GameCenterChallenge> localPlayerDidSelectChallengeEvent;
    public static event Action<GameCenterChallenge> localPlayerDidCompleteChallengeEvent;
    public static event Action<GameCenterChallenge> remotePlayerDidCompleteChallengeEvent;
    public static event Action<List<GameCenterChallenge>> challengesLoadedEvent;
    public static event Action<string> challengesFailedToLoadEvent;

    static GameCenterChallenge Challenge(string json)
    {
        JsonObject values = RecordFields.DecodeObject(json, "GameCenterChallenge");
        if (values == null)
            return null;
        try
        {
            return new GameCenterChallenge(values);
        }
        catch (Exception error)
        {
            Debug.LogWarning("Skipped the plug-in's GameCenterChallenge: " + error.Message);
            return null;
        }
    }

    public void playerAuthenticationFailed(string text)
    {
        RestKitEvents.fire(playerAuthenticationFailedEvent, text);
    }

    public void loadPlayerDataDidLoad(string json)
    {
        if (loadPlayerDataDidLoadEvent != null)
            RestKitEvents.fire(loadPlayerDataDidLoadEvent, GameCenterPlayer.fromJSON(json));
    }

    public void gameCenterDisabled(string ignored)
    {
        RestKitEvents.fire(gameCenterDisabledEvent);
    }

    public void playerDidAuthenticate(string text)
    {
        RestKitEvents.fire(playerDidAuthenticateEvent, text);
    }

    public void playerDidLogOut(string ignored)
    {
        RestKitEvents.fire(playerDidLogOutEvent);
    }

    public void loadPlayerDataDidFail(string text)
    {
        RestKitEvents.fire(loadPlayerDataDidFailEvent, text);
    }

    public void loadProfilePhotoDidLoad(string text)
    {
        RestKitEvents.fire(loadProfilePhotoDidLoadEvent, text);
    }

    public void loadProfilePhotoDidFail(string text)
    {
        RestKitEvents.fire(loadProfilePhotoDidFailEvent, text);
    }

    public void categoriesDidLoad(string json)
    {
        if (categoriesDidLoadEvent != null)
            RestKitEvents.fire(categoriesDidLoadEvent, GameCenterLeaderboard.fromJSON(json));
    }

    public void loadCategoryTitlesDidFail(string text)
    {
        RestKitEvents.fire(loadCategoryTitlesDidFailEvent, text);
    }

    public void reportScoreDidFinish(string text)
    {
        RestKitEvents.fire(reportScoreDidFinishEvent, text);
    }

    public void reportScoreDidFail(string text)
    {
        RestKitEvents.fire(reportScoreDidFailEvent, text);
    }

    public void retrieveScoresDidLoad(string json)
    {
        if (retrieveScoresDidLoadEvent != null)
            RestKitEvents.fire(retrieveScoresDidLoadEvent, GameCenterScore.fromJSON(json));
    }

    public void retrieveScoresDidFail(string text)
    {
        RestKitEvents.fire(retrieveScoresDidFailEvent, text);
    }

    public void retrieveScoresForPlayerIdDidLoad(string json)
    {
        if (retrieveScoresForPlayerIdDidLoadEvent != null)
            RestKitEvents.fire(retrieveScoresForPlayerIdDidLoadEvent, GameCenterScore.fromJSON(json));
    }

    public void retrieveScoresForPlayerIdDidFail(string text)
    {
        RestKitEvents.fire(retrieveScoresForPlayerIdDidFailEvent, text);
    }

    public void reportAchievementDidFinish(string text)
    {
        RestKitEvents.fire(reportAchievementDidFinishEvent, text);
    }

    public void reportAchievementDidFail(string text)
    {
        RestKitEvents.fire(reportAchievementDidFailEvent, text);
    }

    public void achievementsDidLoad(string json)
    {
        if (achievementsDidLoadEvent != null)
            RestKitEvents.fire(achievementsDidLoadEvent, GameCenterAchievement.fromJSON(json));
    }

    public void loadAchievementsDidFail(string text)
    {
        RestKitEvents.fire(loadAchievementsDidFailEvent, text);
    }

    public void resetAchievementsDidFinish(string ignored)
    {
        RestKitEvents.fire(resetAchievementsDidFinishEvent);
    }

    public void resetAchievementsDidFail(string text)
    {
        RestKitEvents.fire(resetAchievementsDidFailEvent, text);
    }

    public void achievementMetadataDidLoad(string json)
    {
        if (achievementMetadataDidLoadEvent != null)
            RestKitEvents.fire(achievementMetadataDidLoadEvent, GameCenterAchievementMetadata.fromJSON(json));
    }

    public void retrieveAchievementsMetaDataDidFail(string text)
    {
        RestKitEvents.fire(retrieveAchievementsMetaDataDidFailEvent, text);
    }

    public void selectChallengeablePlayerIDsDidFinish(string json)
    {
        if (selectChallengeablePlayerIDsDidFinishEvent != null)
            RestKitEvents.fire(selectChallengeablePlayerIDsDidFinishEvent, RecordFields.DecodeList(json, "player identifiers") ?? new List<object>());
    }

    public void localPlayerDidSelectChallenge(string json)
    {
        if (localPlayerDidSelectChallengeEvent != null)
            RestKitEvents.fire(localPlayerDidSelectChallengeEvent, Challenge(json));
    }

    public void localPlayerDidCompleteChallenge(string json)
    {
        if (localPlayerDidCompleteChallengeEvent != null)
            RestKitEvents.fire(localPlayerDidCompleteChallengeEvent, Challenge(json));
    }

    public void remotePlayerDidCompleteChallenge(string json)
    {
        if (remotePlayerDidCompleteChallengeEvent != null)
            RestKitEvents.fire(remotePlayerDidCompleteChallengeEvent, Challenge(json));
    }

    public void challengesLoaded(string json)
    {
        if (challengesLoadedEvent != null)
            RestKitEvents.fire(challengesLoadedEvent, GameCenterChallenge.fromJSON(json));
    }

    public void challengesFailedToLoad(string text)
    {
        RestKitEvents.fire(challengesFailedToLoadEvent, text);
    }
}
