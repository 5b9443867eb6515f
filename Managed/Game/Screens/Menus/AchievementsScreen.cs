using System.Collections;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The achievements screen (its own scene): a scroll list with one tile per achievement, the
// completed percentage and points, a game-service button while the reporter allows it, and Back.
public class AchievementsScreen : FlowScreen
{
    // How far the points' shadow sits to the right of the points.
    public const float ShadowOffset = 0.05f;
    public GameObject listFrame;
    public UIListView list;
    public GameObject tilePrefab;
    public UIPushButton backButton;
    public GameObject serviceButtonPrefab;
    public SpriteText percentText;
    public SpriteText pointsText, pointsShadow;
    public UIPushButton serviceButton;
    static System.Action s_ReturnCallback;

    public override GameState ShownState { get { return GameState.Achievements; } }

    IEnumerator Start()
    {
        if (backButton != null)
            backButton.SetInputHandler(OnBackTap);
        FillList();
        SetUpServiceButton();
        UpdateSummary();
        yield return null;
        Layout();
    }

    static Achievement[] All()
    {
        AchievementManager manager = AchievementManager.instance;
        return manager != null && manager.all != null ? manager.all : new Achievement[0];
    }

    public void FillList()
    {
        if (list == null || tilePrefab == null)
        {
            Debug.LogError("The achievements screen has no list or tile prefab; no achievement is listed");
            return;
        }
        Achievement[] all = All();
        for (int i = 0; i < all.Length; ++i)
        {
            IUIListObject entry = list.AppendItem(tilePrefab);
            AchievementTile tile = entry != null ? entry.gameObject.GetComponent<AchievementTile>() : null;
            if (tile != null)
                tile.Setup(all[i], i);
        }
    }

    public void SetUpServiceButton()
    {
        if (MenuServices.ReporterState() != 1 || serviceButtonPrefab == null)
            return;
        GameObject made = Instantiate(serviceButtonPrefab) as GameObject;
        if (made == null)
            return;
        made.transform.parent = transform;
        made.transform.localScale *= 0.85f;
        serviceButton = made.GetComponent<UIPushButton>();
        if (serviceButton != null)
            serviceButton.SetInputHandler(OnServiceTap);
    }

    // The completed percentage, floored, and the points earned out of all points.
    public static string Percent(float completedFraction)
    {
        return Mathf.FloorToInt(completedFraction * 100f).ToString(System.Globalization.CultureInfo.InvariantCulture) + MenuNames.PercentSuffix;
    }

    public void UpdateSummary()
    {
        Achievement[] all = All();
        int done = 0, earned = 0, total = 0;
        foreach (Achievement a in all)
        {
            total += a.points;
            if (a.IsComplete())
            {
                ++done;
                earned += a.points;
            }
        }
        if (percentText != null)
            percentText.Text = Percent(all.Length > 0 ? done / (float)all.Length : 0f);
        string points = earned.ToString(System.Globalization.CultureInfo.InvariantCulture) + MenuNames.PointsSeparator
            + total.ToString(System.Globalization.CultureInfo.InvariantCulture);
        if (pointsText != null)
            pointsText.Text = points;
        if (pointsShadow != null)
            pointsShadow.Text = points;
    }

    public void Layout()
    {
        float left, right;
        if (!MenuNames.EdgeXs("The achievements screen", out left, out right))
            return;
        MenuNames.SetWorldX(backButton, left - 0.2f);
        if (serviceButton != null && backButton != null)
            serviceButton.transform.position = new Vector3(left - 0.2f + 2f, backButton.transform.position.y, backButton.transform.position.z);
        // The shadow stays just behind its text (at the screen's edge it would stand apart from it, off the screen).
        if (pointsShadow != null && pointsText != null)
            MenuNames.SetWorldX(pointsShadow, pointsText.transform.position.x + ShadowOffset);
        if (listFrame != null)
        {
            MenuNames.SetWorldX(listFrame.transform, left - 0.8f);
            float edge;
            if (ScreenLeft(listFrame, out edge))
                KeepOnScreen(listFrame.transform, edge);
        }
    }

    // The world x of the left edge of the screen that draws the object.
    static bool ScreenLeft(GameObject shown, out float edge)
    {
        edge = 0f;
        foreach (Camera camera in Camera.allCameras)
        {
            if (camera == null || !camera.enabled || (camera.cullingMask & (1 << shown.layer)) == 0)
                continue;
            Vector3 depth = camera.WorldToViewportPoint(shown.transform.position);
            edge = camera.ViewportToWorldPoint(new Vector3(0f, depth.y, depth.z)).x;
            return true;
        }
        return false;
    }

