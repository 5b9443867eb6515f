using System;
using System.Collections.Generic;
using System.IO;
using OrvelEngine;

// The records the game-service plug-in reports, built from its decoded JSON objects (see
// RecordFields for the rules) and printed for the log.

public class GameCenterPlayer
{
    public string playerId;
    public string alias;
    public string displayName;
    public bool isFriend;
    string m_ProfilePhotoPath;

    public GameCenterPlayer() { }

    public GameCenterPlayer(IDictionary<string, object> values)
    {
        RecordFields.Text(values, "playerId", ref playerId);
        RecordFields.Text(values, "alias", ref alias);
        RecordFields.Text(values, "displayName", ref displayName);
        RecordFields.Flag(values, "isFriend", ref isFriend);
    }

    public static List<GameCenterPlayer> fromJSON(string json)
    {
        return RecordFields.FromJson(json, values => new GameCenterPlayer(values));
    }

    // The photo's file name keeps the identifier's ASCII letters, digits, '-', '_' and '.' only
    // ("G:123" gives "G123.png"), so no identifier names a file outside the persistent folder;
    // the plug-in writes the photo under the same name.
    public static string PhotoFileName(string playerId)
    {
        System.Text.StringBuilder kept = new System.Text.StringBuilder();
        foreach (char c in playerId ?? "")
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')
                kept.Append(c);
        return string.Format("{0}.png", kept);
    }

    public string profilePhotoPath
    {
        get
        {
            if (m_ProfilePhotoPath == null)
                m_ProfilePhotoPath = Path.Combine(Application.persistentDataPath, PhotoFileName(playerId));
            return m_ProfilePhotoPath;
        }
    }

    public bool hasProfilePhoto
    {
        get { return File.Exists(profilePhotoPath); }
    }

    // The photo the plug-in wrote, as a new texture; null when there is none or it cannot be read.
    public Texture2D profilePhoto
    {
        get
        {
            if (!hasProfilePhoto)
                return null;
            byte[] bytes;
            try
            {
                bytes = File.ReadAllBytes(profilePhotoPath);
            }
            catch (Exception)
            {
                return null;
            }
            Texture2D texture = new Texture2D(0, 0);
            if (texture.LoadImage(bytes))
                return texture;
            // Bytes that are no picture (a cut file): no photo, and no placeholder texture left over.
            OrvelEngine.Object.Destroy(texture);
            return null;
        }
    }

    public override string ToString()
    {
        return string.Format("<Player> playerId: {0}, alias: {1}, displayName: {2}, isFriend: {3}", playerId, alias, displayName, isFriend);
    }
}

public class GameCenterScore
{
    // The alias of a score that names none (a score inside a challenge).
    public const string PlaceholderAlias = "Anonymous";

    public string category;
    public string formattedValue;
    public long value;
    public ulong context;
    public string playerId;
    public int rank;
    public bool isFriend;
    public string alias = PlaceholderAlias;
    public int maxRange;
    public DateTime date;

    public GameCenterScore() { }

    public GameCenterScore(IDictionary<string, object> values)
    {
        RecordFields.Text(values, "category", ref category);
        RecordFields.Text(values, "formattedValue", ref formattedValue);
        RecordFields.Int64(values, "value", ref value);
        RecordFields.UInt64(values, "context", ref context);
        RecordFields.Text(values, "playerId", ref playerId);
        RecordFields.Int32(values, "rank", ref rank);
        RecordFields.Flag(values, "isFriend", ref isFriend);
        RecordFields.Text(values, "alias", ref alias);
        RecordFields.Int32(values, "maxRange", ref maxRange);
        RecordFields.Date(values, "date", ref date);
    }

    public static List<GameCenterScore> fromJSON(string json)
    {
        return RecordFields.FromJson(json, values => new GameCenterScore(values));
    }

    public override string ToString()
    {
        return string.Format(System.Globalization.CultureInfo.InvariantCulture,
            "<Score> category: {0}, formattedValue: {1}, date: {2:u}, rank: {3}, alias: {4}, maxRange: {5}, value: {6}, context: {7}",
            category, formattedValue, date, rank, alias, maxRange, value, context);
    }
}

public class GameCenterLeaderboard
{
    public string leaderboardId;
    public string title;

    public GameCenterLeaderboard(string leaderboardId, string title)
    {
        this.leaderboardId = leaderboardId;
        this.title = title;
    }

