using System.Collections;
using System.Collections.Generic;
using OrvelEngine;
using Object = OrvelEngine.Object;

public delegate void PowerupCallback(Powerup powerup);

// A power-up button of the bagging mode's left column: a tap spends a charge, reports the use
// and runs the effect as a coroutine on the button's own object. A tap while the power-up cannot
// act does nothing and keeps the charge; the last charge removes the tap handler.
public abstract class Powerup : MonoBehaviour
{
    public string trackingName = "";
    public string labelKey = "";
    public UISpriteControl button;
    public SpriteRoot badge;
    public PowerupCallback onUsed;
    public bool autoActivate;
    public int charges = 1;
    public int order;
    public bool armed;

    ControlInputDelegate m_OnButtonInput;

    protected virtual void Awake()
    {
        button = GetComponent<UISpriteControl>();
        if (m_OnButtonInput == null)
            m_OnButtonInput = OnButtonInput;
        if (button != null)
            button.SetInputHandler(m_OnButtonInput);
        // The badge is a sprite of its own beside the button (the button is a sprite too).
        badge = null;
        foreach (SpriteRoot sprite in gameObject.GetComponents<SpriteRoot>())
            if (sprite != button)
            {
                badge = sprite;
                break;
            }
    }

    public void OnButtonInput(ref POINTER_INFO pointer)
    {
        if (pointer.kind == 3)
            StartCoroutine(ActivateRoutine());
    }

    public virtual string GetLabel() { return TextTable.GetText(labelKey); }

    public virtual void Disarm() { armed = false; }
    public virtual void Arm() { armed = true; }
    public virtual bool CanActivate() { return true; }
    public abstract IEnumerator EffectRoutine();

    // The label's text with the power-up's number in place of its format item.
    protected string LabelWith(object value)
    {
        string text = GetLabelText();
        try
        {
            return string.Format(System.Globalization.CultureInfo.InvariantCulture, text, value);
        }
        catch (System.FormatException)
        {
            Debug.LogError("The power-up label \"" + labelKey + "\" is not a format for one value");
            return text + " " + value;
        }
    }

    protected string GetLabelText() { return TextTable.GetText(labelKey); }

    public void EnableButton()
    {
        if (button != null)
            button.ControlEnabled = true;
        if (badge != null)
            badge.Hide(false);
    }

    public void DisableButton()
    {
        if (button != null)
            button.ControlEnabled = false;
        if (badge != null)
            badge.Hide(true);
    }

    public void SetUsedCallback(PowerupCallback callback) { onUsed = callback; }

    public IEnumerator ActivateRoutine()
    {
        if (charges <= 0 || !CanActivate())
            yield break;
        charges -= 1;
        if (charges <= 0)
        {
            if (button != null && m_OnButtonInput != null)
                button.RemoveInputHandler(m_OnButtonInput);
            if (onUsed != null)
                onUsed(this);
        }
        Tracking.LogPowerupUsed(trackingName);
        yield return StartCoroutine(EffectRoutine());
    }

    public IEnumerator AutoActivateRoutine()
    {
        if (autoActivate)
            yield return StartCoroutine(ActivateRoutine());
    }

    protected static BaggingMode Bagging() { return BaggingMode.Instance; }

    protected static void Play(AudioClip clip)
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (clip != null && sounds != null)
            sounds.PlaySound(clip);
    }

    // The groceries of the current bag, in the order they were bagged.
    protected static List<QOB_Grocery> BagGroceries()
    {
        List<QOB_Grocery> list = new List<QOB_Grocery>();
        BaggingMode mode = Bagging();
        if (mode == null || mode.bag == null)
            return list;
        foreach (GroceryRecord r in mode.bag.info.records)
            if (r.owner != null)
                list.Add(r.owner);
        return list;
    }

    // The bagging mode runs these when its column comes in and, before play ends, as the
    // power-up's last chance; a power-up without a presentation of its own has nothing to do.
    public virtual IEnumerator IntroRoutine() { yield break; }
    public virtual IEnumerator LastChanceRoutine() { yield break; }
}

// Extra time on the level timer.
public class PowerupA : Powerup
{
    public GameObject effectPrefab;
    public AudioClip sound;
    public float bonusSeconds = 15.0f;
    public float duration = 2.0f;
    public Vector3 effectPosition = new Vector3(0, 7.5f, 0);

    bool m_Done;

    public override string GetLabel() { return LabelWith(bonusSeconds); }

