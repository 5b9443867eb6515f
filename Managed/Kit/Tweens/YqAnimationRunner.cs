using System;
using System.Collections;
using System.Collections.Generic;
using OrvelEngine;

// The one behaviour that owns every tween: an idle pool per kind, the running list (newest at the
// head), and one engine coroutine that steps every running tween once a frame and pools the ones
// that finish. The state is static so that tweens, transitions and callers reach it without a
// reference; the runner's game object only hosts the coroutine and is created on first use.
//
// Time: real-time tweens step by the kit clock's monotonic reading (a wall-clock date would freeze
// or jump them when the clock is set or daylight saving starts), cut to 1/15 s so that a stall
// slows tweens down instead of making them jump. The others step by the engine's scaled frame time.
//
// Re-entrancy is the real concern: start and end delegates and the kinds' end hooks run in the
// middle of the walk and may start tweens (they go to the head, stepped from the next frame on) or
// stop any tween, the visited one included; the list's iterator steps over removed items. An
// exception from any of them is logged with its trace and aborts that one tween; the walk and the
// loop go on. Main thread only.
public class YqAnimationRunner : MonoBehaviour
{
    public const string ObjectName = "YqAnimationRunner";
    // The longest real-time step, the single-precision value nearest 1/15 s.
    public const float MaxRealStep = 0.06666667f;

    static YqAnimationRunner s_Instance;
    static YqLinkedList<YqAnimation>[] pools = new YqLinkedList<YqAnimation>[YqAnimation.KindCount];
    static YqLinkedList<YqAnimation> runningList = new YqLinkedList<YqAnimation>();
    static bool loopRequested;
    static bool loopExited = true;
    // Monotonic seconds of the previous pass.
    static double lastTime;
    static float realDelta;
    static YqAnimation lastFinished;
    // Bumped by every runner's Awake: a loop of an older generation ends at its next pass without
    // walking, so two loops never step the same frame.
    static int loopGeneration;
    // Set by the application's quit, after which the scenes are torn down object by object.
    static bool quitting;

    public static YqAnimationRunner instance
    {
        get
        {
            if (s_Instance == null)
            {
                GameObject go = new GameObject(ObjectName);
                s_Instance = go.AddComponent<YqAnimationRunner>();
            }
            return s_Instance;
        }
    }

    public static bool Exists { get { return s_Instance != null; } }

    public static int RunningCount { get { return runningList != null ? runningList.Count : 0; } }

    // The real-time step of the current pass.
    public static float RealDelta { get { return realDelta; } }

    // Idle tweens in the pool of a kind.
    public static int PooledCount(YqAnimation.ANIM_TYPE kind)
    {
        YqLinkedList<YqAnimation> pool = PoolOf(kind, false);
        return pool != null ? pool.Count : 0;
    }

    public void Awake()
    {
        if (s_Instance == null)
            s_Instance = this;
        pools = new YqLinkedList<YqAnimation>[YqAnimation.KindCount];
        runningList = new YqLinkedList<YqAnimation>();
        loopRequested = false;
        loopExited = true;
        ++loopGeneration;
    }

    // The engine stops the coroutines of a disabled or deactivated behaviour: the loop is over, and
    // the next AddAnimation on an active runner starts a new one.
    public void OnDisable()
    {
        if ((object)s_Instance != (object)this)
            return;
        loopRequested = false;
        loopExited = true;
        ++loopGeneration;
    }

    public void OnDestroy()
    {
        // The running tweens are dropped with the list: abort them (no callbacks), so that a caller
        // holding one and ending it later does not unlink it from a list it is no longer in.
        if (runningList != null && (object)s_Instance == (object)this)
        {
            AbortRunning();
            pools = new YqLinkedList<YqAnimation>[YqAnimation.KindCount];
            runningList = new YqLinkedList<YqAnimation>();
        }
        if ((object)s_Instance == (object)this)
            s_Instance = null;
    }

    public void OnLevelWasLoaded(int level)
    {
        AbortRunning();
    }

    // The quit's message comes before the scenes are torn down, object by object: from here on no
    // tween steps, ends or calls back, for an end delegate run by a panel's teardown would meet
    // objects already destroyed (or open a popup's next entry on them). The running tweens are
    // aborted (no callbacks) and later ones never start. The application does not come back from
    // a quit: the player ends whatever a script answers.
    public void OnApplicationQuit()
    {
        quitting = true;
        AbortRunning();
    }

