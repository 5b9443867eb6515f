using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The card that slides in before a bagging level is played: the current theme's name, a paid
// draw of another theme, up to a row's worth of powerups each costing coins, and rotating tips.
// Powerup prices are reserved as pending coins while chosen and committed by Play; Back gives
// every reservation back. A balance that does not cover the reservation or a theme opens the coin
// shop instead. Created by the mode with the level objects; opened by the mode.
public class ThemeScreen : MonoBehaviour
{
    public const string ThemePriceKey = "THEME_PRICE";
    public static readonly string[] PowerupPriceKeys = { "POWERUP_PRICE_1", "POWERUP_PRICE_2", "POWERUP_PRICE_3" };
    public const string FirstBonusKey = "FIRST_BONUS";
    public const string CoinsPerStarKey = "COINS_PER_STAR";
    public const string CoinsPerScoreKey = "COINS_PER_SCORE";
    public const string FreePriceKey = "POWERUP_FREE";
    public const string FreePriceStyleKey = "POWERUP_FREE_STYLE";
    public const string RowLayer = GameNames.BadgeLayer;
    public const string TipRoutineName = nameof(TipRoutine);
    public const string SlotMismatchText = "The theme screen has a different number of powerup slots than the mode has powerups; the slots stay empty";
    public const string TipLogPrefix = "Tip shown: ";
    public static readonly Vector3 HideShift = new Vector3(-30f, 0f, 0f);

    public string[] tipKeysA = new string[0];
    public string[] tipKeysB = new string[0];
    public GameObject[] tipObjects = new GameObject[0];
    public LocalizedText themeNameText;
    public SpriteText[] slotPriceTexts = new SpriteText[0];
    public UIObjectButton[] slotButtons = new UIObjectButton[0];
    public GameObject standardPanel;
    public GameObject winOnePanel;
    public Transform[] rowPositions = new Transform[0];
    public UIObjectButton[] rowButtons = new UIObjectButton[0];
    public SpriteRoot[] rowMarkers = new SpriteRoot[0];
    public GameObject tipHolder;
    public Transform tipObjectParent;
    public SpriteText tipText;
    public UIObjectButton tipButton;
    public UIPushButton changeThemeButton;
    public SpriteText themePriceText;
    public SpriteText themePriceShadow;
    public UIPushButton playButton;
    public UIPushButton backButton;
    public AudioClip chooseSound;
    public AudioClip returnSound;
    public AudioClip buyThemeSound;
    public Powerup[] slotPowerups;
    public List<Powerup> chosen = new List<Powerup>();
    public List<Powerup> rowCopies = new List<Powerup>();
    public Powerup lastShown;
    public GameObject tipObject;
    public YqAnimation tipInTween;
    public YqAnimation tipOutTween;
    public List<string> poolA = new List<string>();
    public List<string> poolB = new List<string>();
    public List<GameObject> poolC = new List<GameObject>();
    public GameObject marker;
    public OverlayCallback onPlay;
    public OverlayCallback onBack;
    public float tipShowTime = 3.0f;
    public float tipInterval = 5.0f;
    public int themePrice;
    public bool powerupsFree;
    public bool tipBusy;
    public int nextPool;
    public float tipTimer;
    public int tipIndex;

    static Action s_ShopCallback;
    bool initialized;
    IEnumerator spin;

    // Init: once, when the card is first activated.
    void Awake()
    {
        if (playButton != null)
            playButton.SetInputHandler(OnPlayTap);
        if (backButton != null)
            backButton.SetInputHandler(OnBackTap);
        if (changeThemeButton != null)
            changeThemeButton.SetInputHandler(OnChangeThemeTap);
        if (tipButton != null)
            tipButton.SetInputHandler(OnTipTap);
        if (BaggingCards.Mode() != null)
            MakeSlots(BaggingCards.PowerupPrefabs());
        powerupsFree = BaggingCards.Mode() != null && BaggingCards.Wins() < 2 && BaggingCards.IntroFlag();
        GroceryTheme theme = ThemeSelector.GetCurrent();
        if (theme != null)
            SetThemeName(theme.nameKey);
        initialized = true;
        Refresh();
    }

