using System.Collections;
using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The pack list: a sideways scrolling list with one entry per pack and a closing entry. A tap on
// the centred entry of an unlocked pack opens its level grid, or plays its level when it has only
// one; a tap on another entry only scrolls it in.
public class LevelSelectScreen : FlowScreen
{
    public UIListView listView;
    public Transform header;
    public UIPanelBase backPanel;
    public UISpriteControl backButton;
    public UIPanelBase leaderboardPanel;
    public UISpriteControl leaderboardButton;
    public Transform leftMarkerFollower;
    public SpriteText starsText;
    public Transform rightMarkerFollower;
    public SpriteText scoreText;
    public UIPanelStack panelStack;
    public GameObject lastEntryPrefab;
    public GameObject lockBadgePrefab;
    public GameObject progressBadgePrefab;
    public GameObject singleLevelBadgePrefab;
    public List<LevelListItem> items = new List<LevelListItem>();
    public IUIListObject selectedEntry;
    public AudioClip selectSound;
    public bool leaving;
    public bool leaderboardShown = true;

    public override GameState ShownState { get { return GameState.LevelSelect; } }

    void Start()
    {
        BuildList();
        if (backButton != null)
            backButton.SetInputHandler(OnBackTap);
        if (leaderboardButton != null)
            leaderboardButton.SetInputHandler(OnLeaderboardTap);
        Layout();
        if (BannerAds.IsEnabled())
            ShiftForBanner();
        selectSound = SoundLibrary.Menu.Get(MenuNames.PackSelectSound) as AudioClip;
    }