    public static bool Quitting { get { return quitting; } }

    // A test's runner after it played a quit.
    public static void ForgetQuitForTesting() { quitting = false; }

    public void OnApplicationPause(bool pause)
    {
        if (!pause)
            lastTime = KitClock.Monotonic;
    }

    static void AbortRunning()
    {
        while (runningList.Head != null)
        {
            YqAnimation a = runningList.Head;
            a.Abort();
            runningList.Remove(a);
            a.listing = YqAnimation.Listing.Loose;
            ReturnToPool(a);
        }
    }

    static YqLinkedList<YqAnimation> PoolOf(YqAnimation.ANIM_TYPE kind, bool create)
    {
        int slot = (int)kind;
        if (slot < 0 || slot >= pools.Length)
            return null;
        if (pools[slot] == null && create)
            pools[slot] = new YqLinkedList<YqAnimation>();
        return pools[slot];
    }

    public static YqAnimation GetAnimation(YqAnimation.ANIM_TYPE kind)
    {
        YqLinkedList<YqAnimation> pool = PoolOf(kind, false);
        if (pool != null && pool.Head != null)
        {
            YqAnimation a = pool.Head;
            pool.Remove(a);
            a.listing = YqAnimation.Listing.Loose;
            return a;
        }
        return Create(kind);
    }

    // A new tween of the kind; none for a value outside the enumeration.
    public static YqAnimation Create(YqAnimation.ANIM_TYPE kind)
    {
        switch (kind)
        {
            case YqAnimation.ANIM_TYPE.PlayAnimation: return new YqAnimPlayAnimation();
            case YqAnimation.ANIM_TYPE.SpriteColor: return new YqAnimSpriteColor();
            case YqAnimation.ANIM_TYPE.MaterialColor: return new YqAnimMaterialColor();
            case YqAnimation.ANIM_TYPE.TextColor: return new YqAnimTextColor();
            case YqAnimation.ANIM_TYPE.Position: return new YqAnimPosition();
            case YqAnimation.ANIM_TYPE.ShakePosition: return new YqAnimShakePosition();
            case YqAnimation.ANIM_TYPE.JitterPosition: return new YqAnimJitterPosition();
            case YqAnimation.ANIM_TYPE.WavePosition: return new YqAnimWavePosition();
            case YqAnimation.ANIM_TYPE.WanderPosition: return new YqAnimWanderPosition();
            case YqAnimation.ANIM_TYPE.Scale: return new YqAnimScale();
            case YqAnimation.ANIM_TYPE.ShakeScale: return new YqAnimShakeScale();
            case YqAnimation.ANIM_TYPE.RotationQuat: return new YqAnimRotationQuat();
            case YqAnimation.ANIM_TYPE.ShakeRotation: return new YqAnimShakeRotation();
            case YqAnimation.ANIM_TYPE.SpinRotation: return new YqAnimSpinRotation();
            case YqAnimation.ANIM_TYPE.WaveRotation: return new YqAnimWaveRotation();
            case YqAnimation.ANIM_TYPE.AudioVolume: return new YqAnimAudioVolume();
            case YqAnimation.ANIM_TYPE.AudioPitch: return new YqAnimAudioPitch();
            case YqAnimation.ANIM_TYPE.ScreenMove: return new YqAnimScreenMove();
            case YqAnimation.ANIM_TYPE.SpriteColorB: return new YqAnimSpriteColorB();
            case YqAnimation.ANIM_TYPE.TextColorB: return new YqAnimTextColorB();
            case YqAnimation.ANIM_TYPE.RotationEuler: return new YqAnimRotationEuler();
            default: return null;
        }
    }

    public void AddAnimation(YqAnimation a)
    {
        if (a == null)
            return;
        if (quitting)
        {
            // Started by the teardown of a quit: it never runs, and calls nothing back.
            a.Abort();
            return;
        }
        if (a.running)
        {
            Debug.Log("A tween of " + DescribeSubject(a) + " is already running; it is not added again.");
        }
        else
        {
            if (a.listing == YqAnimation.Listing.Pooled)
            {
                // A caller restarted a tween it kept after its end: it leaves its pool first.
                YqLinkedList<YqAnimation> pool = PoolOf(a.kind, false);
                if (pool != null)
                    pool.Remove(a);
                a.listing = YqAnimation.Listing.Loose;
            }
            if (a.listing == YqAnimation.Listing.Loose)
            {
                runningList.Add(a);
                a.listing = YqAnimation.Listing.Running;
            }
            a.running = true;
        }
        StartLoop();
    }

