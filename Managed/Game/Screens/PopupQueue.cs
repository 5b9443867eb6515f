using System;
using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The one way dialogs reach the screen: records wait in arrival order and are shown one at a
// time, each by the reusable popup of its kind, with the popup dimmer faded in while any is
// pending; a one-shot callback runs when the queue has run empty. It also owns the loading
// overlay of scene changes. A record no popup can show (a kind outside the five, a missing
// prefab or component) is logged, its dismissal callbacks run and the queue moves on. Static,
// main thread only.
public static class PopupQueue
{
    public static readonly string[] PrefabPaths =
    {
        "Popups/PopupReward", "Popups/PopupMessage", "Popups/PopupPicture", "Popups/PopupNotice", "Popups/PopupSlide",
    };
    public const string UnknownKindMessage = "Popup queue: no popup of kind ";
    public const float DimmerFadeTime = 0.5f;
    public const float OverlayDepth = -24.5f;
    public const float PopupDepth = -20f;
    public static readonly Color dimColour = new Color(0f, 0f, 0f, 0.8f);

    static readonly List<PopupData> entries = new List<PopupData>();
    static readonly Popup[] cache = new Popup[PrefabPaths.Length];
    static Action onDrained;
    static UIPanelBase overlay;
    static PanelTransitionDelegate overlayDismissed;

    public static int Count { get { return entries.Count; } }

    public static UIPanelBase Overlay { get { return overlay; } }

    public static void Enqueue(PopupData entry)
    {
        entries.Add(entry);
        if (entries.Count != 1)
            return;
        RunOnScreens(screens => screens.FadePopupDimmerTo(DimmerFadeTime, dimColour));
        ShowEntry(entries[0]);
    }

    public static void ShowWide(int rewardKind, string rewardAmountText, string title, GameObject iconPrefab, Vector3 iconScale,
        string body, string secondButtonText, string firstButtonText, PopupCallback onOpen, PopupCallback onDismissed,
        PopupCallback secondButtonCallback, PopupCallback firstButtonCallback)
    {
        PopupData d = new PopupData();
        d.kind = PopupKind.Reward;
        d.rewardKind = rewardKind;
        d.rewardAmountText = rewardAmountText;
        d.title = title;
        d.iconPrefab = iconPrefab;
        d.iconScale = iconScale;
        d.body = body;
        d.secondButtonText = secondButtonText;
        d.firstButtonText = firstButtonText;
        d.onOpen = onOpen;
        d.onDismissed = onDismissed;
        d.secondButtonCallback = secondButtonCallback;
        d.firstButtonCallback = firstButtonCallback;
        Enqueue(d);
    }

    public static void ShowMessage(string title, string body, string firstButtonText, string secondButtonText, PopupCallback onOpen,
        PopupCallback onDismissed, PopupCallback firstButtonCallback, PopupCallback secondButtonCallback)
    {
        PopupData d = new PopupData();
        d.kind = PopupKind.Message;
        d.title = title;
        d.body = body;
        d.firstButtonText = firstButtonText;
        d.secondButtonText = secondButtonText;
        d.onOpen = onOpen;
        d.onDismissed = onDismissed;
        d.firstButtonCallback = firstButtonCallback;
        d.secondButtonCallback = secondButtonCallback;
        Enqueue(d);
    }

    public static void ShowIconChoice(string title, GameObject iconPrefab, Vector3 iconScale, Vector3 iconOffset, string body,
        string secondButtonText, string firstButtonText, AudioClip sound, PopupCallback onOpen, PopupCallback onDismissed,
        PopupCallback secondButtonCallback, PopupCallback firstButtonCallback)
    {
        PopupData d = new PopupData();
        d.kind = PopupKind.Picture;
        d.title = title;
        d.iconPrefab = iconPrefab;
        d.iconScale = iconScale;
        d.iconOffset = iconOffset;
        d.body = body;
        d.secondButtonText = secondButtonText;
        d.firstButtonText = firstButtonText;
        d.sound = sound;
        d.onOpen = onOpen;
        d.onDismissed = onDismissed;
        d.secondButtonCallback = secondButtonCallback;
        d.firstButtonCallback = firstButtonCallback;
        Enqueue(d);
    }

    public static void ShowIconNotice(string title, string body, string firstButtonText, GameObject iconPrefab, Vector3 iconScale,
        Vector3 iconOffset, PopupCallback onOpen, PopupCallback onDismissed, PopupCallback firstButtonCallback)
    {
        PopupData d = new PopupData();
        d.kind = PopupKind.Notice;
        d.title = title;
        d.body = body;
        d.firstButtonText = firstButtonText;
        d.iconPrefab = iconPrefab;
        d.iconScale = iconScale;
        d.iconOffset = iconOffset;
        d.onOpen = onOpen;
        d.onDismissed = onDismissed;
        d.firstButtonCallback = firstButtonCallback;
        Enqueue(d);
    }

    public static void ShowPicture(string title, string firstButtonText, GameObject iconPrefab, Vector3 iconScale, Vector3 iconOffset,
        PopupCallback onOpen, PopupCallback onDismissed, PopupCallback firstButtonCallback)
    {
        PopupData d = new PopupData();
        d.kind = PopupKind.Slide;
        d.title = title;
        d.firstButtonText = firstButtonText;
        d.iconPrefab = iconPrefab;
        d.iconScale = iconScale;
        d.iconOffset = iconOffset;
        d.onOpen = onOpen;
        d.onDismissed = onDismissed;
        d.firstButtonCallback = firstButtonCallback;
        Enqueue(d);
    }