    // The first-play demonstration picks the free powerups one by one; a paid card never spends
    // coins by itself.
    IEnumerator Start()
    {
        if (powerupsFree)
            yield return StartCoroutine(PowerupDemo());
    }

    public void MakeSlots(Powerup[] prefabs)
    {
        int count = prefabs != null ? prefabs.Length : 0;
        if (count != slotButtons.Length)
        {
            Debug.LogError(SlotMismatchText);
            slotPowerups = null;
            return;
        }
        slotPowerups = new Powerup[count];
        for (int i = 0; i < count; ++i)
        {
            UIObjectButton slot = slotButtons[i];
            if (slot == null || prefabs[i] == null)
                continue;
            Collider hit = slot.GetComponent<Collider>();
            Vector3 at = hit != null ? hit.bounds.center : slot.transform.position;
            at.z += 1.0f;
            GameObject made = Instantiate(prefabs[i].gameObject, at, Quaternion.identity) as GameObject;
            if (made == null)
                continue;
            // Named as its prefab: the level's column copies it, and the results count the
            // power-ups used by the prefabs' names.
            made.name = prefabs[i].name;
            made.transform.parent = slot.transform;
            made.transform.localScale = made.transform.localScale * 0.6f;
            slotPowerups[i] = made.GetComponent<Powerup>();
        }
    }

    void OnEnable()
    {
        if (initialized)
            Refresh();
    }

    public void Refresh()
    {
        for (int i = 0; i < slotButtons.Length; ++i)
        {
            if (slotButtons[i] == null)
                continue;
            slotButtons[i].SetInputHandler(OnSlotTap);
            slotButtons[i].Data = slotPowerups != null && i < slotPowerups.Length ? slotPowerups[i] : null;
        }
        for (int j = 0; j < rowButtons.Length; ++j)
        {
            if (rowButtons[j] == null)
                continue;
            rowButtons[j].SetInputHandler(OnRowTap);
            rowButtons[j].Data = j;
        }
        foreach (SpriteRoot rowMarker in rowMarkers)
            if (rowMarker != null)
                rowMarker.Hide(true);
        themePrice = PlayerData.GetInt(ThemePriceKey);
        string price = themePrice.ToString(CultureInfo.InvariantCulture);
        if (themePriceText != null)
            themePriceText.Text = price;
        if (themePriceShadow != null)
            themePriceShadow.Text = price;
    }

    public List<Powerup> SelectedPowerups() { return chosen; }

    public void Open(OverlayCallback play, OverlayCallback back)
    {
        gameObject.SetActive(true);
        onPlay = play;
        onBack = back;
        transform.position = Vector3.zero;
        float xa, xb;
        if (BaggingCards.EdgeMarkers(out xa, out xb))
        {
            MenuNames.SetLocalX(backButton, xa - 0.2f);
            MenuNames.SetLocalX(playButton, xb + 0.2f);
        }
        chosen.Clear();
        if (powerupsFree)
            for (int i = 0; i < slotPriceTexts.Length; ++i)
            {
                SpriteText label = slotPriceTexts[i];
                if (label == null)
                    continue;
                label.Text = TextTable.GetText(FreePriceKey);
                TextTable.ApplyStyle(FreePriceStyleKey, ref label, label.transform.localPosition);
            }
        RefreshPrices();
        int w = BaggingCards.Wins();
        bool intro = BaggingCards.IntroFlag();
        string firstKey = !intro ? null : w == 1 ? KeyAt(tipKeysA, 1) : w == 2 ? KeyAt(tipKeysB, 3) : w == 3 ? KeyAt(tipKeysB, 0) : null;
        if (firstKey != null)
            ShowTipText(TextTable.GetText(firstKey), firstKey, 0.5f);
        else
            NextTip(0.5f);
        if (standardPanel != null)
            standardPanel.SetActive(w != 1);
        if (winOnePanel != null)
            winOnePanel.SetActive(w == 1);
        if (!PlayerData.GetThemeFlag() && w == 2)
        {
            GrantFirstBonus();
            GrantProgressBonus();
        }
        if (marker == null)
            marker = BaggingCards.PlaceMarker(transform);
        SpinTheme();
        GameFlow.ButtonsEnabled = true;
        if (s_ShopCallback == null)
            s_ShopCallback = ShopFromCallback;
        ScreenOrientationHelper.SetHandlers(BackFromCallback, null, s_ShopCallback);
    }

