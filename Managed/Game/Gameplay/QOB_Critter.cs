using System;
using System.Collections;
using System.Collections.Generic;
using OrvelEngine;
using Random = OrvelEngine.Random;

// How fast a critter must move to get excited, and how much a full-speed second adds.
[Serializable]
public class ExcitementProfile
{
    public float minSpeed;
    public float fullSpeed;
    public float gainPerSecond;
}

// A live grocery that gets excited when it is moved (fast drags, long falls, quick tosses, a
// shaken bag) and calms down when left alone; a restless one (negative calm rate) works itself up.
// Its excitement drives its mouth, a particle cloud, its pose, its pupils and its sounds; at the
// maximum it bursts, crushing the groceries around it (event kind 5 with the count). Main thread
// only.
public class QOB_Critter : QOB_Grocery
{
    public const string PoseClipName = "CritterPose";
    public const string ShakeClipName = "CritterShake";
    public const string Level1MouthName = "excited";
    public const string Level2MouthName = "frantic";
    public const string BadgeFormat = "{0:0.0}";
    public const string ChatterRoutineName = "ChatterRoutine";

    public GameObject explosionPrefab;
    public Transform particleAnchor;
    public ParticleSystem trailParticles;
    public ParticleSystem calmParticles;
    public ParticleSystem agitatedParticles;
    public ExcitementProfile dragProfile = new ExcitementProfile();
    public ExcitementProfile bagOutProfile = new ExcitementProfile();
    public AudioClip landSound;
    public AudioClip moveLoopSound;
    public AudioClip risingLoopSound;
    public AudioClip chatterClip;
    public AudioClip level1Sound;
    public AudioClip level2LoopA;
    public AudioClip level2LoopB;
    public AudioClip level2Sound;
    public ExcitementProfile currentProfile;
    public ExcitementProfile previousProfile;
    public Animation animationComponent;
    public AnimationState poseState;
    public ParticleSystem liveParticles;
    public EyeController eyes;
    public FloatRange pupilRange;
    public float initialExcitement;
    public float maxExcitement = 100.0f;
    public float level1Threshold;
    public float level2Threshold;
    public float calmDelay = 1.0f;
    public float calmRate;
    public int fallRowsMin = 2;
    public int fallRowsMax = 8;
    public float fallExcitementMax = 60.0f;
    public float quickTossTime = 0.5f;
    public float quickTossExcitement = 5.0f;
    public int explosionCells = 2;
    public float explosionRadius = 4.0f;
    public bool agitateNeighboursAlways;
    public float excitement;
    public float calmDelayTimer;
    public Vector3 referencePosition;
    public Vector3 currentPosition;
    public float dragStartTime;
    public float excitementAtFallStart;
    public int level;
    public int previousLevel;
    public bool shakePlaying;
    public int moveSourceId = -1;
    public int risingSourceId = -1;
    public int chatterSourceId = -1;
    public int loopASourceId = -1;
    public int loopBSourceId = -1;

    // The count of the last burst: this critter (when it was crushed) and every victim crushed.
    public int lastCrushCount;

    ParticleSystem.Particle[] m_Particles;
    bool m_ReportedProfile;

    public float Excitement { get { return excitement; } set { excitement = value; } }

    static GameModeBase Mode() { return GameRoot.CurrentMode(); }

    static SoundManager Sounds() { return GameRoot.get_SoundManager(); }

    static bool PlayingLevel()
    {
        GameFlow flow = GameRoot.get_GameFlow();
        return flow != null && flow.state == GameState.Playing;
    }

    static SettingsLibrary Settings() { return GameResources.get_Settings(); }

    public override void StopSound()
    {
        base.StopSound();
        SoundManager sounds = Sounds();
        StopCoroutine(ChatterRoutineName);
        if (sounds != null)
        {
            sounds.StopSource(chatterSourceId);
            sounds.StopSource(loopASourceId);
            sounds.StopSource(loopBSourceId);
            sounds.StopSource(risingSourceId);
            sounds.StopSource(moveSourceId);
        }
        chatterSourceId = loopASourceId = loopBSourceId = risingSourceId = moveSourceId = -1;
    }

    int[] Sources() { return new[] { chatterSourceId, loopASourceId, loopBSourceId, risingSourceId, moveSourceId }; }

    public override void ResumeSound()
    {
        base.ResumeSound();
        SoundManager sounds = Sounds();
        if (sounds == null)
            return;
        foreach (int id in Sources())
            if (id != -1)
                sounds.ResumeSource(id);
    }

