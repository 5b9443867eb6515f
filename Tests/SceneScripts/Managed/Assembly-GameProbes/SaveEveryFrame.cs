using System;
using System.Globalization;
using System.IO;
using OrvelEngine;

// Changes and flushes the player data every frame, so that a run killed at any moment may be
// killed inside a save. At start it checks the document the last run left: the balance, its
// mirror text and the long padding text that ends with it must agree, and the run counter goes
// on from the stored one. The verdict goes to its own file before the first save of the run
// (standard output is lost with a killed process).
public class SaveEveryFrame : MonoBehaviour
{
    public const string RunKey = "run";
    public const string MirrorKey = "mirror";
    public const string PaddingKey = "padding";
    public const int PaddingLength = 20000;
    public int frames;

    int run;

    static string Padding(int value)
    {
        string tail = value.ToString(CultureInfo.InvariantCulture);
        return new string('p', PaddingLength - tail.Length) + tail;
    }

    void Start()
    {
        GameRoot.get_GameFlow();
        KeyValueFile doc = PlayerData.GetSaveDocument();
        CultureInfo c = CultureInfo.InvariantCulture;
        string verdict;
        if (doc == null)
        {
            verdict = "no document";
        }
        else
        {
            string stored = doc.GetString(RunKey);
            int balance = PlayerData.GetBalance();
            string mirror = doc.GetString(MirrorKey);
            string padding = doc.GetString(PaddingKey);
            bool empty = stored == null && mirror == null && padding == null;
            bool whole = empty || (mirror == balance.ToString(c) && padding == Padding(balance) && stored != null);
            run = stored != null ? int.Parse(stored.Substring(1), c) + 1 : 1;
            verdict = "opened: run=" + (run - 1).ToString(c) + " balance=" + balance.ToString(c) + " whole=" + (whole ? "yes" : "no");
        }
        File.WriteAllText(GameFiles.GetDataFolder() + "/verdict-" + run.ToString(c) + ".txt", verdict);
        Debug.Log(verdict);
    }

    void Update()
    {
        KeyValueFile doc = PlayerData.GetSaveDocument();
        if (doc == null)
            return;
        ++frames;
        CultureInfo c = CultureInfo.InvariantCulture;
        int value = run * 100000 + frames;
        PlayerData.SetCoins(value);
        PlayerData.Save();
        PlayerData.SetThemeFlag(frames % 2 == 0);
        doc.Set(MirrorKey, value.ToString(c));
        doc.Set(PaddingKey, Padding(value));
        doc.Set(RunKey, "r" + run.ToString(c));
        if (!PlayerData.Flush())
            Debug.LogError("the flush failed at frame " + frames.ToString(c));
    }
}
