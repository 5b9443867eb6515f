using System.Collections;
using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The level grid of the current pack: at most sixteen tiles in four rows of four, each with its
// number, stars and bonus badge and a grocery model behind it, a banner on each row still locked
// behind a requirement, and the pack's completion. A tap on an unlocked tile plays its level.
public class PackSelectScreen : FlowScreen
{
    public const int SlotCount = 16;
    public const int RowCount = 4;
    public const int RowSize = 4;

    public GameObject requirementTilePrefab;
    public GameObject lockedTilePrefab;
    public GameObject newTilePrefab;
    public GameObject playedTilePrefab;
    public GameObject rowBannerPrefab;
    public Transform leftGroup;
    public UISpriteControl backButton;
    public Transform leftMarkerFollower;
    public SpriteText starsText;
    public Transform rightMarkerFollower;
    public SpriteText scoreText;
    public SpriteText progressText;
    public UIPanelStack panelStack;
    // The line under the grid that says what opens the pack's next locked level.
    public SpriteText requirementText;
    public GameObject backdrop;
    public ProgressBar backdropStrips;
    public Transform[] slots = new Transform[SlotCount];
    public UIObjectButton[] tiles = new UIObjectButton[SlotCount];
    public QOB_Grocery[] models = new QOB_Grocery[SlotCount];
    public List<GameObject> banners = new List<GameObject>();
    // Where the percentage stands while no backdrop carries it in on its slider.
    Transform m_ProgressHome;
    Vector3 m_ProgressHomePosition;
    bool m_ProgressCarried;

    public override GameState ShownState { get { return GameState.PackSelect; } }

    static GameFlow Flow() { return GameRoot.get_GameFlow(); }

    IEnumerator Start()
    {
        banners = new List<GameObject>();
        slots = new Transform[SlotCount];
        tiles = new UIObjectButton[SlotCount];
        models = new QOB_Grocery[SlotCount];
        if (backButton != null)
            backButton.SetInputHandler(OnBackTap);
        yield return null;
        Layout();
        if (BannerAds.IsEnabled())
            ShiftForBanner();
        GameFlow flow = Flow();
        if (flow != null && flow.previousState == GameState.Playing)
            GameFlow.ButtonsEnabled = true;
    }

    public void Layout()
    {
        float left, right;
        if (!MenuNames.EdgeXs("The level grid", out left, out right))
            return;
        MenuNames.SetLocalX(leftGroup, left);
        MenuNames.SetLocalX(leftMarkerFollower, left);
        MenuNames.SetLocalX(rightMarkerFollower, right);
    }

    public void ShiftForBanner()
    {
        if (leftGroup == null)
            return;
        leftGroup.localScale *= 0.8f;
        leftGroup.Translate(new Vector3(0f, 0.8f * BannerAds.bannerHeight, 0f), TransformSpace.LocalAxes);
    }

    public void Setup()
    {
        Layout();
        GameFlow flow = Flow();
        LevelPack pack = flow != null ? flow.currentPack : null;
        if (pack == null)
        {
            Debug.LogError("The level grid has no current pack; it shows no levels");
            return;
        }
        if (pack.levels.Count > SlotCount)
            Debug.LogWarning("The pack " + pack.packName + " has " + pack.levels.Count + " levels; the grid shows the first " + SlotCount);
        if (progressText != null)
            progressText.Text = pack.GetProgress().ToString(System.Globalization.CultureInfo.InvariantCulture) + MenuNames.PercentSuffix;
        GameConfig config = GameRoot.get_GameConfig();
        if (starsText != null)
            starsText.Text = MenuNames.Totals(config != null ? config.GetTotalStars() : 0);
        if (scoreText != null)
            scoreText.Text = MenuNames.Totals(config != null ? config.GetTotalScore() : 0);
        BuildBackdrop(pack);
        PlaceModels(pack);
        PlaceTiles(pack);
        FillTiles(pack);
        MarkRows(pack);
        ShowRequirement(pack);
    }

