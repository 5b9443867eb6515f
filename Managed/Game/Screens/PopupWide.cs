using System.Collections;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The reward box: a closed box whose lid the player drags down. The lid, the part under it and
// the prize follow the finger; at nine tenths of the lid's travel the reveal plays once and the
// reward shows. The record's reward kind picks the symbol and extras: 0 none, 1 and 2 their
// symbol, the amount and the reward panel, 3 the third symbol and a pulse. Unlike the other
// popups it is not kept across scene loads.
public class PopupWide : Popup
{
    public GameObject closedGroup;
    public GameObject openedGroup;
    public UIPanelBase revealPanel;
    public UIPanelBase introPanel;
    public Collider lidCollider;
    public SpriteRoot lidSprite;
    public SpriteRoot boxSprite1;
    public SpriteRoot boxSprite2;
    public GameObject shrinkObject;
    public SpriteRoot boxSprite3;
    public SpriteRoot boxSprite4;
    public SpriteRoot boxSprite5;
    public SpriteRoot boxSprite6;
    public GameObject prizeObject;
    public Renderer glowRenderer;
    public SpriteRoot burstSprite;
    public SpriteText titleText;
    public SpriteText amountText;
    public SpriteText bodyText;
    public SpriteRoot rewardIcon1;
    public SpriteRoot rewardIcon2;
    public SpriteRoot rewardIcon3;
    public UIPanelBase rewardPanel;
    public Component pulseObject;
    public Transform iconAnchor;
    public Vector2 lidTravel;
    public int layerMask;
    public bool dragging;
    public Vector3 lidHome;
    public Vector3 lastTouch;
    public float pulled;
    public bool opened;
    // Where the touch on the lid began and the farthest it has gone since, in screen pixels.
    Vector3 pressedAt;
    float tapTravel;

    public const string LidSoundName = GameNames.UiUnlockSound;
    public const string ShineSoundName = GameNames.UiCoinSound;
    public const string RewardSoundName = GameNames.UiPopupCloseSound;
    public const string RewardMusicName = "reward";
    public const string RewardClipName = GameNames.MenuBadgeSound;
    public const float OpenProgress = 0.9f;
    public const float HitDistance = 100f;
    // The farthest a touch on the lid may travel, in screen pixels, and still be a tap.
    public const float TapSlop = 20f;
    public static readonly Color Grey = new Color(0.5f, 0.5f, 0.5f, 1f);
    static readonly Color Clear = new Color(1f, 1f, 1f, 0f);

    bool homeKept;
    // The body's place and size in the prefab: each opening starts from them.
    bool bodyKept;
    Vector3 bodyHome;
    float bodySize;

    void KeepBodyHome()
    {
        if (bodyKept)
            return;
        bodyHome = bodyText.transform.localPosition;
        bodySize = bodyText.characterSize;
        bodyKept = true;
    }

    protected override void Awake()
    {
        layerMask = 1 << LayerMask.NameToLayer(PopupLayerName);
        KeepLidHome();
        if (lidTravel.y == 0f)
            Debug.LogError("Reward box: the lid has no travel; the box opens on the first move");
    }

    void Update()
    {
        Touch[] touches = Input.touches;
        for (int i = 0; i < touches.Length; ++i)
        {
            Vector3 at = new Vector3(touches[i].position.x, touches[i].position.y, 0f);
            switch (touches[i].phase)
            {
                case TouchStage.Began:
                    if (HitsLid(at))
                    {
                        dragging = true;
                        lastTouch = at;
                        pressedAt = at;
                        tapTravel = 0f;
                    }
                    break;
                case TouchStage.Moved:
                    if (dragging)
                        tapTravel = Mathf.Max(tapTravel, (at - pressedAt).magnitude);
                    if (dragging && !opened)
                        Drag(at);
                    break;
                case TouchStage.Ended:
                    // A tap on the lid opens the box as a full pull would.
                    if (dragging && Mathf.Max(tapTravel, (at - pressedAt).magnitude) <= TapSlop && HitsLid(at))
                        OpenLid();
                    dragging = false;
                    break;
                case TouchStage.Canceled:
                    dragging = false;
                    break;
            }
        }
    }

    public bool HitsLid(Vector3 screenPoint)
    {
        Camera view = Camera.main;
        if (view == null)
            return false;
        RaycastHit hit;
        return Physics.Raycast(view.ScreenPointToRay(screenPoint), out hit, HitDistance, layerMask) && hit.collider == lidCollider;
    }

    // How far the lid is open, 0 to 1 and beyond; a lid without travel is open at once.
    public float Progress
    {
        get
        {
            float full = Mathf.Abs(lidTravel.y * 100f);
            return full > 0f ? pulled / full : float.PositiveInfinity;
        }
    }

