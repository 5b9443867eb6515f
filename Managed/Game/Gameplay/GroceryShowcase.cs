using System.Collections;
using OrvelEngine;

// A menu piece that plays, round after round, a grocery rising into view, a critter rising beside
// it and staring at it, working itself up until it bursts; then a pause and a fresh critter. Show
// starts the rounds, Hide slides both out. Main thread only; the two routines are coroutines of
// the showcase, each stopped by name before the other starts.
public class GroceryShowcase : MonoBehaviour
{
    public const string ShowRoutineName = "ShowRoutine";
    public const string HideRoutineName = "HideRoutine";
    // One of the named faces every grocery prefab of the game has: wide eyes, a wobbling mouth.
    public const string StareExpression = "frantic";
    public const float StressedFaceAt = 60.0f;
    public const float LetGoAt = 92.0f;
    public const float BurstAt = 100.0f;
    public const float RiseRate = 15.0f;

    public GameObject critterPrefab;
    public GameObject groceryPrefab;
    public QOB_Critter critter;
    public QOB_Grocery grocery;
    // What the last burst left on the counter: kept under the showcase until the next round or
    // the showcase's hiding takes it away, so it never outlasts the menu that shows it.
    public QOB_Grocery brokenPiece;
    public YqAnimation groceryTween;
    public YqAnimation critterTween;
    public Vector3 basePosition = new Vector3(0, 0, 5.0f);
    public bool shown;
    public Vector3 groceryHidden;
    public Vector3 groceryShown;
    public Vector3 critterHidden;
    public Vector3 critterShown;
    // The resource paths the prefabs are loaded from when they are not set: a scene cannot hold a
    // reference to a prefab of the resources.
    public string critterResource;
    public string groceryResource;

    void Start()
    {
        critterPrefab = PrefabOrResource(critterPrefab, critterResource);
        groceryPrefab = PrefabOrResource(groceryPrefab, groceryResource);
        Build();
    }

    GameObject PrefabOrResource(GameObject prefab, string path)
    {
        if (prefab != null || string.IsNullOrEmpty(path))
            return prefab;
        GameObject loaded = Resources.Load(path) as GameObject;
        if (loaded == null)
            Debug.LogError(name + ": the showcase finds no prefab at the resource path \"" + path + "\"; it shows nothing in its place");
        return loaded;
    }

    // Makes what is missing: the critter 2.8 to the left and the grocery 2.5 to the right of the
    // base position, both 18 below it, out of view.
    public void Build()
    {
        if (critter == null)
        {
            GameObject made = Place(critterPrefab, -2.8f);
            critter = made != null ? made.GetComponent<QOB_Critter>() : null;
            if (made != null)
            {
                made.transform.localScale = new Vector3(1.3f, 1.3f, 1.3f);
                critterHidden = made.transform.localPosition;
                critterShown = critterHidden + new Vector3(0, 8.2f, 0);
            }
        }
        if (grocery == null)
        {
            GameObject made = Place(groceryPrefab, 2.5f);
            grocery = made != null ? made.GetComponent<QOB_Grocery>() : null;
            if (made != null)
            {
                groceryHidden = made.transform.localPosition;
                groceryShown = groceryHidden + new Vector3(0, 7.7f, 0);
            }
        }
    }

    GameObject Place(GameObject prefab, float right)
    {
        GameObject made = prefab != null ? Instantiate(prefab) as GameObject : null;
        if (made == null)
            return null;
        GameUtil.SetLayerRecursively(made, GameNames.ShowcaseLayer);
        Transform t = made.transform;
        t.parent = transform;
        t.localPosition = basePosition;
        t.Translate(right, 0, 0, TransformSpace.LocalAxes);
        t.Translate(0, -18.0f, 0, TransformSpace.LocalAxes);
        return made;
    }

    public void Show()
    {
        if (shown)
            return;
        StopCoroutine(HideRoutineName);
        ResetActors();
        StartCoroutine(ShowRoutineName);
    }

    public void Hide()
    {
        if (!shown)
            return;
        StopCoroutine(ShowRoutineName);
        StartCoroutine(HideRoutineName);
    }

    void KeepBrokenPiece(QOB_Grocery piece)
    {
        DropBrokenPiece();
        brokenPiece = piece;
        if (piece != null)
            piece.transform.parent = transform;
    }

    void DropBrokenPiece()
    {
        if (brokenPiece != null)
            Destroy(brokenPiece.gameObject);
        brokenPiece = null;
    }