    // What opens the pack's first locked level, in the words of the requirement notice; none when
    // every level is open or the first locked one asks for nothing but the win before it.
    public static string RequirementLine(LevelPack pack, GameConfig config)
    {
        if (pack == null || config == null)
            return null;
        foreach (LevelInfo level in pack.levels)
        {
            if (level.IsUnlocked())
                continue;
            bool byStars;
            int required;
            if (!GameConfig.RequirementOf(level.starsRequired, level.bonusRequired, out byStars, out required))
                return null;
            int remaining = config.RemainingFor(byStars, required);
            if (remaining <= 0)
                return null;
            return GameConfig.ComposeSummaryMessage(TextTable.GetText(GameConfig.SummaryMessageKey), remaining,
                TextTable.GetText(GameConfig.CurrencyKey(byStars, remaining)), TextTable.GetText(level.labelText));
        }
        return null;
    }

    void ShowRequirement(LevelPack pack)
    {
        if (requirementText == null)
            return;
        string line = RequirementLine(pack, GameRoot.get_GameConfig());
        requirementText.Text = line ?? "";
        requirementText.Hide(string.IsNullOrEmpty(line));
    }

    static int Shown(LevelPack pack) { return Mathf.Min(SlotCount, pack.levels.Count); }

    void BuildBackdrop(LevelPack pack)
    {
        if (pack.backdropPrefab != null)
        {
            Transform prefab = pack.backdropPrefab.transform;
            backdrop = Instantiate(pack.backdropPrefab, transform.TransformPoint(prefab.position), prefab.rotation) as GameObject;
            if (backdrop != null)
            {
                backdrop.transform.parent = transform;
                backdropStrips = backdrop.GetComponent<ProgressBar>();
            }
        }
        // The percentage comes in with its frame, the backdrop's slider, rather than standing in
        // place before the frame arrives around it.
        if (backdropStrips != null && progressText != null)
        {
            SendProgressHome();
            Transform text = progressText.transform;
            m_ProgressHome = text.parent;
            m_ProgressHomePosition = text.localPosition;
            m_ProgressCarried = backdropStrips.Carry(text);
        }
        if (backdropStrips != null && pack.rowColours != null && pack.rowColours.Length > 0)
            for (int row = 0; row < RowCount; ++row)
                backdropStrips.SetRowColour(row, pack.rowColours[Mathf.Min(row, pack.rowColours.Length - 1)]);
        for (int i = 0; i < SlotCount; ++i)
        {
            GameObject slot = MenuNames.Find(MenuNames.SlotPrefix + (i + 1).ToString(System.Globalization.CultureInfo.InvariantCulture), "The level grid");
            slots[i] = slot != null ? slot.transform : null;
        }
    }

    void SendProgressHome()
    {
        if (progressText == null || !m_ProgressCarried)
            return;
        progressText.transform.parent = m_ProgressHome;
        progressText.transform.localPosition = m_ProgressHomePosition;
        m_ProgressCarried = false;
    }

    static Vector3 SlotPosition(Transform slot) { return slot != null ? slot.position : Vector3.zero; }

    void PlaceModels(LevelPack pack)
    {
        int layer = LayerMask.NameToLayer(MenuNames.GuiLayer);
        for (int i = 0; i < Shown(pack); ++i)
        {
            int row = i / RowSize;
            GameObject prefab = pack.groupIcons != null && row < pack.groupIcons.Length ? pack.groupIcons[row] : null;
            if (prefab == null)
                continue;
            GameObject model = Instantiate(prefab, SlotPosition(slots[i]), Quaternion.identity) as GameObject;
            if (model == null)
                continue;
            foreach (string child in new[] { MenuNames.ModelShadowChild, MenuNames.ModelFaceChild })
            {
                Transform found = model.transform.Find(child);
                if (found != null)
                    Destroy(found.gameObject);
            }
            Rigidbody body = model.GetComponent<Rigidbody>();
            if (body != null)
                Destroy(body);
            QOB_Fragility fragility = model.GetComponent<QOB_Fragility>();
            if (fragility != null)
                Destroy(fragility);
            if (layer >= 0)
                GameUtil.SetLayerRecursivelyTo(model, layer);
            models[i] = model.GetComponent<QOB_Grocery>();
            model.transform.parent = transform;
            FitModel(models[i]);
        }
    }

