using OrvelEngine;
using Object = OrvelEngine.Object;

// The banner at the top of the bagging level's play field: it shows the current theme's name and
// celebrates each raise of the score multiplier (2, 4, 8). The name flashes in the multiplier's
// colour, grows, shrinks away and comes back with the next theme; a badge pops up in the middle of
// the screen and flies into its slot beside the banner, whose marker lights and pulses. Each
// celebration is its own chain of kit tweens and owns its badge until the badge lands.
public class FloatingHint : MonoBehaviour
{
    public const int DeveloperKey = 109;
    public static readonly Vector3 BadgeStart = new Vector3(0f, 2f, -8f);

    public GameObject unused;
    public SpriteText nameText;
    public UICycleButton[] slotMarkers = new UICycleButton[0];
    public Color[] kindColours = new Color[0];
    public GameObject[] badgePrefabs = new GameObject[0];
    public Vector3 hiddenPosition;
    public Vector3 shownPosition;

    // Badge and colour index of a multiplier value.
    public static int KindIndex(int k)
    {
        switch (k)
        {
            case 4: return 1;
            case 8: return 2;
            default: return 0;
        }
    }

    // The multiplier after a doubling, wrapping 16 to 2.
    public static int NextMultiplier(int k)
    {
        int d = k * 2;
        return d > BaggingMode.MaxMultiplier || d < 2 ? 2 : d;
    }

    void Start()
    {
        Camera view = Camera.main;
        Vector3 p = view != null ? view.ViewportToWorldPoint(new Vector3(0.5f, 1f, 0f)) : Vector3.zero;
        p.z = transform.position.z;
        hiddenPosition = p + Vector3.up * 2.0f;
        shownPosition = p + Vector3.down * 0.9f;
        transform.position = hiddenPosition;
    }

    void Update()
    {
        if (!Input.GetKeyDown((KeyCode)DeveloperKey))
            return;
        int k = NextMultiplier(BaggingCards.ModeMultiplier());
        BaggingCards.SetModeMultiplier(k);
        ShowCentered(BaggingCards.ModeSelector(), k);
    }

    Color KindColour(int i)
    {
        return kindColours != null && i < kindColours.Length ? kindColours[i] : Color.white;
    }

    // The text on one line, through the text table.
    public void SetText(string text)
    {
        if (nameText == null)
            return;
        nameText.Text = (text ?? "").Replace("\n", " ");
        TextTable.ApplyTo(nameText.Text, ref nameText, Vector3.zero);
        if (nameText != null && nameText.Text != null)
            nameText.Text = nameText.Text.Replace("\n", " ");
    }