    public override void PauseSound()
    {
        base.PauseSound();
        SoundManager sounds = Sounds();
        if (sounds == null)
            return;
        foreach (int id in Sources())
            if (id != -1)
                sounds.PauseSource(id);
    }

    public override void RemoveFromPlay()
    {
        base.RemoveFromPlay();
        StopSound();
    }

    public override void SetState(int s)
    {
        int old = state;
        base.SetState(s);
        switch (s)
        {
            case StateOnBelt:
                if (poseState != null)
                    poseState.enabled = false;
                break;
            case StateDragged:
                dragStartTime = Time.timeSinceLevelLoad;
                break;
            case StateReleased:
                if (old == StateDragged && Time.timeSinceLevelLoad - dragStartTime < quickTossTime)
                    excitement += quickTossExcitement;
                StopMoveLoop();
                excitementAtFallStart = excitement;
                break;
        }
    }

    public override void OnLanded(int rows)
    {
        base.OnLanded(rows);
        if (state == StateReleased && rows >= 2 && landSound != null)
        {
            SoundManager sounds = Sounds();
            if (sounds != null)
                sounds.PlaySound(landSound);
        }
    }

    public override void OnFallStarted() { excitementAtFallStart = excitement; }

    public override void AddListeners() { base.AddListeners(); }
    public override void RemoveListeners() { base.RemoveListeners(); }

    protected override void Awake()
    {
        base.Awake();
        excitement = initialExcitement;
        level = previousLevel = 0;
        animationComponent = GetComponent<Animation>();
        if (animationComponent != null)
        {
            poseState = animationComponent[PoseClipName];
            if (poseState != null)
            {
                poseState.weight = 1.0f;
                poseState.blendMode = AnimationBlendMode.Blend;
            }
            AnimationState shake = animationComponent[ShakeClipName];
            if (shake != null)
                shake.wrapMode = WrapMode.Loop;
        }
        shakePlaying = false;
        eyes = GetComponent<EyeController>();
        CheckProfiles();
    }

    // Data that would divide by zero is reported once and read as giving nothing.
    void CheckProfiles()
    {
        if (m_ReportedProfile)
            return;
        List<string> faults = new List<string>();
        if (fallRowsMax == fallRowsMin)
            faults.Add("fallRowsMax equals fallRowsMin");
        if (maxExcitement == level1Threshold)
            faults.Add("maxExcitement equals level1Threshold");
        if (maxExcitement == 0)
            faults.Add("maxExcitement is 0");
        if (dragProfile != null && dragProfile.fullSpeed == 0 && dragProfile.gainPerSecond != 0)
            faults.Add("the drag profile's fullSpeed is 0");
        if (bagOutProfile != null && bagOutProfile.fullSpeed == 0 && bagOutProfile.gainPerSecond != 0)
            faults.Add("the bag-out profile's fullSpeed is 0");
        if (faults.Count == 0)
            return;
        m_ReportedProfile = true;
        Debug.LogError(name + ": critter data " + string.Join(", ", faults.ToArray()) + "; those fractions are taken as 0");
    }

    static float SafeFraction(float numerator, float denominator)
    {
        if (denominator == 0 || float.IsNaN(denominator))
            return 0;
        float f = numerator / denominator;
        return float.IsNaN(f) || float.IsInfinity(f) ? 0 : f;
    }

    protected override void Start()
    {
        base.Start();
        referencePosition = currentPosition = transform.position;
        currentProfile = null;
        if (calmParticles != null && particleAnchor != null)
        {
            GameObject cloud = Instantiate(calmParticles.gameObject, particleAnchor.position, calmParticles.transform.rotation) as GameObject;
            if (cloud != null)
            {
                cloud.transform.parent = particleAnchor;
                liveParticles = cloud.GetComponent<ParticleSystem>();
                if (liveParticles != null)
                    liveParticles.Stop();
            }
        }
        if (trailParticles != null)
            trailParticles.Stop();
        pupilRange = new FloatRange(0, SafeFraction(level2Threshold, maxExcitement));
        SettingsLibrary settings = Settings();
        if (settings != null && settings.showExcitementBadges)
            badge = gameObject.AddComponent<GroceryBadge>();
        if (PlayingLevel())
        {
            SelectProfile();
            Excite(0);
            UpdateVisuals();
            UpdatePupils();
            UpdateSounds();
            if (poseState != null)
                poseState.enabled = false;
        }
    }

