using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

public delegate void GroceryCallback(QOB_Grocery grocery);

// A grocery: its state (1 on the belt, 2 dragged, 3 released into the bag, 4 sent off), its
// row-by-row fall through the bag grid, its switch to a free rigid body in the bag's physics
// phases, its quarter-turn orientation, bounds and pivot offsets, and its reactions to pause,
// state changes and the bag closing. The fall moves the transform directly (no physics) at 120
// units per second squared and always ends exactly on a row. Breakage lives in QOB_Fragility.
// Main thread only: engine messages, coroutines and event handlers.
public class QOB_Grocery : MonoBehaviour
{
    public const int StateOnBelt = 1;
    public const int StateDragged = 2;
    public const int StateReleased = 3;
    public const int StateSentOff = 4;
    public const float FallAcceleration = 120.0f;

    public GroceryRecord record = new GroceryRecord();
    public Renderer mainRenderer;
    public Renderer overlayRenderer;
    public QOB_Fragility fragility;
    public QOB_GroceryAnim anim;
    public GroceryBadge badge;
    public Transform cachedTransform;
    public BoundsGizmo[] boundsBoxes = new BoundsGizmo[0];
    public List<QOB_Grocery> touching = new List<QOB_Grocery>();
    public bool detached;
    public float fallDelay;
    public int soundHandle = -1;
    public int state;
    public int specialState;
    public bool placed;
    public bool isLastFromBelt;
    public bool falling;
    public int rowsFallen;
    public Vector3 fallVelocity;
    public Vector3 fallTarget;
    public Vector3 fallStart;
    public bool flashing;
    public Vector3 acceleration;
    public Vector3 pivotFromMin;
    public Vector3 pivotFromCenter;
    public Vector3 originPosition;
    public int originOrientation;
    public Bounds originBounds;
    public bool comboAvailable = true;
    // Scratch flags of the level manager's group search, meaningful only during one search.
    public bool searchVisited;
    public bool searchCandidate;
    public float idleTimer;
    public float idleInterval;

    // Landings that asked for the landing expression (expression 5 of the face).
    public int landingExpressionRequests;

    GameEventHandler m_OnPause, m_OnStateOrScored, m_OnBagClosing;

    static readonly Color Grey = new Color(0.5f, 0.5f, 0.5f, 1.0f);

    public BoundsGizmo[] BoundsBoxes { get { return boundsBoxes; } }

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    static BagGrid Grid()
    {
        GameModeBase mode = Mode();
        return mode != null ? mode.bagGrid : null;
    }

    static ConveyorBelt Belt()
    {
        GameModeBase mode = Mode();
        return mode != null ? mode.belt : null;
    }

    public static int PlayState()
    {
        GameModeBase mode = Mode();
        return mode != null ? mode.playState : -1;
    }

    protected virtual void Awake()
    {
        GameUtil.SetTag(gameObject, GameNames.GroceryTag);
        record.Init(this);
        fragility = GetComponent<QOB_Fragility>();
        if (fragility != null)
            fragility.grocery = this;
        anim = GetComponent<QOB_GroceryAnim>();
        cachedTransform = transform;
        boundsBoxes = GetComponentsInChildren<BoundsGizmo>(true);
        ReadOrientation();
        RefreshShape();
        UpdateOffsets();
        SettingsLibrary settings = GameResources.get_Settings();
        if (settings != null && settings.showLoadBadges && badge == null)
            badge = gameObject.AddComponent<GroceryBadge>();
    }

    protected virtual void Start()
    {
        GameModeBase mode = Mode();
        if (mode != null && !detached)
            SetPhysicsMode(mode.playState == 2 && state == StateReleased);
        idleInterval = Random.Range(0, 5);
    }

    protected virtual void OnEnable() { AddListeners(); }
    protected virtual void OnDisable() { RemoveListeners(); }