    public override IEnumerator EffectRoutine()
    {
        float t = duration * 0.25f;
        Play(sound);
        HintRule timer = BaggingMode.LevelTimer();
        if (timer != null)
            timer.StartCoroutine(timer.AddTimeAnimated(bonusSeconds, duration + 0.1f, t + 0.1f));
        m_Done = effectPrefab == null;
        if (effectPrefab != null)
        {
            GameObject effect = Instantiate(effectPrefab, effectPosition, Quaternion.identity) as GameObject;
            if (effect == null)
            {
                m_Done = true;
            }
            else
            {
                YqInterpolator quartIn = YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.QuartIn);
                YqAnimScale.Run(effect, YqAnimation.VALUE_MODE.Explicit, Vector3.zero, Vector3.one, quartIn, t, 0, null, null);
                YqAnimShakeScale.Run(effect, new Vector3(0.8f, 0.8f, 0.8f), t, t, null, shaken =>
                {
                    if (effect == null)
                    {
                        m_Done = true;
                        return;
                    }
                    YqAnimScale.RunTo(effect, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, quartIn, t, t, null, shrunk =>
                    {
                        if (effect != null)
                            Destroy(effect);
                        m_Done = true;
                    });
                });
            }
        }
        while (!m_Done)
            yield return null;
    }
}

// A fresh bag: the groceries of the old one are thrown out with it.
public class PowerupB : Powerup
{
    public GameObject burstPrefab;
    public GameObject bagPrefab;
    public AudioClip sound;

    public override bool CanActivate()
    {
        BaggingMode mode = Bagging();
        return mode != null && mode.bag != null && mode.bag.info.records.Count > 0;
    }

    public override IEnumerator EffectRoutine()
    {
        BaggingMode.SuspendPlay();
        BaggingMode mode = Bagging();
        List<QOB_Grocery> thrown = new List<QOB_Grocery>();
        if (mode != null && mode.bag != null)
        {
            if (mode.goal != null)
                mode.goal.OnBagEvent(mode.bag.info);
            BagGrid grid = mode.bagGrid;
            if (grid != null)
            {
                grid.EnsureCells();
                for (int y = 0; y < grid.cells.GetLength(1); ++y)
                    for (int x = 0; x < grid.cells.GetLength(0); ++x)
                    {
                        QOB_Grocery g = grid.cells[x, y];
                        if (g != null && !thrown.Contains(g))
                            thrown.Add(g);
                    }
            }
            foreach (QOB_Grocery g in thrown)
                g.comboAvailable = false;
        }
        yield return StartCoroutine(ReplaceBagRoutine(thrown));
    }

    public IEnumerator ReplaceBagRoutine(List<QOB_Grocery> groceries)
    {
        BaggingMode mode = Bagging();
        if (mode == null)
            yield break;
        Play(sound);
        GameObject anchor = GameRoot.get_SceneAnchor();
        Vector3 home = anchor != null ? anchor.transform.position : Vector3.zero;
        if (anchor != null)
            YqAnimJitterPosition.Run(anchor, new Vector3(0.2f, 0.2f, 0.2f), 0.6f, 0, null, null);
        yield return new WaitForSeconds(1.0f);

        if (anchor != null)
            YqAnimJitterPosition.Run(anchor, new Vector3(0.5f, 0.5f, 0.5f), 1.0f, 0, null, done =>
            {
                if (anchor != null)
                    anchor.transform.position = home;
            });
        float bagZ = mode.bag != null ? mode.bag.transform.position.z : 0;
        if (burstPrefab != null)
        {
            GameObject burst = Instantiate(burstPrefab, new Vector3(0, 0, bagZ), Quaternion.identity) as GameObject;
            if (burst != null)
            {
                if (mode.bag != null)
                    mode.bag.AddMark(burst);
                if (bagPrefab != null)
                {
                    GameObject oldBag = Instantiate(bagPrefab, burst.transform.position, Quaternion.identity) as GameObject;
                    QOB_Grocery prop = oldBag != null ? oldBag.GetComponent<QOB_Grocery>() : null;
                    if (prop != null)
                    {
                        // The old bag is a prop: it takes no part in play.
                        prop.detached = true;
                        if (prop.anim != null)
                            prop.anim.PlayPresetClip(6);
                        prop.Launch(new Vector3(0, 16, -20), new Vector3(0, 0, 0.5f));
                    }
                }
            }
        }
        for (int i = groceries.Count - 1; i >= 0; --i)
        {
            QOB_Grocery g = groceries[i];
            if (g == null)
                continue;
            g.Detach();
            g.Toss();
            if (g.specialState == 1)
                BaggingMode.SpawnSpecialLossEffect(g);
        }
        if (mode.comboDisplay != null)
            mode.comboDisplay.HideBadge();
        GameObject holder = GameObject.Find(GameNames.BagHolderObject);
        GameObject lid = GameObject.Find(GameNames.BagLidObject);
        if (holder != null && lid != null)
        {
            if (mode.bag != null)
                mode.bag.transform.parent = holder.transform;
            YqInterpolator circIn = YqAnimation.PickEasing((int)YqAnimation.EASE_KIND.CircIn);
            YqAnimRotationEuler.RunTo(holder, YqAnimation.VALUE_MODE.Absolute, new Vector3(-90, 0, 0), circIn, 1.0f, 0.2f, null, null);
            YqAnimRotationEuler.RunTo(lid, YqAnimation.VALUE_MODE.Absolute, new Vector3(-90, 0, 0), circIn, 1.0f, 0.2f, null, null);
        }
        yield return new WaitForSeconds(2.0f);

        if (mode.ShouldSpawnNextBag())
        {
            mode.SpawnProp();
            yield return new WaitForSeconds(0.5f);
            BaggingMode.ResumePlay();
            yield return new WaitForSeconds(1.0f);
            if (mode.comboDisplay != null)
                mode.comboDisplay.ShowBadge();
            yield break;
        }
        yield return new WaitForSeconds(1.0f);
        BaggingMode.ResumePlay();
    }
}

