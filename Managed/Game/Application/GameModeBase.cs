using System.Collections;
using OrvelEngine;

public delegate void OverlayCallback();

// The behaviour that runs one level: one per level scene, the game flow's current mode while the
// level runs. The gameplay reads its play state (0 set-up, 1 playing, 2 finishing the bag, 3 level
// over), its passed flag, its bag and the bag's grid; concrete modes supply the intro, play and
// outro routines. Main thread only.
public abstract class GameModeBase : MonoBehaviour
{
    public Component companion;
    public BagController bag;
    public BagGrid bagGrid;
    public GameObject levelObjects;
    public bool altStyle;
    public bool themesEnabled = true;
    public float bagFinishDelay = 5.0f;
    public int playState;
    public bool passed = true;
    public bool finished;
    public bool endForced;
    public int endReason = -2;
    public int goalKind;
    public TuningData modeSettings;
    public ConveyorBelt belt;

    GameEventHandler m_LevelEventHandler;

    protected virtual void Awake()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null)
            flow.gameMode = this;
    }

    protected virtual void OnEnable() { AddListeners(); }
    protected virtual void OnDisable() { RemoveListeners(); }

    protected virtual void OnDestroy()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        if (flow != null && flow.gameMode == this)
            flow.gameMode = null;
    }

    public virtual bool IsPlayOver() { return finished; }

    // Asked by the bag after it finished.
    public virtual bool ShouldSpawnNextBag() { return true; }

    public virtual void SpawnProp()
    {
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        if (prefabs == null || prefabs.bagPrefab == null)
        {
            Debug.LogError("The prefab library has no bag prefab; no bag is spawned");
            return;
        }
        Transform template = prefabs.bagPrefab.transform;
        GameObject made = Instantiate(prefabs.bagPrefab, template.position, template.rotation) as GameObject;
        if (made == null)
            return;
        bag = made.GetComponent<BagController>();
        bagGrid = made.GetComponentInChildren<BagGrid>();
    }

    public abstract IEnumerator OutroRoutine();
    public abstract IEnumerator PlayRoutine();
    public abstract IEnumerator IntroRoutine();

    // Finds the bag (by tag) and hands it every grocery already in the scene; spawns one when
    // the scene has none.
    public virtual void SetupScene()
    {
        if (bag == null)
        {
            GameObject tagged = GameUtil.FindWithTag(GameNames.BagTag);
            if (tagged != null)
                bag = tagged.GetComponent<BagController>();
        }
        if (bag == null)
        {
            SpawnProp();
            return;
        }
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        if (prefabs != null && prefabs.bagPrefab != null)
            bag.transform.position = prefabs.bagPrefab.transform.position;
        bagGrid = bag.GetComponentInChildren<BagGrid>();
        Object[] found = FindObjectsOfType(typeof(QOB_Grocery));
        foreach (Object o in found)
        {
            QOB_Grocery g = (QOB_Grocery)o;
            if (g.detached)
                continue;
            GameUtil.SetLayerRecursively(g.gameObject, GameNames.PlayLayer);
            g.placed = true;
            g.SetState(QOB_Grocery.StateReleased);
            if (bagGrid != null)
                bagGrid.SnapGrocery(g, true, true);
            Transform t = g.transform;
            for (int i = 0; i < t.childCount; ++i)
            {
                GameObject child = t.GetChild(i).gameObject;
                if (GameUtil.HasTag(child, GameNames.ShadowTag))
                    child.SetActive(false);
            }
            bag.OnGroceryReleased(g);
        }
    }

    // Started by the bag-finish button and by modes that finish bags themselves.
    public IEnumerator FinishBagRoutine()
    {
        if (bag == null || bag.closing)
            yield break;
        playState = 2;
        yield return StartCoroutine(bag.CloseBag(bagFinishDelay));
    }

    public bool IsFailed() { return !passed; }

    public virtual void OnLevelEvent(EventBase e)
    {
        if (!(e.payload is BagEventInfo))
        {
            Debug.LogError(name + ": a bag-finished event without a bag record is ignored");
            return;
        }
        Achievement finishedBags = AchievementManager.BagFinished;
        if (finishedBags != null)
            finishedBags.AddProgress(1);
    }

    public virtual void AddListeners()
    {
        if (m_LevelEventHandler == null)
            m_LevelEventHandler = OnLevelEvent;
        EventDispatcher.AddListener(m_LevelEventHandler, GameEventKind.BagFinished);
    }

    public virtual void RemoveListeners()
    {
        if (m_LevelEventHandler != null)
            EventDispatcher.RemoveListener(m_LevelEventHandler, GameEventKind.BagFinished);
    }

    public void EndAsWin()
    {
        endForced = true;
        passed = true;
        finished = true;
    }

    public void EndAsLoss()
    {
        endForced = true;
        finished = true;
        passed = false;
    }
}