    public virtual void AddListeners()
    {
        if (m_OnPause == null)
        {
            m_OnPause = OnPauseChanged;
            m_OnStateOrScored = OnStopSoundEvent;
            m_OnBagClosing = OnBagClosing;
        }
        EventDispatcher.AddListener(m_OnPause, GameEventKind.PauseChanged);
        EventDispatcher.AddListener(m_OnStateOrScored, GameEventKind.GameStateChanged);
        EventDispatcher.AddListener(m_OnStateOrScored, GameEventKind.BagScored);
        EventDispatcher.AddListener(m_OnBagClosing, GameEventKind.BagClosing);
    }

    public virtual void RemoveListeners()
    {
        if (m_OnPause == null)
            return;
        EventDispatcher.RemoveListener(m_OnPause, GameEventKind.PauseChanged);
        EventDispatcher.RemoveListener(m_OnStateOrScored, GameEventKind.GameStateChanged);
        EventDispatcher.RemoveListener(m_OnStateOrScored, GameEventKind.BagScored);
        EventDispatcher.RemoveListener(m_OnBagClosing, GameEventKind.BagClosing);
    }

    void OnPauseChanged(EventBase e)
    {
        bool paused;
        if (!e.TryGetFlag(name, out paused))
            return;
        if (paused)
            PauseSound();
        else
            ResumeSound();
    }

    void OnStopSoundEvent(EventBase e) { StopSound(); }

    void OnBagClosing(EventBase e)
    {
        Rigidbody body = GetComponent<Rigidbody>();
        if (body == null || detached)
            return;
        body.isKinematic = false;
        body.velocity = -fallVelocity;
    }

    // Whole degrees of the z turn: 0 upright, 90 a counter-clockwise quarter, 180, 270 clockwise.
    public void ReadOrientation()
    {
        int z = Mathf.RoundToInt(transform.rotation.eulerAngles.z) % 360;
        switch (z)
        {
            case 0: record.orientation = GroceryOrientation.Upright; break;
            case 90: record.orientation = GroceryOrientation.CounterClockwise; break;
            case 180: record.orientation = GroceryOrientation.UpsideDown; break;
            case 270: record.orientation = GroceryOrientation.Clockwise; break;
        }
    }

    public void RefreshShape()
    {
        if (boundsBoxes != null && boundsBoxes.Length > 0)
            record.BuildShape(boundsBoxes);
    }

    public void UpdateOffsets()
    {
        Bounds b = GetBounds();
        Vector3 p = transform.position;
        pivotFromMin = p - b.min;
        pivotFromMin.z = 0;
        pivotFromCenter = p - b.center;
        pivotFromCenter.z = 0;
    }

    public Vector3 PivotForCenter(Vector3 centre) { return centre + pivotFromCenter; }
    public Vector3 CenterForPivot(Vector3 pivot) { return pivot - pivotFromCenter; }

    public Bounds GetBounds()
    {
        Bounds b = new Bounds();
        GetBounds(ref b);
        return b;
    }

    public void GetBounds(ref Bounds result)
    {
        if (boundsBoxes == null || boundsBoxes.Length == 0)
        {
            result = new Bounds(Vector3.zero, Vector3.zero);
            return;
        }
        result = boundsBoxes[0].GetWorldBounds();
        for (int i = 1; i < boundsBoxes.Length; ++i)
            result.Encapsulate(boundsBoxes[i].GetWorldBounds());
    }

    public Bounds GetRendererBounds()
    {
        return mainRenderer != null ? mainRenderer.bounds : GetBounds();
    }

    public virtual void SetState(int s)
    {
        if (s == state)
            return;
        BagGrid grid = Grid();
        switch (s)
        {
            case StateOnBelt:
                GameUtil.SetLayerRecursively(gameObject, GameNames.BeltLayer);
                if (fragility != null)
                    fragility.canBreak = false;
                SetTint(Grey);
                break;
            case StateDragged:
                GameUtil.SetLayerRecursively(gameObject, GameNames.PlayLayer);
                if (fragility != null)
                    fragility.canBreak = !record.crushed;
                if (state == StateOnBelt)
                {
                    ConveyorBelt belt = Belt();
                    if (belt != null)
                        belt.pauseTimer = 0;
                }
                if (grid != null)
                    grid.ReleaseClaims(this);
                falling = false;
                rowsFallen = 0;
                fallDelay = 0;
                break;
            case StateReleased:
                GameUtil.SetLayerRecursively(gameObject, GameNames.PlayLayer);
                if (fragility != null)
                    fragility.canBreak = !record.crushed;
                if (grid != null)
                    grid.dirty = true;
                break;
        }
        state = s;
    }

