using OrvelEngine;

// Instantiates grocery prefabs at the belt's start (event kind 0 for each) and reports whether the
// start is clear: the last spawned grocery's left edge has passed the spawner's collider (or the
// grocery was placed) and the spawn interval has run. Main thread only.
public class GrocerySpawner : MonoBehaviour
{
    public QOB_Grocery lastSpawned;
    public bool spawnClear = true;
    public float cooldown;

    ConveyorBelt m_Belt;
    Collider m_Collider;

    void Awake()
    {
        Transform up = transform.parent;
        m_Belt = GetComponent<ConveyorBelt>();
        if (m_Belt == null && up != null)
            m_Belt = up.GetComponent<ConveyorBelt>();
        m_Collider = GetComponent<Collider>();
    }

    void Update()
    {
        if (lastSpawned != null && !lastSpawned.placed)
        {
            Bounds b = lastSpawned.GetBounds();
            if (lastSpawned.state == QOB_Grocery.StateDragged && m_Belt != null)
            {
                Vector3 c = b.center;
                c.x = m_Belt.GetSlotX(lastSpawned, lastSpawned.transform.position);
                b.center = c;
            }
            float edge = m_Collider != null ? m_Collider.bounds.max.x : transform.position.x;
            spawnClear = b.min.x >= edge;
        }
        else
            spawnClear = true;
        if (cooldown > 0)
            cooldown -= Time.deltaTime;
    }

    public bool CanSpawn() { return spawnClear && cooldown <= 0; }

    public GameObject Spawn(GameObject prefab)
    {
        GameObject go = prefab != null
            ? Instantiate(prefab, transform.position, prefab.transform.rotation) as GameObject
            : null;
        QOB_Grocery g = go != null ? go.GetComponent<QOB_Grocery>() : null;
        if (g == null)
        {
            Debug.LogError(name + ": the grocery prefab " + (prefab != null ? prefab.name : "(none)") + " did not instantiate as a grocery");
            if (go != null)
                Destroy(go);
            return null;
        }
        lastSpawned = g;
        EventDispatcher.Raise(new EventBase((int)GameEventKind.GroceryCreated, g));
        go.name = prefab.name;
        Transform t = g.transform;
        for (int i = 0; i < t.childCount; ++i)
        {
            GameObject child = t.GetChild(i).gameObject;
            if (GameUtil.HasTag(child, GameNames.PhysicsChildTag))
                child.SetActive(false);
        }
        g.SetState(QOB_Grocery.StateOnBelt);
        spawnClear = false;
        GameModeBase mode = GameRoot.CurrentMode();
        cooldown = mode != null && mode.modeSettings != null ? mode.modeSettings.spawnInterval : 2.0f;
        return go;
    }
}
