using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// The belt that brings groceries to the player: the ordered list of groceries on it (index 0 the
// front one, largest x), moved towards the belt's end at a speed that grows during the level,
// kept apart by fixed gaps, with the slot of a dragged grocery kept free. A grocery that reaches
// the end (or the kill area, when it is on) leaves play with event kind 3. The spawner on the same
// object instantiates the groceries. Main thread only.
public class ConveyorBelt : MonoBehaviour
{
    public const float FrontGap = 1.0f;
    public const float Gap = 1.5f;

    public GameObject killArea;
    public UIPanelBase panel;
    public Collider endTrigger;
    public UIFillBar progressBar;
    public GameObject progressEffect;
    public GrocerySpawner spawner;
    public List<QOB_Grocery> groceries = new List<QOB_Grocery>();
    public AudioClip lostSound;
    public Vector3 beltEnd;
    public Vector3 spawnPoint;
    public float speed;
    public float speedFactor = 1.0f;
    public float pauseTimer;
    public float accelerationDelay;
    public bool killAreaEnabled;
    public Bounds killAreaBounds;
    public bool running = true;

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    static TuningData Settings(GameModeBase mode)
    {
        return mode != null ? mode.modeSettings : null;
    }

    void Awake()
    {
        groceries = new List<QOB_Grocery>();
        spawner = GetComponent<GrocerySpawner>();
        // A spawner with a collider of its own (at the belt's start) sits on a child.
        if (spawner == null)
            spawner = GetComponentInChildren<GrocerySpawner>();
        PlaceEndsFromTheView();
        Collider own = GetComponent<Collider>();
        beltEnd = own != null ? own.bounds.max : transform.position;
        Camera view = Camera.main;
        if (view != null)
        {
            float right = view.ViewportToWorldPoint(new Vector3(1, 1, 1)).x;
            if (right < beltEnd.x)
                beltEnd.x = right;
        }
        spawnPoint = spawner != null ? spawner.transform.position : transform.position;
    }

    // The belt runs past both edges of the widest view; the parts that act at its ends (the
    // spawner, the end trigger, the kill area and its warning) carry screen anchorings that put
    // them just outside or just inside the view's edges, so a wider view neither shows groceries
    // appear on the belt nor takes them before they reach the view's edge. They are placed once,
    // before the belt reads where they are.
    void PlaceEndsFromTheView()
    {
        foreach (ScreenAnchoring anchored in GetComponentsInChildren<ScreenAnchoring>(true))
        {
            anchored.Initialize();
            anchored.ApplyScreenPositionWithParents();
        }
    }

    void Start()
    {
        GameModeBase mode = Mode();
        if (mode == null)
            return;
        TuningData settings = Settings(mode);
        if (settings == null)
        {
            Debug.LogError(name + ": the game mode has no belt settings; the belt keeps its defaults");
            speed = 2.0f;
            return;
        }
        pauseTimer = settings.startPause;
        speed = settings.startSpeed;
        accelerationDelay = settings.speedUpDelay;
        if (!settings.killAreaOn)
        {
            if (killArea != null)
                killArea.SetActive(false);
            killAreaEnabled = false;
        }
        else
        {
            killAreaEnabled = killArea != null;
            Collider area = killArea != null ? killArea.GetComponent<Collider>() : null;
            if (area != null)
                killAreaBounds = area.bounds;
            else if (killArea != null)
            {
                Debug.LogError(name + ": the kill area has no collider; it takes no grocery");
                killAreaEnabled = false;
            }
            if (panel != null)
                panel.Present();
            lostSound = GameplaySounds.Clip(GameplaySounds.Lost);
        }
    }

    void Update()
    {
        GameModeBase mode = Mode();
        if (mode == null || mode.playState == 0)
            return;
        float dt = Time.deltaTime;
        if (pauseTimer > 0)
        {
            pauseTimer -= dt;
            return;
        }
        if (!running)
            return;
        TuningData settings = Settings(mode);
        if (accelerationDelay > 0)
            accelerationDelay -= dt;
        else if (settings != null && speed < settings.beltMaxSpeed)
            speed += settings.speedUpRate * dt;
        MoveGroceries(mode, settings, dt);
        CheckLost();
    }

    static float MinX(QOB_Grocery g) { return g.GetBounds().min.x; }
    static float MaxX(QOB_Grocery g) { return g.GetBounds().max.x; }

    bool MayMove(int i, GameModeBase mode, TuningData settings)
    {
        if (settings != null && settings.beltMode == 1)
            return mode.playState == 1;
        QOB_Grocery g = groceries[i];
        float front = MaxX(g);
        if (i == 0)
            return beltEnd.x - front > FrontGap;
        QOB_Grocery ahead = groceries[i - 1];
        if (ahead == null)
            return false;
        if (ahead.state == QOB_Grocery.StateOnBelt)
            return MinX(ahead) - front > Gap;
        if (ahead.state == QOB_Grocery.StateDragged)
        {
            float reserved = ahead.originBounds.size.x;
            if (i == 1)
                return beltEnd.x - front > FrontGap + reserved + Gap;
            QOB_Grocery twoAhead = groceries[i - 2];
            return twoAhead != null && MinX(twoAhead) - front > 2 * Gap + reserved;
        }
        return false;
    }

    void MoveGroceries(GameModeBase mode, TuningData settings, float dt)
    {
        if (mode.playState == 3)
            return;
        for (int i = 0; i < groceries.Count; ++i)
        {
            QOB_Grocery g = groceries[i];
            if (g == null || g.state != QOB_Grocery.StateOnBelt)
                continue;
            Transform t = g.transform;
            if (MayMove(i, mode, settings))
            {
                Vector3 p = t.position;
                p.x += speed * speedFactor * dt;
                t.position = p;
            }
            else
            {
                pauseTimer = settings != null ? settings.blockedPause : 0;
            }
            t.position = GetRestPosition(g);
        }
    }

