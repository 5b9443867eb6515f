using System.Globalization;
using OrvelEngine;

// Writes the friends leaderboard of the scene to the log for the headless leaderboard runs: at
// frame listFrame, each filled row's action handler and the row (rank, entry, score, own action
// and challenge mark, the row's and its action's point on the screen from the top left), then
// every change of the popup queue's length and of the selected tab, each with a
// "leaderboard run: " line.
public class LeaderboardRunTrace : MonoBehaviour
{
    public const string Prefix = "leaderboard run: ";
    public LeaderboardScreen screen;
    public int listFrame = 10;

    bool listed;
    int popups;
    int tab = -1;

    static void Log(string text) { Debug.Log(Prefix + text); }

    static string Point(Camera view, Vector3 world)
    {
        Vector3 p = view.WorldToScreenPoint(world);
        return string.Format(CultureInfo.InvariantCulture, "{0:0},{1:0}", p.x, Screen.height - p.y);
    }

    void Update()
    {
        Camera view = Camera.main;
        if (screen == null || view == null)
            return;
        if (!listed && Time.frameCount >= listFrame)
        {
            listed = true;
            foreach (LeaderboardList row in screen.rows)
            {
                if (row == null || row.friend == null)
                    continue;
                string action = row.actionButton != null ? Point(view, row.actionButton.transform.position) : "none";
                if (row.actionButton != null)
                {
                    int rank = row.rank;
                    System.Delegate held = (System.Delegate)typeof(UIControl3D).GetField("inputHandler",
                        System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance).GetValue(row.actionButton);
                    Log("row " + rank + " handler " + (held == null ? "none" : held.Method.Name));
                }
                Log("row " + row.rank + " " + row.friend.name + " score " + row.friend.score.ToString(CultureInfo.InvariantCulture) + " own " + (row.OwnActionShown ? "shown" : "hidden")
                    + (row.challengeMark != null ? " challenge " + (row.ChallengeShown ? "shown" : "hidden") : "")
                    + " at " + Point(view, row.transform.position) + " action " + action);
            }
            Log("input router " + (UIManager.instance != null ? "on" : "off"));
            Log("login bar " + (screen.loginBar != null && screen.loginBar.activeSelf ? "on" : "off") + ", tab bar "
                + (screen.tabBar != null && screen.tabBar.activeSelf ? "on" : "off") + ", spinner " + (screen.spinning ? "on" : "off"));
        }
        if (PopupQueue.Count != popups)
        {
            popups = PopupQueue.Count;
            Log("popups queued " + popups + " at frame " + Time.frameCount);
        }
        int selected = LeaderboardScreen.GetSelectedTab();
        if (selected != tab)
        {
            tab = selected;
            Log("tab " + tab);
        }
    }
}
