using OrvelEngine;

// The mascot prop of a level list entry. The entry's three callbacks drive it: its start makes
// the prop (hidden), its selected look shows it with the show animation, its unselected look
// starts the ending. The prop's clips call back through MascotAnimEvents: an idle event arms a
// random pause after which the next idle plays (never the same one twice running); the third
// pause since the prop was shown plays the ending instead, and the ending's hide event hides it.
public class MascotAnimator : MonoBehaviour
{
    public const string ShowAnimation = "MascotShow";
    public const string EndAnimation = "MascotEnd";
    public static readonly Vector3 PropPosition = new Vector3(0.7f, -0.5f, 2.0f);
    public static readonly Vector3 PropScale = new Vector3(0.9f, 0.9f, 0.3f);
    // The edition without a mascot.
    public const int EditionWithoutMascot = 3;

    public static readonly FloatRange IdleDelayRange;
    public static readonly string[] IdleAnimations;
    public static readonly int IdleRounds;

    static MascotAnimator()
    {
        IdleDelayRange = new FloatRange(0.5f, 3.0f);
        IdleAnimations = new[] { "MascotIdle1", "MascotIdle2", "MascotIdle3" };
        IdleRounds = 3;
    }

    public GameObject propPrefab;
    public GameObject prop;
    public LevelListItem listItem;
    public Animation propAnimation;
    public bool idleArmed;
    public float idleTimer;
    public float idleDelay;
    public int lastIdle = -1;
    public int idleCount;
    public bool ended;
    public bool hidden = true;

    // Registered here so that the entry's start, which raises the first callback, finds it.
    void Awake()
    {
        if (BuildInfo.Variant == EditionWithoutMascot)
        {
            Destroy(this);
            return;
        }
        listItem = GetComponent<LevelListItem>();
        if (listItem == null)
        {
            Debug.LogError(name + ": the mascot has no level list entry to follow; it is never shown");
            return;
        }
        listItem.AddStarted(CreateProp);
        listItem.AddSelected(ShowProp);
        listItem.AddDeselected(FinishMascot);
    }

    void OnDestroy()
    {
        if (listItem == null)
            return;
        listItem.RemoveStarted(CreateProp);
        listItem.RemoveSelected(ShowProp);
        listItem.RemoveDeselected(FinishMascot);
    }

    public void CreateProp()
    {
        if (prop != null)
            return;
        prop = propPrefab != null ? Instantiate(propPrefab) as GameObject : null;
        if (prop == null)
        {
            Debug.LogError(name + ": the mascot prop prefab is missing or not a game object; no mascot is shown");
            return;
        }
        Transform t = prop.transform;
        t.parent = transform;
        t.localPosition = PropPosition;
        t.localScale = PropScale;
        propAnimation = prop.GetComponent<Animation>();
        prop.SetActive(false);
    }

    public void ShowProp()
    {
        if (prop == null)
            return;
        prop.SetActive(true);
        hidden = false;
        Play(ShowAnimation);
        idleCount = 0;
    }

    void Update()
    {
        if (!idleArmed)
            return;
        idleTimer += Time.deltaTime;
        if (idleTimer < idleDelay)
            return;
        ++idleCount;
        if (idleCount < IdleRounds)
            PlayRandomIdle();
        else
            FinishMascot();
    }

    public void ScheduleIdleA() { ScheduleIdle(); }
    public void ScheduleIdleB() { ScheduleIdle(); }

    void ScheduleIdle()
    {
        idleTimer = 0;
        idleDelay = IdleDelayRange.Random();
        idleArmed = true;
    }

    void PlayRandomIdle()
    {
        idleArmed = false;
        int index;
        do
            index = Random.Range(0, IdleAnimations.Length);
        while (index == lastIdle);
        lastIdle = index;
        Play(IdleAnimations[index]);
    }

    public void FinishMascot()
    {
        idleArmed = false;
        if (ended || hidden)
            return;
        ended = true;
        // The ending's own clip hides the prop at its end; without that clip nothing would.
        if (!Play(EndAnimation))
            HideProp();
    }

    public void HideProp()
    {
        ended = false;
        if (prop != null)
            prop.SetActive(false);
        hidden = true;
    }

    // A clip the prop does not have is a content error: logged, and nothing plays.
    bool Play(string clipName)
    {
        if (propAnimation == null)
            return false;
        if (propAnimation[clipName] == null)
        {
            Debug.LogError(prop.name + ": the mascot prop has no animation named " + clipName);
            return false;
        }
        return propAnimation.Play(clipName);
    }
}