    static void ShowEntry(PopupData entry)
    {
        Popup popup = GetPopup(entry);
        if (popup == null)
        {
            Debug.LogError("Popup queue: the dialog \"" + entry.title + "\" (kind " + (int)entry.kind
                + ") has no popup to show it; it is skipped");
            if (entry.onDismissed != null)
                entry.onDismissed(null);
            if (entry.onClosed != null)
                entry.onClosed(null);
            OnPopupClosed(null);
            return;
        }
        entry.onClosed = OnPopupClosed;
        popup.SetData(entry);
        popup.Open();
    }

    public static Popup GetPopup(PopupData entry)
    {
        int kind = (int)entry.kind;
        if (kind < 0 || kind >= cache.Length)
        {
            Debug.Log(UnknownKindMessage + kind);
            return null;
        }
        if (cache[kind] == null)
        {
            GameObject made = null;
            Object prefab = Resources.Load(PrefabPaths[kind]);
            if (prefab != null)
                made = Object.Instantiate(prefab) as GameObject;
            Popup popup = made != null ? made.GetComponent<Popup>() : null;
            if (popup == null)
            {
                Debug.LogError("Popup queue: " + (prefab == null ? "no popup prefab at " : "no popup component in ")
                    + PrefabPaths[kind]);
                if (made != null)
                    Object.Destroy(made);
                return null;
            }
            Vector3 at = made.transform.position;
            made.transform.position = new Vector3(at.x, at.y, PopupDepth);
            cache[kind] = popup;
        }
        return cache[kind];
    }

    static void OnPopupClosed(Popup closed)
    {
        if (entries.Count == 0)
        {
            // Cleared while the popup was on screen: only the dimmer is left to clear.
            RunOnScreens(screens => screens.ClearPopupDimmer(DimmerFadeTime));
            return;
        }
        entries.RemoveAt(0);
        if (entries.Count > 0)
        {
            ShowEntry(entries[0]);
            return;
        }
        if (onDrained != null)
        {
            Action drained = onDrained;
            onDrained = null;
            drained();
        }
        // A drained callback that queued a dialog has faded the dimmer in for it already; the
        // dialog keeps it until the queue runs empty again.
        if (entries.Count > 0)
            return;
        RunOnScreens(screens => screens.ClearPopupDimmer(DimmerFadeTime));
    }

    public static void WhenDrained(Action callback)
    {
        if (callback == null)
            return;
        onDrained = callback;
        if (entries.Count != 0)
            return;
        onDrained = null;
        callback();
    }

    public static void Clear()
    {
        entries.Clear();
    }

    static void RunOnScreens(Func<ScreenController, System.Collections.IEnumerator> fade)
    {
        ScreenController screens = GameRoot.get_ScreenController();
        if (screens != null)
            screens.StartCoroutine(fade(screens));
    }

    // Loading overlay --------------------------------------------------------------------------

    public static void ShowOverlay(Action onShown)
    {
        GameFlow.ButtonsEnabled = false;
        if (overlay == null)
        {
            Camera view = Camera.main;
            Vector3 at = view != null ? view.ViewportToWorldPoint(new Vector3(0.5f, 0.5f, 0f)) : Vector3.zero;
            at.z = OverlayDepth;
            GameObject prefab = UIPrefabSlots.Get(GameResources.get_UIPrefabs(), UIPrefabSlots.LoadingOverlay);
            GameObject made = prefab != null ? Object.Instantiate(prefab, at, Quaternion.identity) as GameObject : null;
            UIPanelBase panel = made != null ? made.GetComponent<UIPanelBase>() : null;
            if (panel == null)
            {
                Debug.LogError("Popup queue: the loading overlay prefab is missing or has no panel; scenes load without it");
                if (made != null)
                    Object.Destroy(made);
                if (onShown != null)
                    onShown();
                return;
            }
            Object.DontDestroyOnLoad(made);
            overlay = panel;
        }
        overlay.gameObject.SetActive(true);
        if (onShown != null)
            overlay.AddTransitionEndDelegate((p, t) => onShown());
        overlay.Present();
    }

    public static void HideOverlay()
    {
        if (overlay == null)
            return;
        if (overlayDismissed == null)
            overlayDismissed = OnOverlayDismissed;
        overlay.AddTransitionEndDelegate(overlayDismissed);
        overlay.Withdraw();
    }

    static void OnOverlayDismissed(UIPanelBase panel, YqTransition transition)
    {
        if (overlay != null)
            overlay.gameObject.SetActive(false);
    }

    // Forgets every record, popup and the overlay (a test's fresh start).
    public static void Reset()
    {
        entries.Clear();
        onDrained = null;
        for (int i = 0; i < cache.Length; ++i)
        {
            if (cache[i] != null)
                Object.DestroyImmediate(cache[i].gameObject);
            cache[i] = null;
        }
        if (overlay != null)
            Object.DestroyImmediate(overlay.gameObject);
        overlay = null;
    }
}