    public void ResetActors()
    {
        DropBrokenPiece();
        QOB_GroceryAnim face = Face();
        if (face != null)
            face.ClearExpressions();
        if (critter != null)
        {
            Destroy(critter.gameObject);
            critter = null;
        }
    }

    QOB_GroceryAnim Face() { return grocery != null ? grocery.anim : null; }

    YqAnimation MoveTo(QOB_Grocery actor, Vector3 to, YqInterpolator easing, float seconds)
    {
        return YqAnimPosition.RunTo(actor.gameObject, YqAnimation.VALUE_MODE.Absolute, to, easing, seconds, 0.0f, null, null);
    }

    void RunCritter()
    {
        critter.UpdateLevel();
        critter.UpdateVisuals();
        critter.UpdateSounds();
    }

    public IEnumerator ShowRoutine()
    {
        shown = true;
        bool first = true;
        while (shown)
        {
            if (first)
            {
                yield return new WaitForSeconds(Random.Range(1.0f, 6.0f));
                first = false;
            }
            DropBrokenPiece();
            Build();
            if (grocery == null || critter == null)
            {
                Debug.LogError(name + ": the showcase has no grocery or no critter to show");
                yield break;
            }
            QOB_GroceryAnim face = Face();
            if (face != null)
                face.ClearExpressions();
            groceryTween = MoveTo(grocery, groceryShown, YqAnimation.BounceIn, 2.5f);
            yield return new WaitForSeconds(3.0f);
            if (face != null)
                face.ShowFaceByName(StareExpression);
            yield return new WaitForSeconds(0.5f);
            EyeController eyes = critter.GetComponent<EyeController>();
            if (eyes != null)
            {
                eyes.lookAtFixedTarget = true;
                eyes.fixedTarget = grocery;
            }
            RunCritter();
            critterTween = MoveTo(critter, critterShown, YqAnimation.CircOut, 4.5f);
            yield return new WaitForSeconds(4.5f);
            if (face != null)
                face.ClearExpressions();
            float rate = RiseRate;
            bool stressed = false, letGo = false;
            while (critter != null && critter.excitement < BurstAt)
            {
                critter.excitement += rate * Time.deltaTime;
                RunCritter();
                if (!stressed && critter.excitement > StressedFaceAt)
                {
                    stressed = true;
                    if (face != null)
                        face.ShowExpression(6, true);
                }
                if (!letGo && critter.excitement > LetGoAt)
                {
                    letGo = true;
                    if (eyes != null)
                        eyes.fixedTarget = null;
                    rate /= 3;
                    groceryTween = MoveTo(grocery, groceryHidden, YqAnimation.CircOut, 1.5f);
                }
                yield return null;
            }
            if (critter != null)
            {
                critter.Crush();
                KeepBrokenPiece(critter.fragility != null ? critter.fragility.madeReplacement : null);
                Destroy(critter.gameObject);
                critter = null;
            }
            yield return new WaitForSeconds(Random.Range(3.0f, 6.0f));
        }
    }

    // How long the way out takes: the menu's screens leave within a second, and the showcase is
    // gone before the next screen shows.
    public const float HideSeconds = 0.5f;

    // Stops the moves still running on an actor where they are (a rise left running would go on
    // pushing it back into view while it is sent out).
    static void StopMoving(Component actor)
    {
        if (actor != null && YqAnimationRunner.Exists)
            YqAnimationRunner.instance.StopAnimationsOf(actor.gameObject, YqAnimation.ANIM_TYPE.Position, false);
    }

    public IEnumerator HideRoutine()
    {
        shown = false;
        StopMoving(grocery);
        StopMoving(critter);
        StopMoving(brokenPiece);
        groceryTween = grocery != null ? MoveTo(grocery, groceryHidden, YqAnimation.CircOut, HideSeconds) : null;
        critterTween = critter != null ? MoveTo(critter, critterHidden, YqAnimation.CircOut, HideSeconds) : null;
        // The piece of the last burst goes down with the critter's way out.
        if (brokenPiece != null)
        {
            Vector3 down = brokenPiece.transform.localPosition + (critterHidden - critterShown);
            MoveTo(brokenPiece, down, YqAnimation.CircOut, HideSeconds);
        }
        yield return new WaitForSeconds(HideSeconds);
        // Then everything stands out of view, whatever else moved it meanwhile, and the piece is gone.
        StopMoving(grocery);
        StopMoving(critter);
        if (grocery != null)
            grocery.transform.localPosition = groceryHidden;
        if (critter != null)
            critter.transform.localPosition = critterHidden;
        DropBrokenPiece();
    }
}