    // The level's theme is drawn like a slot machine on the theme's name as the card opens; the
    // name settles on the drawn theme. Nothing spins while themes are out of use, while the mode
    // has fixed the themes to come, or with fewer than two themes to show.
    public void SpinTheme()
    {
        StopSpin();
        ThemeSelector selector = BaggingCards.ModeSelector();
        if (selector == null || !ThemeSelector.ThemesActive || (selector.queue != null && selector.queue.Count > 0)
            || selector.candidates == null || selector.candidates.Count < 2)
            return;
        SpriteText label = themeNameText != null ? themeNameText.textSprite : null;
        spin = selector.SpinRoutine(label, label != null ? label.Color : Color.white);
        StartCoroutine(SpinThemeRoutine(spin));
    }

    public bool Spinning { get { return spin != null; } }

    // Ends a running spin where it stands: the theme shown last stays current.
    public void StopSpin() { spin = null; }

    IEnumerator SpinThemeRoutine(IEnumerator own)
    {
        while (ReferenceEquals(spin, own) && own.MoveNext())
            yield return own.Current;
        if (!ReferenceEquals(spin, own))
            yield break;
        spin = null;
        GroceryTheme theme = ThemeSelector.chosenTheme;
        if (theme != null)
            SetThemeName(theme.nameKey);
    }

    // A key the inspector may not have filled: none when it is missing.
    static string KeyAt(string[] keys, int i)
    {
        return keys != null && i < keys.Length && !string.IsNullOrEmpty(keys[i]) ? keys[i] : null;
    }

    public void BackFromCallback() { Back(); }

    public static void ShopFromCallback()
    {
        BaggingCards.OpenShop(ShopScreen.GeneralMessageKey);
    }

    void Update()
    {
        if (!tipBusy)
            tipTimer += Time.deltaTime;
        if (tipTimer > tipInterval)
            NextTip(0.2f);
    }

    // ---- Tips.

    static void Refill<T>(List<T> pool, T[] source)
    {
        if (pool.Count == 0 && source != null)
            foreach (T item in source)
                if (item != null)
                    pool.Add(item);
    }

    public void NextTip(float delay)
    {
        Refill(poolA, tipKeysA);
        Refill(poolB, tipKeysB);
        Refill(poolC, tipObjects);
        switch (nextPool)
        {
            case 0: ShowKeyFrom(poolA, delay); break;
            case 1: ShowKeyFrom(poolB, delay); break;
            default:
                if (poolC.Count > 0)
                {
                    int r = OrvelEngine.Random.Range(0, poolC.Count);
                    GameObject prefab = poolC[r];
                    poolC.RemoveAt(r);
                    ShowTipObject(prefab, delay);
                }
                else
                    tipTimer = 0f;
                break;
        }
        nextPool = (nextPool + 1) % 3;
    }

    // An empty pool shows no tip.
    void ShowKeyFrom(List<string> pool, float delay)
    {
        if (pool.Count == 0)
        {
            tipTimer = 0f;
            return;
        }
        int r = OrvelEngine.Random.Range(0, pool.Count);
        string key = pool[r];
        pool.RemoveAt(r);
        ShowTipText(TextTable.GetText(key), key, delay);
    }

    void StopTip()
    {
        if (!tipBusy)
            return;
        StopCoroutine(TipRoutineName);
        if (tipInTween != null)
            tipInTween.End();
        if (tipOutTween != null)
            tipOutTween.End();
        tipInTween = tipOutTween = null;
        tipBusy = false;
    }

    public void ShowTipText(string text, string key, float delay)
    {
        StopTip();
        if (tipText != null)
        {
            tipText.Hide(false);
            tipText.Text = text;
            TextTable.ApplyStyle(key, ref tipText, Vector3.zero);
        }
        if (tipObject != null)
            Destroy(tipObject);
        tipObject = null;
        StartCoroutine(TipRoutineName, delay);
    }