    static string DescribeSubject(YqAnimation a)
    {
        object subject = a.GetSubject();
        OrvelEngine.Object engineObject = subject as OrvelEngine.Object;
        if (engineObject != null)
            return "\"" + engineObject.name + "\"";
        return subject != null ? subject.ToString() : "no subject";
    }

    public void StartLoop()
    {
        if (loopRequested || !gameObject.activeInHierarchy)
            return;
        loopRequested = true;
        StartCoroutine(new WaitThenStartLoop(this));
    }

    public void StartAnimLoop() { StartLoop(); }

    public static void ReturnToPool(YqAnimation a)
    {
        if (a == null || a.listing == YqAnimation.Listing.Pooled)
            return;
        a.ClearRefs();
        if (a.kind == YqAnimation.ANIM_TYPE.Scale && a is YqAnimSpriteColor)
        {
            Debug.LogError("A sprite-colour tween was returned to the pool of the scale kind.");
            Debug.Break();
        }
        YqLinkedList<YqAnimation> pool = PoolOf(a.kind, true);
        if (pool == null)
            return;
        pool.Add(a);
        a.listing = YqAnimation.Listing.Pooled;
        a.ResetForPool();
    }

    public static void ReturnAnimation(YqAnimation a) { ReturnToPool(a); }

    // Takes a tween out of the running list after it stopped, and pools it.
    static void Retire(YqAnimation a)
    {
        if (a.listing != YqAnimation.Listing.Running)
            return;
        runningList.Remove(a);
        a.listing = YqAnimation.Listing.Loose;
        ReturnToPool(a);
    }

    public void StopAnimation(YqAnimation a) { StopAnimation(a, false); }

    public void StopAnimation(YqAnimation a, bool end)
    {
        if (a == null || !a.running)
            return;
        try
        {
            if (end)
                a.DoEnd();
            else
                a.StopCore();
        }
        catch (Exception e)
        {
            Report("ending", a, e);
        }
        Retire(a);
    }

    public void StopAll(object subject) { StopAllFor(subject, false); }

    public void EndAllFor(object subject) { StopAllFor(subject, true); }

    public void StopAllFor(object subject, bool end)
    {
        StopMatching(subject, false, YqAnimation.ANIM_TYPE.PlayAnimation, end);
    }

    public void StopAnimationsOf(object subject, YqAnimation.ANIM_TYPE kind, bool end)
    {
        StopMatching(subject, true, kind, end);
    }

    void StopMatching(object subject, bool ofKind, YqAnimation.ANIM_TYPE kind, bool end)
    {
        YqListIterator<YqAnimation> it = runningList.GetIterator();
        while (!it.Done)
        {
            YqAnimation a = it.Current;
            if (a.running && (object)a.GetSubject() == subject && (!ofKind || a.kind == kind))
                StopAnimation(a, end);
            it.NextNoRemove();
        }
        it.End();
    }

    public void AbortAllOf(object subject)
    {
        YqListIterator<YqAnimation> it = runningList.GetIterator();
        while (!it.Done)
        {
            YqAnimation a = it.Current;
            if ((object)a.GetSubject() == subject)
            {
                a.Abort();
                Retire(a);
            }
            it.NextNoRemove();
        }
        it.End();
    }

    public void EndAll() { ForEachRunning(0); }

    public void StopEverything() { ForEachRunning(1); }

    public void PauseAll() { ForEachRunning(2); }

    public void ResumeAll() { ForEachRunning(3); }

    void ForEachRunning(int action)
    {
        YqListIterator<YqAnimation> it = runningList.GetIterator();
        while (!it.Done)
        {
            YqAnimation a = it.Current;
            switch (action)
            {
                case 0: a.End(); break;
                case 1: a.Stop(); break;
                case 2: a.Paused = true; break;
                default: a.Paused = false; break;
            }
            it.NextNoRemove();
        }
        it.End();
    }