    void CheckLost()
    {
        for (int i = groceries.Count - 1; i >= 0; --i)
        {
            if (i >= groceries.Count)
                continue;
            QOB_Grocery g = groceries[i];
            if (g == null)
            {
                groceries.RemoveAt(i);
                continue;
            }
            if (g.state != QOB_Grocery.StateOnBelt)
                continue;
            Bounds b = g.GetBounds();
            bool lost = false, withSound = false;
            if (killAreaEnabled && killAreaBounds.min.x < b.max.x)
                lost = withSound = true;
            if (endTrigger != null && endTrigger.bounds.min.x < b.max.x)
                lost = true;
            if (!lost)
                continue;
            EventDispatcher.Raise(new GroceryLostEvent(g.record));
            if (withSound)
            {
                if (g.fragility != null)
                    g.fragility.SpawnBreakEffect();
                if (lostSound != null)
                {
                    SoundManager sounds = GameRoot.get_SoundManager();
                    if (sounds != null)
                        sounds.PlaySound(lostSound);
                }
            }
            g.RemoveFromPlay();
            // The grocery's own removal takes it off the list; a grocery that stays listed
            // would be lost again next frame.
            groceries.Remove(g);
        }
    }

    public Vector3 GetRestPosition(QOB_Grocery g)
    {
        Bounds b = g.state == QOB_Grocery.StateDragged ? g.originBounds : g.GetBounds();
        Vector3 c = b.center;
        Vector3 belt = transform.position;
        c.z = belt.z;
        c.y = belt.y + b.extents.y;
        return g.PivotForCenter(c);
    }

    public float GetSlotX(QOB_Grocery g, Vector3 point)
    {
        float x = point.x;
        int count = groceries.Count;
        if (count <= 1)
            return x;
        int i = groceries.IndexOf(g);
        if (i < 0)
            return x;
        float half = g.originBounds.extents.x;
        if (i == 0)
            x = MaxX(groceries[1]) + Gap + half;
        else if (i < count - 1)
            x = (MaxX(groceries[i + 1]) + MinX(groceries[i - 1])) / 2;
        else
            x = MinX(groceries[i - 1]) - Gap - half;
        return x;
    }

    public void AddGrocery(QOB_Grocery g)
    {
        groceries.Add(g);
        g.isLastFromBelt = false;
        g.originBounds = g.GetBounds();
        int count = groceries.Count;
        if (count > 1 && MinX(groceries[count - 2]) < g.originBounds.max.x + Gap)
        {
            Vector3 p = g.transform.position;
            float centre = GetSlotX(g, g.originBounds.center);
            p.x += centre - g.originBounds.center.x;
            g.transform.position = p;
        }
    }

    public void RemoveGrocery(QOB_Grocery g)
    {
        if (!groceries.Remove(g))
            return;
        if (groceries.Count == 0)
        {
            GameModeBase mode = Mode();
            if (mode != null && mode.IsPlayOver())
                g.isLastFromBelt = true;
        }
        else
            g.isLastFromBelt = false;
    }

    public bool CanSpawn()
    {
        if (pauseTimer > 0)
            return false;
        return spawner != null && spawner.CanSpawn();
    }

    public QOB_Grocery SpawnGrocery(GameObject prefab)
    {
        if (spawner == null)
        {
            Debug.LogError(name + ": the belt has no spawner");
            return null;
        }
        GameObject go = spawner.Spawn(prefab);
        if (go == null)
            return null;
        QOB_Grocery g = go.GetComponent<QOB_Grocery>();
        if (g == null)
        {
            Debug.LogError(name + ": the spawned object " + go.name + " is not a grocery");
            return null;
        }
        AddGrocery(g);
        return g;
    }

    // Fills the belt from its end backwards, 1.5 apart, until the spawner is reached, the trigger
    // runs out or a prefab does not instantiate.
    public void Prefill(RandomEventTrigger trigger)
    {
        if (trigger == null)
            return;
        float x = beltEnd.x - Gap;
        Vector3 belt = transform.position;
        while (x > spawnPoint.x && trigger.HasPending())
        {
            GameObject prefab = trigger.Next();
            QOB_Grocery g = prefab != null ? SpawnGrocery(prefab) : null;
            if (g == null)
                return;
            Bounds b = g.GetBounds();
            Vector3 centre = new Vector3(x - b.extents.x, belt.y + b.extents.y, belt.z);
            g.transform.position = g.PivotForCenter(centre);
            g.originBounds = g.GetBounds();
            x -= b.size.x + Gap;
        }
    }

    public void SetSpeedFactor(float f) { speedFactor = Mathf.Clamp01(f); }
    public void StartBelt() { running = true; }
    public void StopBelt() { running = false; }
    public void ClearPause() { pauseTimer = 0; }
    public bool HasGroceries() { return groceries.Count > 0; }

    // At the level's end: the groceries still on the belt ride out with it, 40 units to the left
    // in half a second.
    public void SlideOut()
    {
        foreach (QOB_Grocery g in groceries)
            if (g != null)
                g.transform.parent = transform;
        YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Relative, new Vector3(-40, 0, 0), YqAnimation.Linear, 0.5f, 0.0f,
            null, null);
    }

    // Fills the progress bar over the given seconds, then shows the progress effect at the belt.
    public IEnumerator ProgressRoutine(float seconds)
    {
        float t = 0;
        while (t < seconds)
        {
            if (progressBar != null)
                progressBar.Value = t / seconds;
            t += Time.deltaTime;
            yield return null;
        }
        if (progressEffect != null)
            Instantiate(progressEffect, transform.position, Quaternion.identity);
    }
}