    protected override void Update()
    {
        base.Update();
        GameModeBase mode = Mode();
        if (mode == null || detached || (fragility != null && fragility.removeNow))
            return;
        if (state != StateOnBelt && state != StateDragged && state != StateReleased)
            return;
        SelectProfile();
        float dt = mode.playState != 0 ? Time.deltaTime : 0;
        Excite(dt);
        CalmDown(dt);
        UpdateLevel();
        UpdateVisuals();
        UpdateSounds();
        CheckBurst();
        if (state != StateOnBelt && (state == StateDragged || calmRate < 0 || agitateNeighboursAlways))
            WarnNeighbours();
    }

    public void SelectProfile()
    {
        previousProfile = currentProfile;
        GameModeBase mode = Mode();
        if (mode == null)
            return;
        if (mode.playState == 2)
            currentProfile = bagOutProfile;
        else if (state == StateDragged)
            currentProfile = dragProfile;
        else
            currentProfile = null;
    }

    public void Excite(float dt)
    {
        DragController drag = GameRoot.get_DragController();
        currentPosition = state == StateDragged && drag != null ? drag.dragWorldPos : transform.position;
        if (previousProfile != currentProfile)
            referencePosition = currentPosition;
        Vector3 delta = currentPosition - referencePosition;
        bool excited = false;
        if (currentProfile != null)
        {
            float s = 0;
            if (currentProfile == dragProfile)
            {
                s = dt > 0 ? delta.sqrMagnitude / (dt * dt) : 0;
                referencePosition = currentPosition;
            }
            else if (currentProfile == bagOutProfile)
            {
                Rigidbody body = GetComponent<Rigidbody>();
                if (body != null)
                    s = body.velocity.sqrMagnitude;
            }
            if (s > currentProfile.minSpeed * currentProfile.minSpeed)
            {
                float full = currentProfile.fullSpeed * currentProfile.fullSpeed;
                float f = Mathf.Clamp01(SafeFraction(s, full));
                excitement += Mathf.Lerp(0, currentProfile.gainPerSecond, f) * dt;
                excited = true;
            }
        }
        else if (falling && rowsFallen >= fallRowsMin)
        {
            float f = Mathf.Clamp01(SafeFraction(rowsFallen + 1 - fallRowsMin, fallRowsMax - fallRowsMin));
            excitement = excitementAtFallStart + Mathf.Lerp(0, fallExcitementMax, f);
            excited = true;
        }
        if (excited)
        {
            float length = delta.magnitude;
            EmitTrail(length > 1e-5f ? delta / length : Vector3.zero);
            SoundManager sounds = Sounds();
            if (moveSourceId == -1 && moveLoopSound != null && sounds != null)
                moveSourceId = sounds.PlayClip(moveLoopSound, true, true);
            if (calmRate >= 0)
                calmDelayTimer = calmDelay;
        }
        SettingsLibrary settings = Settings();
        if (settings != null && settings.showExcitementBadges && badge != null)
            badge.SetText(string.Format(BadgeFormat, excitement));
    }

    public void EmitTrail(Vector3 direction)
    {
        if (state == StateOnBelt || trailParticles == null)
            return;
        if (direction != Vector3.zero)
            trailParticles.transform.rotation = Quaternion.LookRotation(-direction);
        trailParticles.Emit(1);
    }

    void StopMoveLoop()
    {
        if (moveSourceId == -1)
            return;
        SoundManager sounds = Sounds();
        if (sounds != null)
            sounds.StopSource(moveSourceId);
        moveSourceId = -1;
    }

    public void CalmDown(float dt)
    {
        if (calmDelayTimer > 0)
        {
            calmDelayTimer -= dt;
            return;
        }
        StopMoveLoop();
        GameModeBase mode = Mode();
        if (mode == null || mode.playState == 2)
            return;
        if ((calmRate > 0 && excitement > 0) || (calmRate < 0 && excitement <= maxExcitement))
            excitement = Mathf.Max(0, excitement - calmRate * dt);
    }

    public void UpdateLevel()
    {
        previousLevel = level;
        level = excitement > level2Threshold ? 2 : excitement > level1Threshold ? 1 : 0;
    }

    float LevelFraction() { return SafeFraction(excitement - level1Threshold, maxExcitement - level1Threshold); }