    protected virtual void Update()
    {
        if (PlayState() == 1)
            StepFall();
        UpdateIdle();
    }

    // The not-upright face and the random blinks.
    public void UpdateIdle()
    {
        if (anim == null)
            return;
        if (record.orientation != GroceryOrientation.Upright)
            anim.ShowExpression(QOB_GroceryAnim.TiltedKind);
        else
            anim.HideExpression(QOB_GroceryAnim.TiltedKind);
        idleTimer += Time.deltaTime;
        if (idleTimer >= idleInterval)
        {
            if (Random.value > 0.8f)
                anim.AddEyes(QOB_GroceryAnim.BlinkKind, false);
            idleTimer = 0;
            idleInterval = 1.0f;
        }
    }

    void StepFall()
    {
        if (fallDelay > 0)
        {
            fallDelay -= Time.deltaTime;
            return;
        }
        if (state != StateReleased)
            return;
        BagGrid grid = Grid();
        if (grid == null)
            return;
        if (!falling && grid.IsUnsupported(this))
        {
            fallStart = transform.position;
            fallTarget = fallStart - new Vector3(0, 1, 0);
            fallVelocity = Vector3.zero;
            grid.ClaimCellsBelow(this);
            rowsFallen = 0;
            falling = true;
            OnFallStarted();
        }
        if (falling && MoveFall())
        {
            ++rowsFallen;
            if (grid.IsUnsupported(this))
            {
                fallTarget = transform.position - new Vector3(0, 1, 0);
                grid.ReleaseClaims(this);
                grid.ClaimCellsBelow(this);
            }
            else
            {
                transform.position = fallTarget;
                grid.SnapGrocery(this, false, true);
                OnLanded(rowsFallen);
                grid.ReleaseClaims(this);
                grid.dirty = true;
                fallVelocity = Vector3.zero;
                falling = false;
            }
        }
    }

    bool MoveFall()
    {
        float dt = Time.deltaTime;
        fallVelocity = fallVelocity - new Vector3(0, -FallAcceleration, 0) * dt;
        Vector3 p = Vector3.MoveTowards(transform.position, fallTarget, fallVelocity.y * dt);
        transform.position = p;
        return p == fallTarget;
    }

    public virtual void OnFallStarted()
    {
    }

    // More than two rows, upright and released: the landing expression.
    public virtual void OnLanded(int rows)
    {
        if (state == StateReleased && rows > 2 && record.orientation == GroceryOrientation.Upright)
        {
            ++landingExpressionRequests;
            if (anim != null)
                anim.PlayExpression(QOB_GroceryAnim.LandingKind);
        }
    }

    public void SetPhysicsMode(bool physical)
    {
        Rigidbody body = GetComponent<Rigidbody>();
        if (physical)
        {
            if (body == null)
                body = gameObject.AddComponent<Rigidbody>();
            body.constraints = (RigidbodyConstraints)56;
            body.interpolation = RigidbodyInterpolation.Interpolate;
            body.isKinematic = false;
            body.useGravity = false;
            body.mass = 1.0f;
        }
        else if (body != null)
        {
            DestroyImmediate(body);
        }
        Transform t = transform;
        for (int i = 0; i < t.childCount; ++i)
        {
            GameObject child = t.GetChild(i).gameObject;
            if (GameUtil.HasTag(child, GameNames.PhysicsChildTag))
                child.SetActive(physical);
            else if (GameUtil.HasTag(child, GameNames.GridChildTag))
                child.SetActive(!physical);
        }
    }