// A delivery of identical groceries ahead of the belt's own.
public class PowerupC : Powerup
{
    public int count = 5;

    public override string GetLabel() { return LabelWith(count); }

    public override IEnumerator EffectRoutine()
    {
        BaggingMode mode = Bagging();
        if (mode == null)
            yield break;
        RandomEventTrigger trigger = mode.eventTriggers.Length > 0 ? mode.eventTriggers[0] : null;
        List<GameObject> prefabs = trigger != null ? trigger.items : null;
        if (prefabs == null || prefabs.Count == 0)
        {
            Debug.LogError(name + ": the level's first delivery has no groceries; nothing is delivered");
            yield break;
        }
        GameObject chosen = prefabs[Random.Range(0, prefabs.Count)];
        GameObject[] batch = new GameObject[Mathf.Max(0, count)];
        for (int i = 0; i < batch.Length; ++i)
            batch[i] = chosen;
        mode.QueueGroceries(batch);
    }
}

// The belt slows down and the crush countdowns hold for a while.
public class PowerupD : Powerup
{
    public GameObject overlayPrefab;
    public GameObject hintPrefab;
    public AudioClip startSound;
    public AudioClip endSound;
    public AudioClip loopSound;
    public GameObject overlay;
    public GameObject hint;
    public float duration = 5.0f;
    public float beltFactor = 0.25f;
    public float remaining;
    public bool running;
    public int loopHandle = -1;

    public override string GetLabel() { return LabelWith(duration); }

    public override IEnumerator EffectRoutine()
    {
        BaggingMode mode = Bagging();
        if (mode == null)
            yield break;
        if (mode.belt != null)
            mode.belt.SetSpeedFactor(beltFactor);
        HintRule timer = BaggingMode.LevelTimer();
        if (timer != null)
            timer.Pause();
        CrushCountdown.PauseAll();
        ShowOverlay();
        yield return new WaitForSeconds(0.5f);
        SoundManager sounds = GameRoot.get_SoundManager();
        if (loopSound != null && sounds != null)
            loopHandle = sounds.PlayClip(loopSound, false, true);
        remaining = duration;
        running = true;
        while (running)
            yield return null;
    }

    void Update()
    {
        if (!armed || !running)
            return;
        remaining -= Time.deltaTime;
        if (remaining <= 0)
            Stop();
    }

    public void Stop()
    {
        BaggingMode mode = Bagging();
        if (mode == null)
            return;
        running = false;
        if (mode.belt != null)
            mode.belt.SetSpeedFactor(1.0f);
        HintRule timer = BaggingMode.LevelTimer();
        if (timer != null)
            timer.Unpause();
        CrushCountdown.ResumeAll();
        HideOverlay();
    }