    public void UpdateVisuals()
    {
        float t = LevelFraction();
        if (level != previousLevel)
        {
            if (level == 2)
            {
                if (anim != null)
                {
                    anim.ClearExpressions();
                    anim.ShowMouthByName(Level2MouthName);
                }
            }
            else if (level == 1)
            {
                if (anim != null)
                    anim.ShowMouthByName(Level1MouthName);
                if (liveParticles != null)
                    liveParticles.Play();
            }
            else if (liveParticles != null)
                liveParticles.Stop();
        }
        if (level == 2 && animationComponent != null && fragility != null)
        {
            if (fragility.willBreakLastFrame && shakePlaying)
            {
                animationComponent.Stop(ShakeClipName);
                shakePlaying = false;
            }
            else if (!fragility.willBreakLastFrame && !shakePlaying)
            {
                animationComponent.Blend(ShakeClipName);
                shakePlaying = true;
            }
        }
        if (level != 0 && liveParticles != null && calmParticles != null && agitatedParticles != null)
        {
            liveParticles.startLifetime = Mathf.Lerp(calmParticles.startLifetime, agitatedParticles.startLifetime, t);
            liveParticles.startSpeed = Mathf.Lerp(calmParticles.startSpeed, agitatedParticles.startSpeed, t);
            liveParticles.startSize = Mathf.Lerp(calmParticles.startSize, agitatedParticles.startSize, t);
            liveParticles.gravityModifier = Mathf.Lerp(calmParticles.gravityModifier, agitatedParticles.gravityModifier, t);
            liveParticles.emissionRate = Mathf.Lerp(calmParticles.emissionRate, agitatedParticles.emissionRate, t * t);
            LimitParticleSpeed(t);
        }
        UpdatePupils();
        if (t > 0 && poseState != null && animationComponent != null)
        {
            poseState.normalizedTime = Mathf.Lerp(0, 1, t);
            poseState.enabled = true;
            animationComponent.Sample();
        }
    }

    void LimitParticleSpeed(float t)
    {
        int count = liveParticles.particleCount;
        if (count == 0)
            return;
        if (m_Particles == null || m_Particles.Length < count)
            m_Particles = new ParticleSystem.Particle[count];
        int n = liveParticles.GetParticles(m_Particles);
        float top = Mathf.Lerp(1, 5, t);
        for (int i = 0; i < n; ++i)
        {
            Vector3 v = m_Particles[i].velocity;
            v.x = Mathf.Clamp(v.x, -1, 1);
            v.y = Mathf.Clamp(v.y, 0, top);
            m_Particles[i].velocity = v;
        }
        liveParticles.SetParticles(m_Particles, n);
    }

    public void UpdatePupils()
    {
        if (eyes == null || pupilRange == null)
            return;
        float fraction = SafeFraction(excitement, maxExcitement);
        float span = pupilRange.max - pupilRange.min;
        float t = span != 0 ? (pupilRange.Clamp(fraction) - pupilRange.min) / span : 0;
        eyes.SetPupilScale(t);
    }

    public void UpdateSounds()
    {
        SoundManager sounds = Sounds();
        if (level != previousLevel && sounds != null)
        {
            if (level == 2)
            {
                if (level2Sound != null)
                    sounds.PlaySound(level2Sound);
                if (loopASourceId == -1 && level2LoopA != null)
                {
                    loopASourceId = sounds.PlayClip(level2LoopA, true, true);
                    sounds.SetSourceVolume(loopASourceId, 0.6f);
                }
                if (loopBSourceId == -1 && level2LoopB != null)
                {
                    loopBSourceId = sounds.PlayClip(level2LoopB, true, true);
                    sounds.SetSourceVolume(loopBSourceId, 0.3f);
                    sounds.SetPitch(loopBSourceId, 0.45f);
                }
            }
            else if (level == 1)
            {
                if (level1Sound != null)
                    sounds.PlaySound(level1Sound);
                StartCoroutine(ChatterRoutineName);
            }
        }
        GameModeBase mode = Mode();
        if (PlayingLevel() && mode != null && mode.playState != 0 && calmRate < 0 && sounds != null)
        {
            if (risingSourceId == -1 && risingLoopSound != null)
                risingSourceId = sounds.PlayClip(risingLoopSound, true, true);
            if (risingSourceId != -1)
                sounds.SetPitch(risingSourceId, RisingPitch());
        }
    }

    // The rising loop's pitch: 1 at the first threshold, 3 at the burst.
    public float RisingPitch() { return Mathf.Lerp(1, 3, LevelFraction()); }

    public IEnumerator ChatterRoutine()
    {
        while (chatterClip != null)
        {
            while (PlayingLevel())
            {
                GameModeBase mode = Mode();
                if (mode != null && mode.playState != 0 && mode.playState != 3)
                    break;
                yield return null;
            }
            float t = LevelFraction();
            SoundManager sounds = Sounds();
            if (sounds != null)
            {
                chatterSourceId = sounds.PlayClip(chatterClip, false, false);
                sounds.SetPitch(chatterSourceId, Random.Range(0.2f, 1.0f));
                sounds.SetSourceVolume(chatterSourceId, Mathf.Lerp(0.3f, 0.55f, t));
            }
            yield return new WaitForSeconds(Random.Range(0.9f, 4.0f) * chatterClip.length);
        }
    }