    void FixedUpdate()
    {
        GameModeBase mode = Mode();
        if (mode == null || (mode.playState != 2 && mode.playState != 3) || detached)
            return;
        Rigidbody body = GetComponent<Rigidbody>();
        if (body == null)
            return;
        body.AddForce(acceleration, ForceMode.Acceleration);
        Vector3 v = body.velocity;
        if (v.sqrMagnitude > record.maxSpeedSquared)
            body.velocity = v.normalized * record.maxSpeed;
    }

    public void Launch(Vector3 velocity, Vector3 spin)
    {
        SetPhysicsMode(true);
        GameUtil.SetLayerRecursively(gameObject, GameNames.TossedLayer);
        Rigidbody body = GetComponent<Rigidbody>();
        body.constraints = RigidbodyConstraints.None;
        body.useGravity = true;
        body.AddForce(velocity, ForceMode.VelocityChange);
        body.AddTorque(spin, ForceMode.VelocityChange);
    }

    public void Toss()
    {
        float a = Random.Range(-4.0f, 4.0f);
        float b = Random.Range(3.0f, 12.0f);
        Launch(new Vector3(2 * a, 2 * b, -10), new Vector3(10, 10, 10));
    }

    void OnCollisionEnter(Collision collision)
    {
        Rigidbody other = collision.rigidbody;
        if (other == null)
            return;
        QOB_Grocery g = other.GetComponent<QOB_Grocery>();
        if (g != null && !touching.Contains(g))
            touching.Add(g);
    }

    void OnCollisionExit(Collision collision)
    {
        Rigidbody other = collision.rigidbody;
        if (other == null)
            return;
        QOB_Grocery g = other.GetComponent<QOB_Grocery>();
        if (g != null)
            touching.Remove(g);
    }

    public virtual bool Crush()
    {
        if (record.crushed)
            return false;
        if (state != StateOnBelt && (fragility == null || !fragility.canBreak))
            return false;
        record.crushed = true;
        record.storedPoint = CenterForPivot(transform.position);
        EventDispatcher.Raise(new GroceryCrushedEvent(record));
        if (fragility != null)
        {
            if (fragility.breakSound != null)
            {
                SoundManager sounds = GameRoot.get_SoundManager();
                if (sounds != null)
                    sounds.PlaySound(fragility.breakSound);
            }
            fragility.SpawnBreakEffect();
            fragility.SpawnBrokenReplacement();
        }
        // Only the player's own play counts: a grocery that bursts with no level in play (the
        // menu's showcase) is no crush of theirs.
        Achievement crushed = Mode() != null ? AchievementManager.CrushedGroceries : null;
        if (crushed != null)
            crushed.AddProgress(1);
        RemoveFromPlay();
        return true;
    }

    public virtual void RemoveFromPlay()
    {
        StopSound();
        GameModeBase mode = Mode();
        if (mode != null && mode.bag != null)
            mode.bag.info.records.Remove(record);
        if (mode != null && mode.belt != null)
            mode.belt.RemoveGrocery(this);
        if (mode != null && mode.bagGrid != null)
            mode.bagGrid.ForgetGrocery(this);
        if (fragility != null)
            fragility.removeNow = true;
    }

    public void Detach()
    {
        detached = true;
        GameModeBase mode = Mode();
        if (mode != null && mode.bag != null)
            mode.bag.RemoveGrocery(this);
    }

