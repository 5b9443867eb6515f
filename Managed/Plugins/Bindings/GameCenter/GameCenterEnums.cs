// The game service's own numbering of its view-controller states, leaderboard time scopes and
// challenge states; the values cross to and from the plug-in as they are.
public enum GameCenterViewControllerState
{
    Default = -1,
    Leaderboards = 0,
    Achievements = 1,
    Challenges = 2
}

public enum GameCenterLeaderboardTimeScope
{
    Today = 0,
    Week = 1,
    AllTime = 2
}

public enum GameCenterChallengeState
{
    Invalid = 0,
    Pending = 1,
    Completed = 2,
    Declined = 3
}