    public void CheckBurst()
    {
        if (excitement >= maxExcitement)
            Crush();
    }

    public void WarnNeighbours()
    {
        GameModeBase mode = Mode();
        if (excitement <= level2Threshold || mode == null || mode.bagGrid == null)
            return;
        if (mode.bag != null && mode.bag.released)
            return;
        foreach (QOB_Grocery g in mode.bagGrid.GetGroceriesAround(this, explosionCells))
        {
            if (g == null || g.fragility == null)
                continue;
            g.fragility.forceStress = true;
            g.fragility.forceWarn = true;
        }
    }

    // Success when this burst crushed anything; the count is in lastCrushCount.
    public override bool Crush()
    {
        lastCrushCount = 0;
        bool r = base.Crush();
        GameModeBase mode = Mode();
        if (!record.crushed || mode == null || state == StateOnBelt)
            return r;
        List<QOB_Grocery> victims = FindVictims(mode);
        List<QOB_Grocery> last = new List<QOB_Grocery>();
        for (int i = victims.Count - 1; i >= 0; --i)
        {
            if (victims[i].record.groceryType == GroceryType.Type10)
            {
                last.Insert(0, victims[i]);
                victims.RemoveAt(i);
            }
        }
        victims.AddRange(last);
        // The total (for the multi-crush achievement) takes a critter victim's whole burst; the
        // count (the event's) takes each grocery this burst crushed once, a critter victim too.
        int total = 1;
        int count = r ? 1 : 0;
        foreach (QOB_Grocery v in victims)
        {
            if (v == null || v.record.crushed)
                continue;
            QOB_Critter critter = v as QOB_Critter;
            if (critter != null)
            {
                critter.Crush();
                total += critter.lastCrushCount;
            }
            else if (v.Crush())
                total += 1;
            if (v.record.crushed)
                count += 1;
        }
        Achievement multi = AchievementManager.MultiCrush;
        if (multi != null && total >= multi.target)
            multi.AddProgress(1);
        lastCrushCount = count;
        EventDispatcher.Raise(new EventBase((int)GameEventKind.CritterCrushed, count));
        SpawnExplosion(mode);
        return count != 0;
    }

    List<QOB_Grocery> FindVictims(GameModeBase mode)
    {
        List<QOB_Grocery> victims = new List<QOB_Grocery>();
        if (mode.bag == null || mode.bag.released || mode.bagGrid == null)
        {
            int playLayer = LayerMask.NameToLayer(GameNames.PlayLayer);
            Collider[] hits = Physics.OverlapSphere(GetRendererBounds().center, explosionRadius);
            foreach (Collider c in hits)
            {
                if (c == null || c.gameObject.layer != playLayer)
                    continue;
                for (Transform t = c.transform; t != null; t = t.parent)
                {
                    QOB_Grocery g = t.GetComponent<QOB_Grocery>();
                    if (g == null)
                        continue;
                    if (g != this && !victims.Contains(g))
                        victims.Add(g);
                    break;
                }
            }
        }
        else
            victims.AddRange(mode.bagGrid.GetGroceriesAround(this, explosionCells));
        victims.Remove(this);
        return victims;
    }

    public void SpawnExplosion() { SpawnExplosion(Mode()); }

    void SpawnExplosion(GameModeBase mode)
    {
        if (explosionPrefab == null)
            return;
        GameObject effect = Instantiate(explosionPrefab, GetRendererBounds().center, Quaternion.identity) as GameObject;
        if (effect == null)
            return;
        GameUtil.SetLayerRecursivelyTo(effect, gameObject.layer);
        Vector3 p = effect.transform.position;
        p.z += 1.0f;
        p.y += Random.Range(-0.5f, 0.5f);
        if (mode != null && mode.bag != null)
            effect.transform.parent = mode.bag.transform;
        effect.transform.position = p;
        effect.transform.localScale = transform.localScale;
        if (mode != null && mode.bagGrid != null)
        {
            Bounds g = mode.bagGrid.GetGridBounds();
            Renderer r = effect.GetComponentInChildren<Renderer>();
            if (r != null)
            {
                Bounds e = r.bounds;
                if (e.max.y > g.max.y)
                    p.y -= e.max.y - g.max.y;
                if (e.min.y < g.min.y)
                    p.y += g.min.y - e.min.y;
                effect.transform.position = p;
            }
        }
        if (mode != null && mode.bag != null)
            mode.bag.AddMark(effect);
    }
}