    public static void FitModel(QOB_Grocery model)
    {
        if (model == null)
            return;
        Transform t = model.transform;
        switch ((int)model.record.groceryType)
        {
            case 1: t.Translate(0f, -1.22f, 0f, TransformSpace.LocalAxes); break;
            case 5: t.Translate(0f, -0.54f, 0f, TransformSpace.LocalAxes); break;
            case 10: t.localScale = Vector3.one * 0.95f; t.Translate(0f, -0.8f, 0f, TransformSpace.LocalAxes); break;
            case 2: t.localScale = Vector3.one * 0.8f; t.Translate(0f, -0.8f, 0f, TransformSpace.LocalAxes); break;
            case 9: t.localScale = Vector3.one * 0.75f; break;
        }
    }

    static bool RowHasRequirement(LevelPack pack, int row)
    {
        return Requirement(pack.groupBonusRequirement, row) > 0 || Requirement(pack.groupStarRequirement, row) > 0;
    }

    static int Requirement(int[] table, int row) { return table != null && row < table.Length ? table[row] : 0; }

    void PlaceTiles(LevelPack pack)
    {
        for (int i = 0; i < Shown(pack); ++i)
        {
            LevelInfo level = pack.levels[i];
            GameObject prefab;
            bool open = level.IsUnlocked();
            if (open)
                prefab = level.wins < 1 ? newTilePrefab : playedTilePrefab;
            else
            {
                // A locked level's model shows as a silhouette; a row may have no model.
                if (models[i] != null)
                    Blacken(models[i]);
                prefab = RowHasRequirement(pack, i / RowSize) ? requirementTilePrefab : lockedTilePrefab;
            }
            GameObject tile = prefab != null ? Instantiate(prefab, SlotPosition(slots[i]), Quaternion.identity) as GameObject : null;
            if (tile == null)
            {
                Debug.LogError("The level grid has no tile prefab for level " + (i + 1) + "; it gets no tile");
                continue;
            }
            tile.transform.parent = transform;
            tiles[i] = tile.GetComponent<UIObjectButton>();
            if (open && tiles[i] != null)
            {
                tiles[i].Data = i;
                tiles[i].SetInputHandler(OnTileTap);
                PackTile face = tile.GetComponent<PackTile>();
                if (level.wins < 1 && face != null && face.newMarker != null)
                    face.newMarker.Present();
            }
        }
    }

    static void Blacken(QOB_Grocery model)
    {
        foreach (Renderer r in new[] { model.mainRenderer, model.overlayRenderer })
            if (r != null && r.material != null)
                r.material.color = Color.black;
    }

    void FillTiles(LevelPack pack)
    {
        for (int i = 0; i < Shown(pack); ++i)
        {
            PackTile face = tiles[i] != null ? tiles[i].GetComponent<PackTile>() : null;
            if (face == null)
                continue;
            LevelInfo level = pack.levels[i];
            face.SetNumber((i + 1).ToString(System.Globalization.CultureInfo.InvariantCulture));
            face.ShowStars(level.stars);
            face.SetBadge(level.bonus1, level.bonus2);
        }
    }

    void MarkRows(LevelPack pack)
    {
        GameConfig config = GameRoot.get_GameConfig();
        for (int row = 0; row < RowCount; ++row)
        {
            int first = row * RowSize;
            bool open = first >= pack.levels.Count || pack.levels[first].IsUnlocked();
            if (open || !RowHasRequirement(pack, row))
            {
                if (backdropStrips != null)
                    backdropStrips.OpenRow(row);
                continue;
            }
            GameObject banner = rowBannerPrefab != null
                ? Instantiate(rowBannerPrefab, SlotPosition(slots[first]), Quaternion.identity) as GameObject : null;
            if (banner == null)
                continue;
            banner.transform.parent = transform;
            Vector3 local = banner.transform.localPosition;
            banner.transform.localPosition = new Vector3(0f, local.y + 1.6f, local.z - 4f);
            int score = Requirement(pack.groupBonusRequirement, row);
            int stars = Requirement(pack.groupStarRequirement, row);
            string keep;
            int shown, missing;
            if (score > 0)
            {
                shown = score;
                missing = score - (config != null ? config.GetTotalScore() : 0);
                keep = MenuNames.ScoreIconChild;
            }
            else
            {
                shown = stars;
                missing = stars - (config != null ? config.GetTotalStars() : 0);
                keep = MenuNames.StarIconChild;
            }
            SpriteText[] labels = banner.GetComponentsInChildren<SpriteText>(true);
            SpriteText label = labels.Length > 0 ? labels[0] : null;
            if (label != null)
                label.Text = shown.ToString(System.Globalization.CultureInfo.InvariantCulture);
            RowBanner amount = banner.GetComponent<RowBanner>();
            if (amount != null)
                amount.missing = missing;
            for (int c = 0; c < banner.transform.childCount; ++c)
            {
                Transform child = banner.transform.GetChild(c);
                if (child.name != keep && (label == null || child != label.transform))
                    LevelListItem.HideObject(child, true);
            }
            banners.Add(banner);
            if (backdropStrips != null)
                backdropStrips.LockRow(row);
        }
    }