    public virtual void StopSound()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.StopSource(soundHandle);
        soundHandle = -1;
    }

    public virtual void PauseSound()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.PauseSource(soundHandle);
    }

    public virtual void ResumeSound()
    {
        SoundManager sounds = GameRoot.get_SoundManager();
        if (sounds != null)
            sounds.ResumeSource(soundHandle);
    }

    // 1 makes the grocery special: the given material, the bagging mode's aura and its looping
    // sound; 0 greys it and stops that sound.
    public void SetSpecial(int s, Material material)
    {
        if (s == specialState)
            return;
        specialState = s;
        SoundManager sounds = GameRoot.get_SoundManager();
        if (s == 0)
        {
            SetTint(Grey);
            if (sounds != null)
                sounds.StopSource(soundHandle);
            soundHandle = -1;
            return;
        }
        if (s != 1)
            return;
        if (material != null && mainRenderer != null)
            mainRenderer.material = material;
        BaggingMode bagging = BaggingMode.Instance;
        BaggingAssets assets = bagging != null ? bagging.assets : null;
        if (assets != null && assets.specialAuraPrefab != null)
        {
            GameObject aura = Instantiate(assets.specialAuraPrefab, GetBounds().center, Quaternion.identity) as GameObject;
            if (aura != null)
                aura.transform.parent = transform;
        }
        if (sounds != null && assets != null)
            soundHandle = sounds.PlayClip(assets.specialLoopSound, true, true);
    }

    // Two flashes of half a second after the delay; ignored while a flash runs.
    public void Flash(float delay)
    {
        if (flashing)
            return;
        Flash(2, 0.5f, delay, null);
    }

    public void Flash(int count, float duration, float delay, GroceryCallback callback)
    {
        flashing = true;
        StartCoroutine(FlashRoutine(count, duration, delay, callback));
    }

    IEnumerator FlashRoutine(int count, float duration, float delay, GroceryCallback callback)
    {
        yield return new WaitForSeconds(delay);
        Material saved = mainRenderer != null ? mainRenderer.sharedMaterial : null;
        PrefabLibrary prefabs = GameResources.get_Prefabs();
        Material flash = null;
        if (mainRenderer != null && prefabs != null && prefabs.flashMaterial != null)
        {
            Texture texture = saved != null ? saved.mainTexture : null;
            flash = new Material(prefabs.flashMaterial);
            flash.mainTexture = texture;
            flash.SetColor(GameNames.FlashColorProperty, Grey);
            mainRenderer.material = flash;
            float half = duration * 0.5f;
            float t = 0;
            YqInterpolator linear = YqAnimation.PickEasing(0);
            for (int i = 0; i < count; ++i)
            {
                YqAnimMaterialColor.Run(flash, YqAnimation.VALUE_MODE.Explicit, Grey, Color.white, linear, half, t, null, null);
                t += half;
                YqAnimMaterialColor.Run(flash, YqAnimation.VALUE_MODE.Explicit, Color.white, Grey, linear, half, t, null, null);
                t += half;
            }
        }
        yield return new WaitForSeconds(count * duration);
        if (mainRenderer != null && saved != null)
            mainRenderer.sharedMaterial = saved;
        // The flash's own copy goes with the flash, so repeated flashes leave no materials behind.
        if (flash != null && (mainRenderer == null || mainRenderer.sharedMaterial != flash))
            Destroy(flash);
        flashing = false;
        if (callback != null)
            callback(this);
    }

    public void SetTint(Color c)
    {
        if (overlayRenderer != null)
            overlayRenderer.material.color = c;
        if (mainRenderer != null)
            mainRenderer.material.color = c;
    }

    public void RotateClockwise()
    {
        transform.RotateAround(GetBounds().center, new Vector3(0, 0, 1), -90);
        UpdateOffsets();
        record.orientation = (GroceryOrientation)(((int)record.orientation + 1) % 4);
    }

    public void RotateCounterclockwise()
    {
        transform.RotateAround(GetBounds().center, new Vector3(0, 0, 1), 90);
        UpdateOffsets();
        record.orientation = (GroceryOrientation)(((int)record.orientation + 3) % 4);
    }

    public void SetOrientation(int o)
    {
        record.orientation = (GroceryOrientation)o;
        switch (o)
        {
            case 0: transform.rotation = Quaternion.identity; break;
            case 1: transform.rotation = Quaternion.Euler(0, 0, 270); break;
            case 2: transform.rotation = Quaternion.Euler(0, 0, 180); break;
            case 3: transform.rotation = Quaternion.Euler(0, 0, 90); break;
        }
        UpdateOffsets();
    }
}