    public void BuildList()
    {
        items = new List<LevelListItem>();
        if (listView == null)
        {
            Debug.LogError("The pack list has no list view; no pack is shown");
            return;
        }
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null && flow.packs == null)
            flow.LoadProgress();
        if (flow != null && flow.packs != null)
            foreach (LevelPack pack in flow.packs)
                if (pack != null)
                    AddEntry(pack.listEntryPrefab, pack);
        AddEntry(lastEntryPrefab, null);
    }

    void AddEntry(GameObject prefab, LevelPack pack)
    {
        if (prefab == null)
        {
            Debug.LogError("The pack list has no entry prefab for " + (pack != null ? pack.packName : "its closing entry"));
            return;
        }
        IUIListObject entry = listView.AppendItem(prefab);
        LevelListItem item = entry != null ? entry.gameObject.GetComponent<LevelListItem>() : null;
        if (item == null)
            return;
        item.pack = pack;
        UIControl3D button = entry.gameObject.GetComponent<UIControl3D>();
        item.button = button;
        if (button != null)
            button.SetInputHandler(OnEntryTap);
        item.entry = entry as UIListEntryGroup;
        item.screen = this;
        items.Add(item);
    }

    public void Layout()
    {
        foreach (string anchored in new[] { MenuNames.ListAnchorA, MenuNames.ListAnchorB })
        {
            GameObject found = MenuNames.Find(anchored, "The pack list");
            ScreenAnchoring anchoring = found != null ? found.GetComponent<ScreenAnchoring>() : null;
            if (anchoring != null)
                anchoring.SetCamera();
        }
        float left, right;
        if (!MenuNames.EdgeXs("The pack list", out left, out right))
            return;
        MenuNames.SetLocalX(backPanel, left);
        MenuNames.SetLocalX(leftMarkerFollower, left);
        MenuNames.SetLocalX(leaderboardPanel, right);
        MenuNames.SetLocalX(rightMarkerFollower, right);
    }

    public void ShiftForBanner()
    {
        float h = BannerAds.bannerHeight;
        MenuNames.Translate(header, new Vector3(0f, 0.2f * h, 0f));
        MenuNames.Translate(listView, new Vector3(0f, 0.2f * h, 0f));
        MenuNames.Translate(backPanel, new Vector3(0f, h, 0f));
        MenuNames.Translate(leaderboardPanel, new Vector3(0f, h, 0f));
    }

    public void SelectPack(LevelPack pack)
    {
        if (listView == null)
            return;
        int index = 0;
        if (pack != null)
            for (int i = 0; i < items.Count; ++i)
                if (items[i].pack == pack)
                    index = i;
        listView.RemoveItemEvent(OnSelectionChanged);
        listView.ScrollToIndex(index, 0f);
        listView.SelectIndex(index);
        selectedEntry = listView.SelectedItem;
        listView.AddItemEvent(OnSelectionChanged);
    }

    public bool HasPack(LevelPack pack)
    {
        foreach (LevelListItem item in items)
            if (item.pack == pack)
                return true;
        return false;
    }

    public void RefreshItems()
    {
        foreach (LevelListItem item in items)
            item.Refresh();
    }

    public void OnEntryTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        if (Mathf.Abs(pointer.pressPosition.x - pointer.position.x) > MenuNames.TapTravel)
        {
            GameUtil.Log("Pack list: the tap travelled too far and counts as a scroll");
            return;
        }
        LevelListItem item = null;
        foreach (LevelListItem candidate in items)
            if (candidate.button != null && (object)candidate.button == (object)pointer.target)
            {
                item = candidate;
                break;
            }
        if (item == null || leaving || (object)item.entry != (object)selectedEntry)
            return;
        if (item.pack == null)
            return;
        if (item.pack.IsUnlocked())
            OpenPack(item.pack);
        else
            SayWhatOpens(item.pack);
    }

    // A locked pack says what opens it, once at a time: a second tap while its notice shows adds nothing.
    public void SayWhatOpens(LevelPack pack)
    {
        GameConfig config = GameRoot.get_GameConfig();
        if (config == null || PopupQueue.Count > 0)
            return;
        MenuFlow.Click();
        config.ShowPackRequirement(pack);
    }

    public void OpenPack(LevelPack pack)
    {
        MenuFlow.Click();
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow == null)
            return;
        flow.currentPack = pack;
        pack.currentLevel = -1;
        Tracking.LogPackSelected(pack.packName);
        leaving = true;
        if (pack.levels.Count == 1)
            flow.PlayLevel(0);
        else
            flow.SetState(GameState.PackSelect);
    }

    bool LeaderboardFor(LevelListItem item)
    {
        return MenuServices.Authenticate() && item != null && item.pack != null
            && !string.IsNullOrEmpty(MenuServices.LeaderboardOf(item.pack));
    }

    public void OnSelectionChanged(IUIListObject entry)
    {
        if (entry == selectedEntry)
            return;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null && selectSound != null)
            sounds.PlaySound(selectSound);
        Tracking.LogLevelBrowse();
        LevelListItem chosen = null;
        foreach (LevelListItem item in items)
        {
            if (item.entry != null && (object)item.entry == (object)selectedEntry)
                item.ShowUnselected();
            else if (item.entry != null && (object)item.entry == (object)entry)
            {
                item.ShowSelected();
                chosen = item;
            }
        }
        if (LeaderboardFor(chosen))
            ShowLeaderboardButton();
        else
            HideLeaderboardButton();
        selectedEntry = entry;
    }

    public void ShowLeaderboardButton()
    {
        if (leaderboardShown || leaderboardPanel == null)
            return;
        YqTransition t = leaderboardPanel.TransitionAt((int)UIPanelBase.TransitionKind.OutForward);
        if (t != null)
            t.Stop();
        leaderboardPanel.Present();
        leaderboardShown = true;
    }

    public void HideLeaderboardButton()
    {
        if (!leaderboardShown || leaderboardPanel == null)
            return;
        YqTransition t = leaderboardPanel.TransitionAt((int)UIPanelBase.TransitionKind.InForward);
        if (t != null)
            t.Stop();
        leaderboardPanel.Withdraw();
        leaderboardShown = false;
    }

    public void OnLeaderboardTap(ref POINTER_INFO pointer)
    {
        if (pointer.kind != (int)PointerEventKind.Tap)
            return;
        LevelListItem item = items.Find(i => (object)i.entry == (object)selectedEntry);
        if (item == null || item.pack == null)
            return;
        string board = MenuServices.LeaderboardOf(item.pack);
        if (string.IsNullOrEmpty(board))
            return;
        Tracking.LogScreenAction(item.pack.packKind == 5 ? 17 : item.pack.packKind == 6 ? 18 : 16);
        MenuServices.ShowChallenges(board);
    }

    static void GoBack() { MenuFlow.Back(GameState.MainMenu); }

    public void OnBackTap(ref POINTER_INFO pointer) { MenuFlow.GatedBack(ref pointer, GameState.MainMenu); }

    public override IEnumerator Enter(GameState previous)
    {
        // The entries the last leave shrank to nothing come back at their plain size before the
        // page shows, so that the list measures them whole (an entry of no size has no extent).
        // Not as the page goes: entries of full size left behind would take the taps meant for
        // the screen that follows wherever the list is not put away with its panel.
        foreach (LevelListItem item in items)
        {
            if (item == null)
                continue;
            if (YqAnimationRunner.Exists)
                YqAnimationRunner.instance.StopAll(item.gameObject);
            item.transform.localScale = item.normalScale;
        }
        if (panelStack != null)
            panelStack.PresentPanelAt(3);
        ScreenController screens = GameRoot.get_ScreenController();
        if ((previous == GameState.MainMenu || previous == GameState.PackSelect) && screens != null)
            StartCoroutine(screens.RevealScene(1f));
        if (previous == GameState.MainMenu)
            MenuServices.AuthenticateOnce();
        RefreshItems();
        if (backPanel != null)
            backPanel.Present();
        GameFlow flow = GameRoot.get_GameFlow();
        LevelPack current = flow != null ? flow.currentPack : null;
        SelectPack(current);
        leaderboardShown = false;
        if (MenuServices.Authenticate() && current != null && HasPack(current) && !string.IsNullOrEmpty(MenuServices.LeaderboardOf(current)))
            ShowLeaderboardButton();
        else if (leaderboardPanel != null)
            leaderboardPanel.transform.localScale = Vector3.zero;
        foreach (LevelListItem item in items)
            item.PlayShow();
        GameConfig config = GameRoot.get_GameConfig();
        if (starsText != null)
            starsText.Text = MenuNames.Totals(config != null ? config.GetTotalStars() : 0);
        if (scoreText != null)
            scoreText.Text = MenuNames.Totals(config != null ? config.GetTotalScore() : 0);
        Tracking.LogProgress(6);
        ScreenOrientationHelper.SetHandlers(GoBack, null, null);
        leaving = false;
        GameFlow.ButtonsEnabled = true;
        BannerAds.Show(false);
        yield break;
    }

    public override IEnumerator Leave(GameState next)
    {
        if (backPanel != null)
            backPanel.Withdraw();
        if (MenuServices.IsAvailable())
            HideLeaderboardButton();
        if (next == GameState.Playing)
            BannerAds.Hide();
        foreach (LevelListItem item in items)
            item.PlayHide();
        ScreenController screens = GameRoot.get_ScreenController();
        if (next == GameState.PackSelect && screens != null)
            yield return StartCoroutine(screens.FadeSceneTo(0.5f, Color.black));
        else
            yield return new WaitForSeconds(0.5f);
        if (panelStack != null)
            panelStack.WithdrawCurrent();
    }
}
