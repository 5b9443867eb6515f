using System.Globalization;
using OrvelEngine;

// A tappable coin that floats up the screen during play. A tap gives coins or seconds (the
// amount is read from the player data under a key) with a floating message of the amount; a coin
// that floats off the top is collected with a second key. A display-only coin shows a message.
public class CoinPickup : MonoBehaviour
{
    public const string NoButtonError = ": the coin has no button; it can only float away";
    public const string MessagePrefix = "+";
    public const string SecondsKey = "coin_seconds";
    public const string SecondsClose = "!";
    public const float EscapeHeight = 12.0f;

    public string rewardKey = "";
    public string escapeKey = "";
    public AudioClip spawnSound;
    public AudioClip collectSound;
    public string messageKey = "";
    public IUIObject button;
    public int rewardKind;
    public float riseSpeed = 1.0f;
    public float spinSpeed = 1.0f;
    public bool sway;
    public float swayCycles = 1.0f;
    public float swayAmplitude = 1.0f;
    public float swayDuration = 30.0f;
    public bool displayOnly;
    public float age;
    public float lastRealtime;

    bool m_Collected;
    ControlInputDelegate m_OnTap;

    void Start()
    {
        button = LevelScreens.FindControl(gameObject);
        if (button == null)
        {
            Debug.LogError(name + NoButtonError);
        }
        else
        {
            if (m_OnTap == null)
                m_OnTap = OnTap;
            button.SetInputHandler(m_OnTap);
        }
        PlaySound(spawnSound);
        lastRealtime = Time.realtimeSinceStartup;
    }

    static void PlaySound(AudioClip clip)
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (clip != null && sounds != null)
            sounds.PlaySound(clip);
    }

    public void OnTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        if (displayOnly)
            CollectDisplayOnly();
        else
            Collect(rewardKey);
    }

    void Update()
    {
        float dt = Time.deltaTime;
        if (sway)
        {
            float angle = Mathf.Lerp(0f, swayCycles * (float)System.Math.PI, age / swayDuration);
            transform.Translate(Vector3.Cross(Vector3.up, Vector3.forward) * Mathf.Sin(angle) * swayAmplitude * dt, TransformSpace.WorldAxes);
        }
        if (riseSpeed > 0f)
            transform.Translate(Vector3.up * riseSpeed * dt, TransformSpace.WorldAxes);
        float spin = spinSpeed * dt;
        if (displayOnly)
        {
            float now = Time.realtimeSinceStartup;
            spin = spinSpeed * (now - lastRealtime);
            lastRealtime = now;
        }
        transform.Rotate(transform.InverseTransformDirection(Vector3.up), spin);
        if (transform.position.y > EscapeHeight)
            Collect(escapeKey);
        age += dt;
    }

    Vector3 ViewportPoint()
    {
        Camera view = Camera.main;
        return view != null ? view.WorldToViewportPoint(transform.position) : new Vector3(0.5f, 0.5f, 0f);
    }

    static LevelGoal Goal()
    {
        GameModeBase mode = GameRoot.CurrentMode();
        return mode != null ? mode.goal : null;
    }

    // Collected once: the coin goes, and the reward of its kind is given when the key holds one.
    public void Collect(string key)
    {
        if (m_Collected)
            return;
        m_Collected = true;
        Vector3 at = ViewportPoint();
        Destroy(gameObject);
        PlaySound(collectSound);
        CultureInfo c = CultureInfo.InvariantCulture;
        int amount = string.IsNullOrEmpty(key) ? 0 : PlayerData.GetInt(key);
        LevelGoal goal = Goal();
        if (rewardKind == 0)
        {
            int added = PlayerData.AddCoins(amount, true);
            if (amount > 0 && goal != null)
                goal.ShowMessage(at.x, at.y, MessagePrefix + added.ToString(c), 4, Color.yellow, 0.6f, 1.0f, 0f);
        }
        else if (rewardKind == 1 && amount > 0)
        {
            string caption = TextTable.GetText(SecondsKey);
            if (goal != null)
            {
                goal.ShowMessage(at.x, at.y, MessagePrefix + amount.ToString(c) + caption + SecondsClose, 2, Color.cyan, 1.0f, 0.8f, 0f);
                goal.ApplyTimeBonus(amount);
            }
        }
    }

    public void CollectDisplayOnly()
    {
        if (m_Collected)
            return;
        m_Collected = true;
        Vector3 at = ViewportPoint();
        Vector3 world = transform.position;
        Destroy(gameObject);
        PlaySound(collectSound);
        LevelGoal goal = Goal();
        ScreenTransition shown = goal != null ? goal.ShowMessage(at.x, at.y, TextTable.GetText(messageKey), 4, Color.yellow, 0.6f, 1.0f, 0f) : null;
        if (shown != null)
        {
            GameUtil.SetLayerRecursively(shown.gameObject, LevelScreens.LayerName);
            shown.transform.position = world;
        }
    }
}