    public void MoveIn(float duration)
    {
        BaggingCards.ModeColour(KindColour(0));
        YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Absolute, shownPosition, YqAnimation.Spring, duration, 0f, null, null);
    }

    public void Hide(float duration)
    {
        YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Absolute, hiddenPosition, YqAnimation.CircIn, duration, 0f, null, null);
    }

    public void Pulse(float duration)
    {
        if (nameText != null)
            YqAnimTextColor.RunTo(nameText, YqAnimation.VALUE_MODE.Absolute, new Color(1f, 1f, 1f, 0f), YqAnimation.Linear, duration, 0f,
                null, null);
    }

    public void ShowCentered(ThemeSelector selector, int k)
    {
        if (nameText != null)
        {
            Color c = KindColour(KindIndex(k));
            c.a = nameText.Color.a;
            YqAnimTextColor.RunTo(nameText, YqAnimation.VALUE_MODE.Absolute, c, YqAnimation.Linear, 0.4f, 0f, null, null);
            new CentredChain(this, selector).Start();
        }
        ShowAt(k);
    }

    public void ShowAt(int k)
    {
        new BadgeChain(this, k).Start();
    }

    // The name's flash: grow, shrink away, next theme, grow back.
    sealed class CentredChain
    {
        readonly FloatingHint hint;
        readonly ThemeSelector selector;

        public CentredChain(FloatingHint owner, ThemeSelector themes)
        {
            hint = owner;
            selector = themes;
        }

        GameObject Label { get { return hint.nameText.gameObject; } }

        public void Start()
        {
            YqAnimScale.RunTo(Label, YqAnimation.VALUE_MODE.Absolute, Vector3.one * 1.2f, YqAnimation.QuartIn, 0.6f, 0f, null, Grown);
        }

        void Grown(YqAnimation a)
        {
            if (hint == null || hint.nameText == null)
                return;
            YqAnimScale.RunTo(Label, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.QuartOut, 0.2f, 0.2f, null, Shrunk);
        }

        void Shrunk(YqAnimation a)
        {
            if (hint == null || hint.nameText == null)
                return;
            Color white = Color.white;
            white.a = hint.nameText.Color.a;
            hint.nameText.SetColor(white);
            if (selector != null)
                selector.ChooseNext();
            // The drawn theme's name shows even while themes are out of use for the play.
            GroceryTheme theme = ThemeSelector.StoredTheme;
            hint.SetText(theme != null ? theme.GetName() : "");
            YqAnimScale.RunTo(Label, YqAnimation.VALUE_MODE.Absolute, Vector3.one, YqAnimation.QuartIn, 0.2f, 0f, null, null);
        }
    }

    // One badge: made in the middle, grows, flies to its slot and lights the slot's marker.
    sealed class BadgeChain
    {
        readonly FloatingHint hint;
        readonly int value;
        readonly int index;
        GameObject badge;
        YqAnimation running;

        public BadgeChain(FloatingHint owner, int k)
        {
            hint = owner;
            value = k;
            index = Mathf.Clamp(KindIndex(k), 0, 3);
        }

        public void Start()
        {
            GameObject prefab = hint.badgePrefabs != null && index < hint.badgePrefabs.Length ? hint.badgePrefabs[index] : null;
            badge = prefab != null ? Object.Instantiate(prefab, BadgeStart, Quaternion.identity) as GameObject : null;
            if (badge == null)
                return;
            UICycleButton state = badge.GetComponent<UICycleButton>();
            if (state != null)
                state.SetCycleState(1);
            running = GameTime(YqAnimScale.Run(badge, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one * 2.5f, YqAnimation.CircIn,
                0.5f, 0f, null, Grown));
            Vector3 target = BadgeStart;
            UICycleButton marker = Marker();
            if (marker != null)
            {
                target = marker.transform.position;
                target.z -= 0.1f;
            }
            running = GameTime(YqAnimPosition.RunTo(badge, YqAnimation.VALUE_MODE.Absolute, target, YqAnimation.CircOut, 0.4f, 1.0f, null,
                Landed));
        }

        // The badge's tweens run on the game's time, so a pause holds them.
        static YqAnimation GameTime(YqAnimation tween)
        {
            if (tween != null)
                tween.UseRealTime = false;
            return tween;
        }

        UICycleButton Marker()
        {
            return hint != null && hint.slotMarkers != null && index < hint.slotMarkers.Length ? hint.slotMarkers[index] : null;
        }

        void Grown(YqAnimation a)
        {
            if (badge == null)
                return;
            running = GameTime(YqAnimScale.RunTo(badge, YqAnimation.VALUE_MODE.Absolute, Vector3.one, YqAnimation.CircOut, 0.3f, 0.1f, null,
                null));
            BaggingCards.PlayMultiplierSound(value);
        }

        void Landed(YqAnimation a)
        {
            if (badge != null)
                Object.Destroy(badge);
            badge = null;
            running = null;
            UICycleButton marker = Marker();
            if (marker != null)
            {
                marker.SetCycleState(1);
                GameObject pulsed = marker.gameObject;
                GameTime(YqAnimScale.RunTo(pulsed, YqAnimation.VALUE_MODE.Absolute, Vector3.one * 2f, YqAnimation.CircOut, 0.6f, 0f, null,
                    e => GameTime(YqAnimScale.RunTo(pulsed, YqAnimation.VALUE_MODE.Absolute, Vector3.one, YqAnimation.QuartOut, 0.2f, 0.1f,
                        null, null))));
            }
            if (hint != null)
                BaggingCards.ModeColour(hint.KindColour(index));
            BaggingCards.PlayLandingSound();
        }
    }
}