    public void ShowTipObject(GameObject prefab, float delay)
    {
        StopTip();
        if (tipText != null)
            tipText.Hide(true);
        if (tipHolder != null)
            tipHolder.transform.localScale = Vector3.one;
        if (tipObject != null)
            Destroy(tipObject);
        tipObject = prefab != null ? Instantiate(prefab) as GameObject : null;
        if (tipObject != null && tipObjectParent != null)
        {
            tipObject.transform.parent = tipObjectParent;
            tipObject.transform.localPosition = Vector3.zero;
        }
        StartCoroutine(TipRoutineName, delay);
    }

    public IEnumerator TipRoutine(object delay)
    {
        tipTimer = 0f;
        tipBusy = true;
        if (tipHolder != null)
            tipHolder.transform.localScale = Vector3.zero;
        yield return new WaitForSeconds(delay is float ? (float)delay : 0f);
        if (tipHolder != null)
            tipInTween = YqAnimScale.Run(tipHolder, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one, YqAnimation.BackOut, 0.5f,
                0f, null, a => tipInTween = null);
        yield return new WaitForSeconds(tipShowTime);
        tipTimer = 0f;
        if (tipHolder != null)
            tipOutTween = YqAnimScale.RunTo(tipHolder, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.BackIn, 0.5f, 0f, null,
                a => { tipOutTween = null; tipBusy = false; });
        else
            tipBusy = false;
    }

    public void ShowTipByIndex()
    {
        int a = tipKeysA != null ? tipKeysA.Length : 0;
        int b = tipKeysB != null ? tipKeysB.Length : 0;
        int c = tipObjects != null ? tipObjects.Length : 0;
        int i = tipIndex;
        if (i < 0 || i >= a + b + c)
            return;
        if (i < a)
            ShowTipText(TextTable.GetText(tipKeysA[i]), tipKeysA[i], 0f);
        else if (i < a + b)
            ShowTipText(TextTable.GetText(tipKeysB[i - a]), tipKeysB[i - a], 0f);
        else
            ShowTipObject(tipObjects[i - a - b], 0f);
        int inPool = i < a ? i : i < a + b ? i - a : i - a - b;
        Debug.Log(TipLogPrefix + inPool.ToString(CultureInfo.InvariantCulture));
    }

    public void SetThemeName(string key)
    {
        if (themeNameText == null)
            return;
        themeNameText.textKey = key;
        themeNameText.oneLine = true;
        if (themeNameText.initialized)
            themeNameText.Apply();
        else
            themeNameText.Init();
    }

    // ---- Powerups.

    public static int PowerupPrice(int n)
    {
        return n >= 1 && n <= PowerupPriceKeys.Length ? PlayerData.GetInt(PowerupPriceKeys[n - 1]) : 0;
    }