    // Room kept between the screen's left edge and the list's frame.
    public const float FrameMargin = 0.2f;

    // A frame whose pictures reach past the screen's left edge (at world x `left`) moves right
    // until they are whole.
    public static void KeepOnScreen(Transform frame, float left)
    {
        bool any = false;
        float low = 0f;
        foreach (Renderer r in frame.GetComponentsInChildren<Renderer>())
        {
            if (!r.enabled)
                continue;
            low = any ? Mathf.Min(low, r.bounds.min.x) : r.bounds.min.x;
            any = true;
        }
        if (any && low < left + FrameMargin)
            MenuNames.SetWorldX(frame, frame.position.x + (left + FrameMargin - low));
    }

    public void OnBackTap(ref POINTER_INFO pointer)
    {
        if (MenuFlow.IsTap(ref pointer))
            MenuFlow.Back(GameState.MainMenu);
    }

    public void OnServiceTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        MenuServices.ReportAll();
        Tracking.LogScreenAction(19);
    }

    public static void ReturnToPreviousState()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.SetState(flow.previousState);
    }

    public override IEnumerator Enter(GameState previous)
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            StartCoroutine(screens.RevealScene(1f));
        Tracking.LogProgress(9);
        if (s_ReturnCallback == null)
            s_ReturnCallback = ReturnToPreviousState;
        ScreenOrientationHelper.SetHandlers(s_ReturnCallback, null, null);
        GameFlow.ButtonsEnabled = true;
        Layout();
        yield break;
    }

    public override IEnumerator Leave(GameState next) { yield break; }
}

// One entry of the achievements list: title, description, points, and either a progress bar with
// its percentage or the achievement's picture.
public class AchievementTile : MonoBehaviour, ILocalizable
{
    public SpriteText titleText, titleShadow, descriptionText, pointsText, percentText;
    public UIFillBar progressBar;
    public Component progressFrame;
    public Renderer iconRenderer;
    public SpriteRoot background;
    public Color[] backgroundColours = new Color[0];
    public Achievement achievement;
    public Object unusedA, unusedB, unusedC;
    public int index;

    void OnEnable() { TextTable.Register(this); }
    void OnDisable() { TextTable.Unregister(this); }

    public void Apply()
    {
        if (achievement == null)
            return;
        string title = achievement.GetTitle();
        if (titleText != null)
            titleText.Text = title;
        if (titleShadow != null)
            titleShadow.Text = title;
        if (descriptionText != null)
            descriptionText.Text = achievement.GetDescription();
    }

    // The background colour of a list position; none without colours (the prefab's stays).
    public static bool ColourAt(Color[] colours, int position, out Color colour)
    {
        colour = Color.white;
        if (colours == null || colours.Length == 0)
            return false;
        int i = position % colours.Length;
        colour = colours[i < 0 ? i + colours.Length : i];
        return true;
    }

    public void Setup(Achievement shown, int position)
    {
        achievement = shown;
        index = position;
        Apply();
        Color colour;
        if (background != null && ColourAt(backgroundColours, position, out colour))
            background.SetColor(colour);
        if (shown == null)
            return;
        if (pointsText != null)
            pointsText.Text = shown.points.ToString(System.Globalization.CultureInfo.InvariantCulture);
        if (!shown.IsComplete())
        {
            if (iconRenderer != null)
                iconRenderer.enabled = false;
            if (progressBar != null)
                progressBar.gameObject.SetActive(true);
            if (progressFrame != null)
                progressFrame.gameObject.SetActive(true);
            float f = shown.GetFraction();
            GameUtil.Log("Achievement " + shown.id + ": " + shown.progress + " of " + shown.target);
            if (percentText != null)
                percentText.Text = Mathf.RoundToInt(f * 100f).ToString(System.Globalization.CultureInfo.InvariantCulture) + MenuNames.PercentSuffix;
            if (progressBar != null)
                progressBar.Value = f;
        }
        else
        {
            Texture picture = Resources.Load(MenuNames.AchievementPicturePrefix + shown.id) as Texture;
            if (picture != null && iconRenderer != null && iconRenderer.material != null)
                iconRenderer.material.mainTexture = picture;
            if (progressBar != null && progressBar.transform.parent != null)
                progressBar.transform.parent.gameObject.SetActive(false);
        }
    }
}
