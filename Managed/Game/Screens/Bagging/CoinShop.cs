using System;
using OrvelEngine;
using Object = OrvelEngine.Object;

// The coin counter's place on screen: one counter object for the whole run, made from its prefab
// on first use and slid between a shown place at the bottom centre of the view and a hidden place
// below it. The slide advances on the wall clock, so it also moves while the game is paused. The
// counter object carries the ShopLauncher that shows the balance. Static; main thread only.
public static class CoinShop
{
    public const string CounterPrefabName = "CoinCounter";
    public const float CounterDepth = -20f;
    public const float HiddenDrop = 4f;
    public const float FastSlide = 0.01f;
    public const float NormalSlide = 0.5f;

    static GameObject counter;
    static Vector3 hiddenPosition, shownPosition, slideFrom, slideTo;
    static float slideDuration, slideElapsed;
    static DateTime lastTick = DateTime.MinValue;

    public static GameObject Counter { get { return counter; } }
    public static Vector3 ShownPosition { get { return shownPosition; } }
    public static Vector3 HiddenPosition { get { return hiddenPosition; } }
    public static bool Sliding { get { return counter != null && slideElapsed < slideDuration; } }

    // Without a handler of the caller's, a tap on the counter opens the coin shop.
    public static void ShowCounter(bool fast, ControlInputDelegate tapHandler)
    {
        if (counter == null)
            CreateCounter();
        if (tapHandler == null && counter != null)
        {
            ShopLauncher launcher = counter.GetComponent<ShopLauncher>();
            if (launcher != null)
                tapHandler = launcher.OnTap;
        }
        StartSlide(true, fast, tapHandler);
    }

    public static void HideCounter(bool fast)
    {
        StartSlide(false, fast, null);
    }

    static void StartSlide(bool show, bool fast, ControlInputDelegate tapHandler)
    {
        if (counter == null)
            CreateCounter();
        if (counter == null)
            return;
        slideFrom = counter.transform.position;
        slideTo = show ? shownPosition : hiddenPosition;
        slideDuration = fast ? FastSlide : NormalSlide;
        slideElapsed = 0f;
        // The slide is timed from the request, not from the last frame step.
        lastTick = KitClock.Now;
        UIPushButton button = counter.GetComponentInChildren<UIPushButton>();
        if (button != null)
            button.SetInputHandler(tapHandler);
    }

    // The root calls it every frame.
    public static void Update()
    {
        DateTime now = KitClock.Now;
        float seconds = lastTick == DateTime.MinValue ? 0f : (float)(now - lastTick).TotalSeconds;
        if (seconds < 0f)
            seconds = 0f;
        lastTick = now;
        if (counter == null || slideElapsed >= slideDuration)
            return;
        slideElapsed += seconds;
        counter.transform.position = Vector3.Lerp(slideFrom, slideTo, Mathf.Clamp01(slideElapsed / slideDuration));
    }

    public static void CreateCounter()
    {
        GameObject prefab = Resources.Load(CounterPrefabName, typeof(GameObject)) as GameObject;
        counter = prefab != null ? Object.Instantiate(prefab) as GameObject : null;
        if (counter == null)
        {
            Debug.LogError("No coin counter prefab \"" + CounterPrefabName + "\" in the resources; the balance is not shown");
            return;
        }
        Object.DontDestroyOnLoad(counter);
        Camera view = Camera.main;
        shownPosition = view != null ? view.ViewportToWorldPoint(new Vector3(0.5f, 0f, 0f)) : Vector3.zero;
        shownPosition.z = CounterDepth;
        hiddenPosition = shownPosition + Vector3.down * HiddenDrop;
        counter.transform.position = hiddenPosition;
        slideFrom = slideTo = hiddenPosition;
        slideDuration = slideElapsed = 0f;
    }

    // Forgets the counter (destroying it) so that the next show builds it afresh.
    public static void Reset()
    {
        if (counter != null)
            Object.DestroyImmediate(counter);
        counter = null;
        slideDuration = slideElapsed = 0f;
        lastTick = DateTime.MinValue;
    }
}
