using System.Collections.Generic;
using System.Text;
using OrvelEngine;

// A base for quick plug-in test screens in the immediate-mode GUI: buttons in one or two columns
// (beginColumn, endColumn), single buttons at the bottom corners and centre, toggle buttons kept
// by their on label, and a full-screen console of the application's log that a double tap (two
// presses within 0.15 s of real time, each press in one pair only) or two fingers open and
// close. The screen calls checkConsoleToggle once a frame and draws its columns in OnGUI.
//
// The console keeps the last 64 KB of log text. Its log handler is registered on the first
// checkConsoleToggle and unregistered when the component is disabled; the next check after that
// registers it again. The game's own screens do not use this.
public class DemoGuiHelper : MonoBehaviour
{
    public const float LargeButtonHeight = 70f;
    public const float SmallButtonHeight = 30f;
    public const int LargeScreenSide = 960;
    public const int LogLimit = 64 * 1024;
    public const int ConsoleWindowId = 1;
    public const string ConsoleTitle = "Log console - double tap or two fingers close";
    public const string ClearLabel = "Clear Console";
    public const string LogLineFormat = "{0}\n";

    readonly Dictionary<string, bool> m_ToggleStates = new Dictionary<string, bool>();
    readonly StringBuilder m_Log = new StringBuilder();
    float m_ColumnWidth;
    float m_ButtonHeight = SmallButtonHeight;
    bool m_ConsoleShown;
    bool m_LogCallbackRegistered;
    float m_DoubleTapWindow = 0.15f;
    // Long before start-up, so that the first press of the run is never the second of a pair.
    float m_LastTapTime = float.NegativeInfinity;
    Vector2 m_ConsoleScroll;

    public float columnWidth { get { return m_ColumnWidth; } }
    public float buttonHeight { get { return m_ButtonHeight; } }
    public bool consoleShown { get { return m_ConsoleShown; } }
    public string logText { get { return m_Log.ToString(); } }

    public static bool IsLargeScreen
    {
        get { return Screen.width >= LargeScreenSide || Screen.height >= LargeScreenSide; }
    }

    // Starts the first column: half the screen less 15 pixels wide, 10 pixels in from the top left.
    public void beginColumn()
    {
        m_ColumnWidth = Screen.width / 2 - 15;
        m_ButtonHeight = IsLargeScreen ? LargeButtonHeight : SmallButtonHeight;
        GUIStyle button = GUI.skin.button;
        button.margin = new RectOffset(0, 0, 10, 0);
        button.stretchWidth = true;
        button.fixedHeight = m_ButtonHeight;
        button.wordWrap = false;
        BeginColumnArea(new Rect(10f, 10f, m_ColumnWidth, Screen.height));
    }

    public void endColumn()
    {
        endColumn(false);
    }

    // Ends the column; with secondColumn, starts the second one at the right edge. The console
    // window is drawn once, after the last column.
    public void endColumn(bool secondColumn)
    {
        GUILayout.EndVertical();
        GUILayout.EndArea();
        if (m_ConsoleShown && !secondColumn)
            GUILayout.Window(ConsoleWindowId, new Rect(0f, 0f, Screen.width, Screen.height), DrawConsole, ConsoleTitle);
        if (secondColumn)
            BeginColumnArea(new Rect(Screen.width - m_ColumnWidth - 10f, 10f, m_ColumnWidth, Screen.height));
    }

    // While the console is up the columns draw into an empty area.
    void BeginColumnArea(Rect area)
    {
        GUILayout.BeginArea(m_ConsoleShown ? new Rect(0f, 0f, 0f, 0f) : area);
        GUILayout.BeginVertical();
    }

    public bool bottomLeftButton(string label, float width)
    {
        return GUI.Button(new Rect(10f, Screen.height - m_ButtonHeight - 10f, width, m_ButtonHeight), label);
    }

    public bool bottomRightButton(string label, float width)
    {
        return GUI.Button(new Rect(Screen.width - width - 10f, Screen.height - m_ButtonHeight - 10f, width, m_ButtonHeight), label);
    }

    public bool bottomCenterButton(string label, float width)
    {
        return GUI.Button(new Rect(Screen.width / 2 - width / 2f, Screen.height - m_ButtonHeight - 10f, width, m_ButtonHeight), label);
    }

    // A layout button showing the on label (bold, red) while its state is true and the off label
    // (bold italic, yellow) while false; a press flips the state.
    public bool toggleButton(string onLabel, string offLabel)
    {
        bool state = toggleButtonState(onLabel);
        GUIStyle button = GUI.skin.button;
        button.fontStyle = state ? FontStyle.Bold : FontStyle.BoldAndItalic;
        GUI.contentColor = state ? Color.red : Color.yellow;
        if (GUILayout.Button(state ? onLabel : offLabel))
        {
            state = !state;
            m_ToggleStates[onLabel] = state;
        }
        button.fontStyle = FontStyle.Normal;
        GUI.contentColor = Color.white;
        return state;
    }

    public bool toggleButtonState(string onLabel)
    {
        bool state;
        if (!m_ToggleStates.TryGetValue(onLabel, out state))
        {
            state = true;
            m_ToggleStates[onLabel] = state;
        }
        return state;
    }

    // Once a frame: two presses within the double-tap window, or exactly two fingers down, flip
    // the console. True for a double tap.
    public bool checkConsoleToggle()
    {
        if (!m_LogCallbackRegistered)
        {
            Application.RegisterLogCallback(HandleLog);
            m_LogCallbackRegistered = true;
        }
        bool doubleTap = false;
        if (Input.GetMouseButtonDown(0))
        {
            float now = Time.realtimeSinceStartup;
            // A double tap leaves the last press where it was: a third press within the window
            // of the first is a double tap again and flips the console back.
            if (now - m_LastTapTime < m_DoubleTapWindow)
                doubleTap = true;
            else
                m_LastTapTime = now;
        }
        if (Input.touchCount == 2 || doubleTap)
            m_ConsoleShown = !m_ConsoleShown;
        return doubleTap;
    }

    void HandleLog(string logString, string stackTrace, LogType type)
    {
        m_Log.AppendFormat(LogLineFormat, logString);
        if (m_Log.Length > LogLimit)
            m_Log.Remove(0, m_Log.Length - LogLimit);
    }

    void DrawConsole(int id)
    {
        GUI.skin.label.alignment = TextAnchor.UpperLeft;
        m_ConsoleScroll = GUILayout.BeginScrollView(m_ConsoleScroll);
        if (GUILayout.Button(ClearLabel))
            m_Log.Length = 0;
        GUILayout.Label(m_Log.ToString());
        GUILayout.EndScrollView();
    }

    protected virtual void OnDisable()
    {
        if (m_LogCallbackRegistered)
            Application.RegisterLogCallback(null);
        m_LogCallbackRegistered = false;
    }
}
