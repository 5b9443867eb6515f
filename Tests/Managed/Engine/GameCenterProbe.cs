using System.Runtime.CompilerServices;

namespace OrvelEngineTests
{
    // The game service's account and executor, and what the bridge called on scripts.
    public static class GameCenterProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Reset(string systemVersion);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Restore();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetPresent(bool present);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SignIn(string alias, string playerID, bool underage, int photoWidth, int photoHeight);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetAuthenticationError(string description);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void AddPlayer(string alias, string playerID, int photoWidth, int photoHeight);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetFriends(string[] identifiers, bool fail);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetAchievements(string[] identifiers, double[] percents, bool fail);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetDescriptions(string[] identifiers, int imageSize, int failingImage, bool fail);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetBoard(string category, string title, uint maxRange, string[] playerIDs, long[] values, bool fail);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetReportFailing(bool fail);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetManualExecutor(bool manual);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int RunHandlers();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void WaitUntilIdle();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int PendingAnswers();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] Calls();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] Console();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] Journal();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] ReportedAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] Screens();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void FinishScreen(int index);
    }
}