    public void OnSlotTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        UIObjectButton tapped = pointer.target as UIObjectButton;
        Powerup powerup = tapped != null ? tapped.Data as Powerup : null;
        if (powerup == null || chosen.Count >= rowPositions.Length || chosen.Contains(powerup))
            return;
        if (powerup != lastShown || chosen.Count == 0)
            ShowTipText(powerup.GetLabel(), powerup.labelKey, 0.2f);
        Choose(powerup);
        lastShown = powerup;
    }

    public void OnRowTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        UIObjectButton tapped = pointer.target as UIObjectButton;
        if (tapped == null || !(tapped.Data is int))
            return;
        int j = (int)tapped.Data;
        if (j >= 0 && j < chosen.Count)
            GiveBack(chosen[j], j);
    }

    // Each slot's tag says what taking its powerup costs now: the price of the row's next place
    // (the powerups are priced by the order they are taken in, not by kind). A powerup already
    // taken, and every one once the row is full, cannot be taken and shows no tag.
    public void RefreshPrices()
    {
        bool full = chosen.Count >= rowPositions.Length;
        string price = PowerupPrice(chosen.Count + 1).ToString(CultureInfo.InvariantCulture);
        for (int i = 0; i < slotPriceTexts.Length; ++i)
        {
            SpriteText label = slotPriceTexts[i];
            if (label == null)
                continue;
            Powerup powerup = slotPowerups != null && i < slotPowerups.Length ? slotPowerups[i] : null;
            label.Hide(full || (powerup != null && chosen.Contains(powerup)));
            if (!powerupsFree)
                label.Text = price;
        }
    }

    public void Choose(Powerup powerup)
    {
        if (powerup == null || chosen.Count >= rowPositions.Length)
            return;
        if (!powerupsFree)
            PlayerData.AddPendingCoins(-PowerupPrice(chosen.Count + 1));
        ShowRowCopy(powerup, chosen.Count);
        PlaySound(chooseSound);
        chosen.Add(powerup);
        powerup.Arm();
        RefreshPrices();
    }

    // The chosen powerup's copy in row position k. A copy that cannot be made keeps its place in
    // the row as none, so the row stays parallel to the chosen list.
    void ShowRowCopy(Powerup powerup, int k)
    {
        int s = slotPowerups != null ? Array.IndexOf(slotPowerups, powerup) : -1;
        Powerup[] prefabs = BaggingCards.PowerupPrefabs();
        Powerup copy = null;
        if (s >= 0 && prefabs != null && s < prefabs.Length && prefabs[s] != null && rowPositions[k] != null)
        {
            GameObject made = Instantiate(prefabs[s].gameObject, rowPositions[k].position, Quaternion.identity) as GameObject;
            if (made != null)
            {
                made.transform.parent = transform;
                made.transform.Translate(new Vector3(0f, 0f, 0.2f), TransformSpace.LocalAxes);
                GameUtil.SetLayerRecursively(made, RowLayer);
                copy = made.GetComponent<Powerup>();
                // A copy in the row is a picture: no button, no badge.
                if (copy != null)
                    copy.DisableButton();
                made.transform.localScale = Vector3.zero;
                YqAnimScale.RunTo(made, YqAnimation.VALUE_MODE.Absolute, Vector3.one, YqAnimation.CircOut, 0.3f, 0f, null, null);
            }
        }
        rowCopies.Add(copy);
        ShowMarker(rowCopies.Count - 1, true);
    }

    void ShowMarker(int i, bool shown)
    {
        if (i >= 0 && i < rowMarkers.Length && rowMarkers[i] != null)
            rowMarkers[i].Hide(!shown);
    }

    public void GiveBack(Powerup powerup, int j)
    {
        if (j < 0 || j >= chosen.Count)
            return;
        if (!powerupsFree)
            PlayerData.AddPendingCoins(PowerupPrice(chosen.Count));
        Powerup copy = j < rowCopies.Count ? rowCopies[j] : null;
        if (copy != null)
        {
            YqAnimScale.RunTo(copy.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.QuartOut, 0.3f, 0f, null, null);
            SpriteRoot sprite = copy.GetComponent<SpriteRoot>();
            if (sprite != null)
                YqAnimSpriteColor.RunTo(sprite, YqAnimation.VALUE_MODE.Absolute, new Color(1f, 1f, 1f, 0f), YqAnimation.Linear, 0.1f, 0f,
                    null, null);
            Destroy(copy.gameObject, 0.8f);
        }
        if (j < rowCopies.Count)
            rowCopies.RemoveAt(j);
        ShowMarker(rowCopies.Count, false);
        for (int i = j; i < rowCopies.Count; ++i)
        {
            if (rowCopies[i] == null || i >= rowPositions.Length || rowPositions[i] == null)
                continue;
            Vector3 p = rowCopies[i].transform.position;
            Vector3 to = rowPositions[i].position;
            rowCopies[i].transform.position = new Vector3(to.x, to.y, p.z);
        }
        PlaySound(returnSound);
        chosen.Remove(powerup);
        if (powerup != null)
            powerup.Disarm();
        RefreshPrices();
    }

    static void PlaySound(AudioClip clip)
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && clip != null)
            sounds.PlaySound(clip);
    }

    // The first-play demonstration: the two fresh-bag powerups are chosen one by one.
    public IEnumerator PowerupDemo()
    {
        Vector3 backScale = backButton != null ? backButton.transform.localScale : Vector3.one;
        Vector3 playScale = playButton != null ? playButton.transform.localScale : Vector3.one;
        if (backButton != null)
            backButton.transform.localScale = Vector3.zero;
        if (playButton != null)
            playButton.transform.localScale = Vector3.zero;
        yield return new WaitForSeconds(1.5f);
        if (slotPowerups != null)
        {
            foreach (Powerup powerup in slotPowerups)
            {
                if (powerup == null || (powerup.GetType() != typeof(PowerupB) && powerup.GetType() != typeof(PowerupD)))
                    continue;
                if (chosen.Count >= rowPositions.Length || chosen.Contains(powerup))
                    continue;
                Choose(powerup);
                yield return new WaitForSeconds(1.2f);
            }
        }
        if (backButton != null)
            YqAnimScale.RunTo(backButton.gameObject, YqAnimation.VALUE_MODE.Absolute, backScale, YqAnimation.Linear, 0.5f, 0f, null, null);
        if (playButton != null)
            YqAnimScale.RunTo(playButton.gameObject, YqAnimation.VALUE_MODE.Absolute, playScale, YqAnimation.Linear, 0.5f, 0f, null, null);
    }

    // ---- Play, back and themes.

    public void Play()
    {
        if (PlayerData.GetBalance() < 0)
        {
            BaggingCards.OpenShop(ShopScreen.NotEnoughCoinsKey);
            return;
        }
        PlayerData.ClearPending();
        HideNow();
        OverlayCallback callback = onPlay;
        onPlay = null;
        if (callback != null)
            callback();
    }

    public void Back()
    {
        HideNow();
        for (int i = chosen.Count - 1; i >= 0; --i)
            GiveBack(chosen[i], i);
        PlayerData.RefreshBalance();
        OverlayCallback callback = onBack;
        onBack = null;
        if (callback != null)
            callback();
    }

    // The hide task, which ends in its first step.
    public void HideNow()
    {
        transform.Translate(HideShift, TransformSpace.WorldAxes);
        gameObject.SetActive(false);
    }

    public void BuyTheme()
    {
        if (PlayerData.GetBalance() < themePrice)
        {
            BaggingCards.OpenShop(ShopScreen.NotEnoughCoinsKey);
            return;
        }
        ThemeSelector selector = BaggingCards.ModeSelector();
        // Without a bagging mode and its selector there is no theme to sell.
        if (BaggingCards.Mode() == null || selector == null)
            return;
        StopSpin();
        PlayerData.SpendCoins(themePrice);
        PlaySound(buyThemeSound);
        selector.ChooseNext();
        GroceryTheme theme = ThemeSelector.GetCurrent();
        if (theme == null)
            return;
        SetThemeName(theme.nameKey);
        if (theme.tipPrefab != null)
        {
            ShowTipObject(theme.tipPrefab, 0.5f);
            poolC.Remove(theme.tipPrefab);
        }
        FloatingHint banner = BaggingCards.ModeBanner();
        if (banner != null)
            banner.SetText(theme.GetName());
    }

    public void GrantFirstBonus()
    {
        int amount = PlayerData.GetInt(FirstBonusKey);
        PlayerData.AddCoins(amount, false);
        PlayerData.SetThemeFlag(true);
        Popups.ShowCoinsReceived(amount);
    }

    public void GrantProgressBonus()
    {
        GameConfig config = GameRoot.get_GameConfig();
        int s = config != null ? config.GetTotalStars() : 0;
        int t = config != null ? config.GetTotalScore() : 0;
        int c = s * PlayerData.GetInt(CoinsPerStarKey);
        int d = t * PlayerData.GetInt(CoinsPerScoreKey);
        PlayerData.AddCoins(c + d, false);
        PlayerData.SetThemeFlag(true);
        Tracking.LogThemeAction(c, d);
        if (s > 0 || t > 0)
            Popups.ShowProgressBonus(s, t, c, d);
    }

    // ---- Taps.

    public void OnPlayTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        BaggingCards.PlayClick();
        Play();
    }

    public void OnBackTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        BaggingCards.PlayBack();
        Back();
    }

    public void OnChangeThemeTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap || changeThemeButton == null)
            return;
        GameObject shaken = changeThemeButton.gameObject;
        YqAnimShakeScale.Run(shaken, Vector3.one, 0.4f, 0f, null, a => shaken.transform.localScale = Vector3.one);
        BuyTheme();
    }

    public void OnTipTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind == (int)PointerEventKind.Tap)
            NextTip(0.2f);
    }
}