    // The plug-in sends an object whose member names are the titles and whose values are the
    // identifiers; anything but an object gives an empty list.
    public static List<GameCenterLeaderboard> fromJSON(string json)
    {
        List<GameCenterLeaderboard> boards = new List<GameCenterLeaderboard>();
        JsonObject members = RecordFields.DecodeObject(json, "leaderboards");
        if (members == null)
            return boards;
        foreach (KeyValuePair<string, object> member in members)
            boards.Add(new GameCenterLeaderboard(member.Value as string, member.Key));
        return boards;
    }

    public override string ToString()
    {
        return string.Format("<Leaderboard> leaderboardId: {0}, title: {1}", leaderboardId, title);
    }
}

public class GameCenterAchievement
{
    public string identifier;
    public bool hidden;
    public bool completed;
    public float percentComplete;
    public DateTime lastReportedDate;

    public GameCenterAchievement() { }

    public GameCenterAchievement(IDictionary<string, object> values)
    {
        RecordFields.Text(values, "identifier", ref identifier);
        RecordFields.Flag(values, "hidden", ref hidden);
        RecordFields.Flag(values, "completed", ref completed);
        RecordFields.Float(values, "percentComplete", ref percentComplete);
        RecordFields.Date(values, "lastReportedDate", ref lastReportedDate);
    }

    public static List<GameCenterAchievement> fromJSON(string json)
    {
        return RecordFields.FromJson(json, values => new GameCenterAchievement(values));
    }

    public override string ToString()
    {
        return string.Format(System.Globalization.CultureInfo.InvariantCulture,
            "<Achievement> identifier: {0}, hidden: {1}, completed: {2}, percentComplete: {3}, lastReportedDate: {4:u}",
            identifier, hidden, completed, percentComplete, lastReportedDate);
    }
}

public class GameCenterAchievementMetadata
{
    public string identifier;
    public string achievedDescription;
    public string unachievedDescription;
    public bool hidden;
    public int maximumPoints;
    public string title;

    public GameCenterAchievementMetadata() { }

    public GameCenterAchievementMetadata(IDictionary<string, object> values)
    {
        RecordFields.Text(values, "identifier", ref identifier);
        RecordFields.Text(values, "achievedDescription", ref achievedDescription);
        RecordFields.Text(values, "unachievedDescription", ref unachievedDescription);
        RecordFields.Flag(values, "hidden", ref hidden);
        RecordFields.Int32(values, "maximumPoints", ref maximumPoints);
        RecordFields.Text(values, "title", ref title);
    }

    public static List<GameCenterAchievementMetadata> fromJSON(string json)
    {
        return RecordFields.FromJson(json, values => new GameCenterAchievementMetadata(values));
    }

    public override string ToString()
    {
        return string.Format("<AchievementMetaData> identifier: {0}, hidden: {1}, maxPoints: {2}, title: {3}, achievedDescription: {4}, unachievedDescription: {5}",
            identifier, hidden, maximumPoints, title, achievedDescription, unachievedDescription);
    }
}

public class GameCenterChallenge
{
    public string issuingPlayerID;
    public string receivingPlayerID;
    public GameCenterChallengeState state;
    public DateTime issueDate;
    public DateTime completionDate;
    public string message;
    public GameCenterScore score;
    public GameCenterAchievement achievement;
    public uint hash;

    public GameCenterChallenge() { }

    public GameCenterChallenge(IDictionary<string, object> values)
    {
        RecordFields.Text(values, "issuingPlayerID", ref issuingPlayerID);
        RecordFields.Text(values, "receivingPlayerID", ref receivingPlayerID);
        int stateValue = (int)state;
        RecordFields.Int32(values, "state", ref stateValue);
        state = (GameCenterChallengeState)stateValue;
        RecordFields.Date(values, "issueDate", ref issueDate);
        RecordFields.Date(values, "completionDate", ref completionDate);
        RecordFields.Text(values, "message", ref message);
        IDictionary<string, object> nested = RecordFields.Nested(values, "score");
        if (nested != null)
            score = new GameCenterScore(nested);
        nested = RecordFields.Nested(values, "achievement");
        if (nested != null)
            achievement = new GameCenterAchievement(nested);
        RecordFields.UInt32(values, "hash", ref hash);
    }

    public static List<GameCenterChallenge> fromJSON(string json)
    {
        return RecordFields.FromJson(json, values => new GameCenterChallenge(values));
    }

    public override string ToString()
    {
        return string.Format("<Challenge> issuingPlayerID: {0}, receivingPlayerID: {1}, message: {2}, state: {3}, score: {4}, achievement: {5}, hash: {6}",
            issuingPlayerID, receivingPlayerID, message, state, score, achievement, hash);
    }
}