    public void OnTileTap(ref POINTER_INFO pointer)
    {
        UIControl3D tile = pointer.target as UIControl3D;
        if (!MenuFlow.IsTap(ref pointer) || tile == null || !(tile.Data is int) || !MenuFlow.TakeGate())
            return;
        GameFlow flow = Flow();
        if (flow != null)
            flow.PlayLevel((int)tile.Data);
        MenuFlow.Click();
    }

    static void GoBack() { MenuFlow.Back(GameState.LevelSelect); }

    public void OnBackTap(ref POINTER_INFO pointer) { MenuFlow.GatedBack(ref pointer, GameState.LevelSelect); }

    public override IEnumerator Enter(GameState previous)
    {
        if (panelStack != null)
            panelStack.PresentPanelAt(4);
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            StartCoroutine(screens.RevealScene(0.5f));
        Setup();
        Tracking.LogProgress(7);
        BannerAds.Show(false);
        ScreenOrientationHelper.SetHandlers(GoBack, null, null);
        GameFlow flow = Flow();
        if (flow == null || flow.previousState != GameState.Playing)
            GameFlow.ButtonsEnabled = true;
        yield break;
    }

    public override IEnumerator Leave(GameState next)
    {
        GameFlow.ButtonsEnabled = false;
        ScreenController screens = GameRoot.get_ScreenController();
        if (next == GameState.LevelSelect && screens != null)
            yield return StartCoroutine(screens.FadeSceneTo(0.5f, Color.black));
        for (int i = 0; i < models.Length; ++i)
        {
            if (models[i] != null)
                Destroy(models[i].gameObject);
            models[i] = null;
            if (i < tiles.Length && tiles[i] != null)
                Destroy(tiles[i].gameObject);
            if (i < tiles.Length)
                tiles[i] = null;
        }
        foreach (GameObject banner in banners)
            if (banner != null)
                Destroy(banner);
        banners.Clear();
        SendProgressHome();
        if (backdrop != null)
            Destroy(backdrop);
        backdrop = null;
        backdropStrips = null;
        if (next == GameState.Playing)
            BannerAds.Hide();
        if (panelStack != null)
            panelStack.WithdrawCurrent();
    }
}

// One level tile of the grid: its number, its stars and its bonus badge.
public class PackTile : MonoBehaviour
{
    public SpriteText numberText;
    public StateSprite[] stars = new StateSprite[0];
    public SpriteRoot badgeLeft;
    public UIPanelBase badgePanel;
    public SpriteRoot badgeRight;
    public UIPanelBase newMarker;

    public void SetNumber(string text) { if (numberText != null) numberText.Text = text; }

    public void ShowStars(int n)
    {
        for (int i = 0; i < stars.Length; ++i)
            if (stars[i] != null)
                stars[i].PlayState(i < n ? 0 : 1);
    }

    public void SetBadge(bool first, bool second)
    {
        if (badgeLeft == null || badgePanel == null || badgeRight == null)
            return;
        bool both = first && second;
        badgeLeft.Hide(!both);
        badgeRight.Hide(!both);
        if (both)
            badgePanel.Present();
    }
}

// The amount a locked row of the level grid still misses to open.
public class RowBanner : MonoBehaviour
{
    public int missing;
}
