using OrvelEngine;

// A new user's debug panel: a laid-out window dragged by its title strip, holding a scroll view of
// 30 labels, a volume slider and a name field. Each change is logged. The panel gives the skin's
// styles it uses fixed sizes, so a test knows where its parts are.
public class DebugPanel : MonoBehaviour
{
    Rect window = new Rect(40, 40, 100, 50);
    Vector2 scroll;
    float volume;
    string playerName = "";
    bool styled;

    static RectOffset None() { return new RectOffset(0, 0, 0, 0); }

    void Style(GUISkin skin)
    {
        styled = true;
        skin.window.padding = new RectOffset(8, 8, 24, 8);
        skin.scrollView.padding = None();
        skin.scrollView.margin = None();
        skin.label.margin = None();
        skin.horizontalSlider.margin = None();
        skin.horizontalSlider.padding = None();
        skin.horizontalSliderThumb.fixedWidth = 20;
        skin.textField.margin = None();
        skin.verticalScrollbar.fixedWidth = 20;
        skin.verticalScrollbar.margin = None();
        skin.verticalScrollbar.padding = None();
        skin.verticalScrollbarUpButton.fixedHeight = 20;
        skin.verticalScrollbarDownButton.fixedHeight = 20;
    }

    void OnGUI()
    {
        if (!styled)
            Style(GUI.skin);
        Rect moved = GUILayout.Window(1, window, Panel, "Debug");
        if (moved.x != window.x || moved.y != window.y)
            Debug.Log("window at " + moved.x + " " + moved.y);
        window = moved;
    }

    void Panel(int id)
    {
        Vector2 s = GUILayout.BeginScrollView(scroll, GUILayout.Width(400), GUILayout.Height(300));
        for (int i = 0; i < 30; i++)
            GUILayout.Label("Line " + i, GUILayout.Width(300), GUILayout.Height(20));
        GUILayout.EndScrollView();
        if (s != scroll)
            Debug.Log("scroll " + s.y);
        scroll = s;
        float v = GUILayout.HorizontalSlider(volume, 0f, 10f, GUILayout.Width(400), GUILayout.Height(20));
        if (v != volume)
            Debug.Log("volume " + v.ToString("F2", System.Globalization.CultureInfo.InvariantCulture));
        volume = v;
        string n = GUILayout.TextField(playerName, GUILayout.Width(400), GUILayout.Height(40));
        if (n != playerName)
            Debug.Log("name " + n);
        playerName = n;
        GUI.DragWindow(new Rect(0, 0, 10000, 24));
    }
}
