using OrvelEngine;

// The button with which the player declares the current bag finished. It shows the number of the
// current bag (red once past the bag limit), lights up when the bag is full enough (event 9),
// dims while a bag closes and after a tap, and a tap starts the game mode's bag finishing.
public class TapTarget : MonoBehaviour
{
    public SpriteText countLabel;
    public SpriteText limitLabel;
    public IUIObject button;
    public GameObject highlight;
    public int bagNumber = 1;
    public int bagLimit;

    public const float ArmedAlpha = 1.0f;
    public const float DisarmedAlpha = 0.2f;
    public const float DisarmedTextAlpha = 0.4f;

    GameEventHandler m_Closing, m_Finished, m_EventStarted, m_FillReached;
    ControlInputDelegate m_OnTap;

    void Start()
    {
        button = LevelScreens.FindControl(gameObject);
        if (m_OnTap == null)
            m_OnTap = OnTap;
        if (button != null)
            button.SetInputHandler(m_OnTap);
        else
            Debug.LogError(name + ": the bag-finish button has no control; it cannot be tapped");
        Disarm();
        bagNumber = 1;
        ShowCount();
    }

    void OnEnable()
    {
        if (m_Closing == null)
        {
            m_Closing = OnBagClosing;
            m_Finished = OnBagFinished;
            m_EventStarted = OnRandomEventStarted;
            m_FillReached = OnBagFillReached;
        }
        EventDispatcher.AddListener(m_Closing, GameEventKind.BagClosing);
        EventDispatcher.AddListener(m_Finished, GameEventKind.BagFinished);
        EventDispatcher.AddListener(m_EventStarted, GameEventKind.RandomEventStarted);
        EventDispatcher.AddListener(m_FillReached, GameEventKind.BagFillReached);
    }

    void OnDisable()
    {
        EventDispatcher.RemoveListener(m_Closing, GameEventKind.BagClosing);
        EventDispatcher.RemoveListener(m_Finished, GameEventKind.BagFinished);
        EventDispatcher.RemoveListener(m_EventStarted, GameEventKind.RandomEventStarted);
        EventDispatcher.RemoveListener(m_FillReached, GameEventKind.BagFillReached);
        if (highlight != null)
            Destroy(highlight);
    }

    void ShowCount()
    {
        if (countLabel != null)
            countLabel.Text = bagNumber.ToString(System.Globalization.CultureInfo.InvariantCulture);
    }

    public void SetBagLimit(int n)
    {
        bagLimit = n;
        if (limitLabel != null)
            limitLabel.Text = n.ToString(System.Globalization.CultureInfo.InvariantCulture);
    }

    public bool IsArmed() { return button != null && button.ControlEnabled; }

    void SetAlphas(float buttonAlpha, float textAlpha)
    {
        SpriteRoot sprite = GetComponent<SpriteRoot>();
        if (sprite != null)
        {
            Color c = sprite.Color;
            sprite.SetColor(new Color(c.r, c.g, c.b, buttonAlpha));
        }
        foreach (SpriteText text in GetComponentsInChildren<SpriteText>(true))
        {
            Color c = text.color;
            text.SetColor(new Color(c.r, c.g, c.b, textAlpha));
        }
    }

    public void Arm()
    {
        if (button != null)
            button.ControlEnabled = true;
        SetAlphas(ArmedAlpha, ArmedAlpha);
        if (highlight != null)
            return;
        UIPrefabLibrary library = GameResources.get_UIPrefabs();
        if (library == null || library.finishHighlightPrefab == null)
            return;
        Vector3 centre = GetComponent<Renderer>() != null ? GetComponent<Renderer>().bounds.center : transform.position;
        highlight = Instantiate(library.finishHighlightPrefab, centre + new Vector3(0, 0, 1), Quaternion.identity) as GameObject;
    }

    public void Disarm()
    {
        if (button != null)
            button.ControlEnabled = false;
        SetAlphas(DisarmedAlpha, DisarmedTextAlpha);
        if (highlight != null)
        {
            Destroy(highlight);
            highlight = null;
        }
    }

    public void OnBagClosing(EventBase e) { Disarm(); }

    public void OnBagFillReached(EventBase e) { Arm(); }

    public void OnBagFinished(EventBase e)
    {
        bagNumber += 1;
        if (countLabel != null && bagLimit > 0 && bagNumber > bagLimit)
        {
            Color c = countLabel.color;
            countLabel.SetColor(new Color(1, 0, 0, c.a));
        }
        ShowCount();
    }

    public void OnRandomEventStarted(EventBase e)
    {
        bagNumber = 1;
        if (countLabel != null)
        {
            Color c = countLabel.color;
            countLabel.SetColor(new Color(1, 1, 1, c.a));
        }
        ShowCount();
    }

    // The bag grid's automatic press at a full bag: acts only while the button is enabled.
    public void TriggerTap()
    {
        if (!IsArmed())
            return;
        POINTER_INFO pointer = new POINTER_INFO();
        pointer.kind = (int)PointerEventKind.Tap;
        OnTap(ref pointer);
    }

    public void OnTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        GameModeBase mode = GameRoot.CurrentMode();
        if (mode == null || mode.playState == 2)
            return;
        DragController drag = GameRoot.get_DragController();
        if (drag != null && drag.IsDragging())
            drag.Release();
        if (mode.goal != null && mode.bag != null)
            mode.goal.OnBagFinishTapped(mode.bag.info);
        Disarm();
        StartCoroutine(mode.FinishBagRoutine());
    }
}