    public void ShowOverlay()
    {
        if (overlayPrefab != null)
        {
            overlay = Instantiate(overlayPrefab, overlayPrefab.transform.position, overlayPrefab.transform.rotation) as GameObject;
            Renderer r = overlay != null ? overlay.renderer : null;
            if (r != null)
                YqAnimMaterialColor.Run(r.material, YqAnimation.VALUE_MODE.Explicit, new Color(1, 1, 1, 0), Color.white,
                    YqAnimation.PickEasing(0), 1.0f, 0, null, null);
        }
        Play(startSound);
        if (hintPrefab != null)
        {
            Camera cam = Camera.main;
            Vector3 at = cam != null ? cam.ViewportToWorldPoint(new Vector3(0.5f, 1.0f, 0)) : Vector3.zero;
            at.y += 1.0f;
            at.z = -4.0f;
            hint = Instantiate(hintPrefab, at, Quaternion.identity) as GameObject;
        }
    }

    public void HideOverlay()
    {
        if (overlay != null)
        {
            GameObject fading = overlay;
            Renderer r = fading.renderer;
            if (r != null)
                YqAnimMaterialColor.RunTo(r.material, YqAnimation.VALUE_MODE.Absolute, new Color(1, 1, 1, 0), YqAnimation.PickEasing(0),
                    0.5f, 0, null, done =>
                    {
                        if (fading != null)
                            Destroy(fading);
                    });
            else
                Destroy(fading);
        }
        if (hint != null)
            Destroy(hint);
        hint = null;
        Play(endSound);
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.StopSource(loopHandle);
        loopHandle = -1;
    }
}

// Clears the special groceries and what lies around them.
public class PowerupE : Powerup
{
    public int radius = 2;

    public override string GetLabel() { return LabelWith(radius); }

    public override IEnumerator EffectRoutine()
    {
        BaggingMode mode = Bagging();
        if (mode == null)
            yield break;
        List<QOB_Grocery> specials = new List<QOB_Grocery>();
        foreach (QOB_Grocery g in BagGroceries())
            if (g.specialState == 1)
            {
                specials.Add(g);
                BaggingMode.SpawnSpecialLossEffect(g);
            }
        List<QOB_Grocery> cleared = new List<QOB_Grocery>();
        if (mode.bagGrid != null)
            foreach (QOB_Grocery s in specials)
                cleared.AddRange(mode.bagGrid.GetGroceriesAround(s, radius));
        // Groceries already leaving play (their fragility is removing them) are not taken twice.
        for (int i = cleared.Count - 1; i >= 0; --i)
            if (cleared[i] == null || (cleared[i].fragility != null && cleared[i].fragility.removeNow))
                cleared.RemoveAt(i);
        foreach (QOB_Grocery s in specials)
            if (!cleared.Contains(s))
                cleared.Add(s);
        foreach (QOB_Grocery g in cleared)
        {
            g.Detach();
            g.comboAvailable = false;
        }
        BaggingMode.PopGroup(cleared);
    }
}

// Every grocery of the bag turns special.
public class PowerupF : Powerup
{
    public AudioClip sound;
    public float unusedA = 0.25f;
    public float unusedB = 1.0f;

    public override IEnumerator EffectRoutine()
    {
        BaggingMode mode = Bagging();
        if (mode == null)
            yield break;
        List<QOB_Grocery> groceries = BagGroceries();
        if (groceries.Count > 0)
            Play(sound);
        foreach (QOB_Grocery g in groceries)
        {
            g.SetSpecial(1, mode.GetSpecialMaterial(g.record.groceryType));
            BaggingMode.MergeIntoKeeper(null, g);
        }
        yield return new WaitForSeconds(1.5f);
    }
}

// Doubles the score multiplier, up to the themes' cap of 8.
public class PowerupG : Powerup
{
    public override IEnumerator EffectRoutine()
    {
        BaggingMode mode = Bagging();
        if (mode != null && mode.goal != null)
        {
            int doubled = Mathf.Min(mode.goal.GetScoreMultiplier() * 2, BaggingMode.MaxMultiplier);
            mode.goal.SetScoreMultiplier(doubled);
            if (mode.hint != null)
                mode.hint.ShowAt(doubled);
            if (doubled >= BaggingMode.MaxMultiplier)
            {
                if (mode.hint != null)
                    mode.hint.Pulse(0.5f);
                mode.PickNextTheme();
            }
        }
        yield return new WaitForSeconds(1.0f);
    }
}