    // Starts one tween per element and subject of a transition and files a run record for each
    // tween that runs; colour elements also animate the extra subjects, newest first.
    public void StartTransition(YqTransition t)
    {
        if (t == null || t.animTypes == null || t.settings == null || quitting)
            return;
        int count = Math.Min(t.animTypes.Length, t.settings.Length);
        for (int i = 0; i < count; ++i)
        {
            YqAnimation.ANIM_TYPE kind = t.animTypes[i];
            YqTweenSettings settings = t.settings[i];
            if (settings == null)
                continue;
            if (YqTransition.IsColorKind(kind) && t.extraSubjects != null)
            {
                for (YqTransition.SubjectHolder h = t.extraSubjects.Head; h != null; h = (YqTransition.SubjectHolder)h.next)
                    StartElement(t, kind, settings, h.subject);
            }
            if (t.mainSubject != null)
                StartElement(t, kind, settings, t.mainSubject);
        }
    }

    void StartElement(YqTransition t, YqAnimation.ANIM_TYPE kind, YqTweenSettings settings, GameObject subject)
    {
        YqAnimation a = GetAnimation(kind);
        if (a == null)
            return;
        settings.owner = t;
        bool started = false;
        try
        {
            started = a.StartFromSettings(subject, settings);
        }
        catch (Exception e)
        {
            Report("starting", a, e);
        }
        if (!started)
        {
            if (a.listing == YqAnimation.Listing.Loose)
                ReturnToPool(a);
            return;
        }
        if (a.running)
        {
            YqTransition.RunRecord record = t.NewRunRecord();
            record.tween = a;
            a.data = record;
        }
    }

    static void Report(string what, YqAnimation a, Exception e)
    {
        Debug.LogError("A tween of " + DescribeSubject(a) + " failed while " + what + "; it is aborted.\n" + e);
    }

    // One pass of the loop: every running tween, newest first. Exposed for the loop's step object.
    static void StepAll(YqListIterator<YqAnimation> it)
    {
        double now = KitClock.Monotonic;
        realDelta = (float)(now - lastTime);
        lastTime = now;
        if (realDelta < 0f)
        {
            Debug.LogError("The tween clock stepped backwards by " + realDelta + " s; the tweens are stepped by 0.");
            realDelta = 0f;
        }
        realDelta = Mathf.Min(realDelta, MaxRealStep);

        it.Begin(runningList);
        while (!it.Done)
        {
            YqAnimation a = it.Current;
            float dt = a.useRealTime ? realDelta : Time.deltaTime;
            bool finished;
            try
            {
                finished = !a.Step(dt) && !a.running;
            }
            catch (Exception e)
            {
                Report("stepping", a, e);
                a.Abort();
                finished = true;
            }
            if (finished)
            {
                lastFinished = a;
                Retire(a);
            }
            it.NextNoRemove();
        }
    }

    // The tween loop: once a frame while the loop is wanted, step every running tween.
    public sealed class AnimLoop : YqCoroutineStep
    {
        YqListIterator<YqAnimation> iterator;
        YqLinkedList<YqAnimation> walked;
        int generation;
        float timeStep;

        protected override bool Step(int resumeAt)
        {
            switch (resumeAt)
            {
                case 0:
                    generation = loopGeneration;
                    lastTime = KitClock.Monotonic;
                    loopExited = false;
                    break;
                case 1:
                    break;
                default:
                    return false;
            }
            if (!loopRequested || generation != loopGeneration)
            {
                if (generation == loopGeneration)
                    loopExited = true;
                Release();
                return false;
            }
            // The list is read from the runner every pass; a new runner brings a new list.
            if (walked != runningList)
            {
                Release();
                walked = runningList;
                iterator = walked.GetIterator();
            }
            StepAll(iterator);
            timeStep = realDelta;
            return Yield(null, 1);
        }

        void Release()
        {
            if (iterator != null)
                iterator.End();
            iterator = null;
            walked = null;
        }
    }

    // Waits until no older loop is alive, then starts the tween loop on the runner.
    public sealed class WaitThenStartLoop : YqCoroutineStep
    {
        readonly YqAnimationRunner owner;

        public WaitThenStartLoop(YqAnimationRunner owner) { this.owner = owner; }

        protected override bool Step(int resumeAt)
        {
            if (resumeAt != 0 && resumeAt != 1)
                return false;
            if (!loopExited)
                return Yield(null, 1);
            owner.StartCoroutine(new AnimLoop());
            return false;
        }
    }
}