    public void Drag(Vector3 p)
    {
        pulled += -(p.y - lastTouch.y);
        float progress = Progress;
        lidSprite.transform.localPosition = Vector3.Lerp(lidHome, lidHome + new Vector3(lidTravel.x, lidTravel.y, 0f), progress);
        shrinkObject.transform.localScale = Vector3.Lerp(Vector3.one, Vector3.one * 0.4f, progress);
        prizeObject.transform.rotation = Quaternion.Lerp(Quaternion.identity, Quaternion.Euler(0f, 0f, -8f), Mathf.Clamp01(progress));
        lastTouch = p;
        if (progress >= OpenProgress)
            OpenLid();
    }

    // The reveal, once per showing.
    public void OpenLid()
    {
        if (opened)
            return;
        opened = true;
        StartCoroutine(RevealRoutine());
    }

    static void PlayEffect(string soundName, float delay)
    {
        AudioClip clip = SoundLibrary.Permanent.Get(soundName) as AudioClip;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds == null || clip == null)
            return;
        if (delay > 0f)
            sounds.PlaySoundDelayed(clip, delay);
        else
            sounds.PlaySound(clip);
    }

    public IEnumerator RevealRoutine()
    {
        YqAnimPosition.RunTo(lidSprite.gameObject, YqAnimation.VALUE_MODE.Relative, new Vector3(lidTravel.x * 2f, lidTravel.y * 2f, 0f),
            YqAnimation.CircOut, 0.5f, 0f, null, null);
        YqAnimScale.RunTo(shrinkObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.Linear, 0.5f, 0f, null, null);
        PlayEffect(LidSoundName, 0f);
        PlayEffect(ShineSoundName, 0f);
        foreach (SpriteRoot part in new SpriteRoot[] { lidSprite, boxSprite1, boxSprite2, boxSprite3, boxSprite4, boxSprite5, boxSprite6 })
            if (part != null)
                YqAnimSpriteColor.RunTo(part, YqAnimation.VALUE_MODE.Absolute, Clear, YqAnimation.Linear, 0.3f, 0f, null, null);
        YqAnimScale.RunTo(prizeObject, YqAnimation.VALUE_MODE.Absolute, Vector3.one * 4f, YqAnimation.CircOut, 0.5f, 0.2f, null, null);
        Vector3 angles = prizeObject.transform.eulerAngles;
        YqAnimRotationQuat.Run(prizeObject, YqAnimation.VALUE_MODE.Explicit, angles, angles + new Vector3(0f, 0f, 40f),
            YqAnimation.Linear, 0.5f, 0.2f, null, null);
        if (glowRenderer != null)
            YqAnimMaterialColor.RunTo(glowRenderer.sharedMaterial, YqAnimation.VALUE_MODE.Absolute, Clear, YqAnimation.Linear, 0.3f, 0.3f,
                null, null);
        if (burstSprite != null)
        {
            YqAnimScale.RunTo(burstSprite.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.one * 28f, YqAnimation.Linear, 0.5f, 0.2f,
                null, null);
            YqAnimSpriteColor.RunTo(burstSprite, YqAnimation.VALUE_MODE.Absolute, Clear, YqAnimation.Linear, 0.2f, 0.9f, null, null);
        }
        if (revealPanel != null)
            revealPanel.Present();
        yield return new WaitForSeconds(0.6f);
        PlayEffect(RewardSoundName, 0.5f);
        SoundManager sounds = GameRoot.get_SoundManager();
        AudioClip reward = SoundLibrary.Menu.IsLoaded ? SoundLibrary.Menu.Get(RewardClipName) as AudioClip : null;
        if (sounds != null && reward != null)
            sounds.PlayMusic(RewardMusicName, null, new AudioClip[] { reward }, true, 0.5f, false);
        closedGroup.SetActive(false);
        openedGroup.SetActive(true);
        Bounds pictured;
        if (secondButton != null && RendererBounds(icon, out pictured))
        {
            float top = secondButton.GetComponent<Renderer>().bounds.max.y;
            PlaceBody(top, pictured.min.y, top + (pictured.min.y - top) * 0.6f);
        }
        if (glowRenderer != null)
            glowRenderer.sharedMaterial.color = Grey;
    }

    // Room kept between the body and the button below it or the picture above it.
    public const float BodyClearance = 0.15f;

    // The body centred at `y`, moved as far as it takes to lie wholly between the buttons' top
    // (`low`) and the picture's foot (`high`), and made smaller when even the whole gap is too low
    // for its lines; a gap with no room at all leaves it where the prefab has it.
    public void PlaceBody(float low, float high, float y)
    {
        float room = high - low - 2f * BodyClearance;
        if (bodyText == null || room <= 0f)
            return;
        Renderer drawn = bodyText.GetComponent<Renderer>();
        if (drawn == null)
            return;
        // Smaller a step at a time: a smaller size may also take fewer lines.
        Bounds b = drawn.bounds;
        float size = bodyText.characterSize;
        for (int step = 0; step < 12 && b.size.y > room; ++step)
        {
            bodyText.SetCharacterSize(size *= 0.93f);
            b = drawn.bounds;
        }
        float half = b.size.y * 0.5f;
        float centre = Mathf.Clamp(y, low + BodyClearance + half, Mathf.Max(low + BodyClearance + half, high - BodyClearance - half));
        Vector3 at = bodyText.transform.position;
        bodyText.transform.position = new Vector3(at.x, centre - (b.center.y - at.y), at.z);
    }

    // The lid's home is its place in the prefab. A box made from a prefab stored inactive wakes
    // only when its first opening activates it, after the lid has been put back home: the home is
    // kept before that, once.
    void KeepLidHome()
    {
        if (homeKept || lidSprite == null)
            return;
        lidHome = lidSprite.transform.localPosition;
        homeKept = true;
    }

    public void ResetBox()
    {
        KeepLidHome();
        closedGroup.SetActive(true);
        openedGroup.SetActive(false);
        amountText.Hide(false);
        rewardIcon1.Hide(false);
        rewardIcon2.Hide(false);
        rewardIcon3.Hide(false);
        lidSprite.transform.localPosition = lidHome;
        shrinkObject.transform.localScale = Vector3.one;
        prizeObject.transform.localScale = Vector3.one;
        prizeObject.transform.rotation = Quaternion.identity;
        pulled = 0f;
        opened = false;
        dragging = false;
        foreach (SpriteRoot part in new SpriteRoot[] { lidSprite, boxSprite1, boxSprite2, boxSprite3, boxSprite4, boxSprite5, boxSprite6 })
            if (part != null)
                part.SetColor(Color.white);
        if (burstSprite != null)
        {
            burstSprite.transform.localScale = Vector3.one;
            burstSprite.SetColor(Color.white);
        }
        DestroyIcon();
        gameObject.SetActive(true);
    }

    public override void Open()
    {
        ResetBox();
        base.Open();
        titleText.Text = data.title;
        KeepBodyHome();
        bodyText.transform.localPosition = bodyHome;
        if (bodyText.characterSize != bodySize)
            bodyText.SetCharacterSize(bodySize);
        bodyText.Text = data.body;
        int kind = data.rewardKind;
        if (kind == 0 || kind == 3)
            amountText.Hide(true);
        else
            amountText.Text = data.rewardAmountText;
        rewardIcon1.Hide(kind != 1);
        rewardIcon2.Hide(kind != 2);
        rewardIcon3.Hide(kind != 3);
        if (kind == 0 || kind == 3)
        {
            if (rewardPanel != null)
                rewardPanel.gameObject.SetActive(false);
            if (pulseObject != null)
            {
                pulseObject.gameObject.SetActive(kind == 3);
                if (kind == 3)
                {
                    YqAnimScale pulse = YqAnimScale.Run(pulseObject.gameObject, YqAnimation.VALUE_MODE.Explicit, Vector3.one * 0.8f,
                        Vector3.one * 0.7f, YqAnimation.QuadIn, -Random.Range(0.6f, 1.0f), 0f, null, null);
                    if (pulse != null)
                        pulse.PingPong = true;
                }
            }
        }
        else
        {
            if (pulseObject != null)
                pulseObject.gameObject.SetActive(false);
            if (rewardPanel != null)
            {
                rewardPanel.gameObject.SetActive(true);
                rewardPanel.Present();
            }
        }
        if (data.iconPrefab != null)
        {
            icon = PlaceIcon(data.iconPrefab, iconAnchor, data.iconOffset, data.iconScale);
            if (icon != null)
                icon.transform.rotation = Quaternion.identity;
        }
        if (glowRenderer != null)
            glowRenderer.sharedMaterial.color = Grey;
        openedGroup.SetActive(false);
        if (introPanel != null)
            introPanel.Present();
        PlayPopupSound(null);
    }

    // Leaves the box for a pack: the menu dimmer clears (on the screen controller, which is there
    // whether or not this popup still is), the pack becomes the current one and the flow moves on.
    public void GoToPack(LevelPack pack, GameState state)
    {
        if (pack == null)
            return;
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.StartCoroutine(screens.ClearMenuDimmer(0.5f));
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
            return;
        flow.currentPack = pack;
        flow.SetState(state);
    }
}
