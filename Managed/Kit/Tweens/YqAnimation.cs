using System;
using OrvelEngine;

public delegate void YqAnimCompletionDelegate(YqAnimation anim);

// An easing curve: the value at time t of a pass of length d that starts at b and changes by c.
public delegate float YqInterpolator(float t, float b, float c, float d);

// A tween: one timed change of one property of one subject. This base owns the timing (delay,
// passes, looping forth and back or from the start, pausing) and the callbacks; each kind owns its
// property, its start and end values and how it reads a transition's parameter block.
//
// Tweens are pooled per kind by YqAnimationRunner and reused: after a tween has ended (its
// endDelegate has run) the same object may already serve another start of its kind, so a caller
// that keeps the reference a starter returned drops it in or after the end delegate.
//
// Main thread only. The kinds evaluate their easing in DoAnim; nothing here allocates per step.
public abstract partial class YqAnimation : IYqListNode
{
    public enum ANIM_TYPE
    {
        PlayAnimation,
        SpriteColor,
        MaterialColor,
        TextColor,
        Position,
        ShakePosition,
        JitterPosition,
        WavePosition,
        WanderPosition,
        Scale,
        ShakeScale,
        RotationQuat,
        ShakeRotation,
        SpinRotation,
        WaveRotation,
        AudioVolume,
        AudioPitch,
        ScreenMove,
        SpriteColorB,
        TextColorB,
        RotationEuler,
    }

    // Number of ANIM_TYPE values (the runner keeps one pool slot per kind).
    public const int KindCount = 21;

    public enum VALUE_MODE
    {
        Relative,
        Absolute,
        Explicit,
    }

    // Where the runner holds the tween; the runner's guard against listing a tween twice.
    internal enum Listing
    {
        Loose,
        Running,
        Pooled,
    }

    protected internal object data;
    protected internal YqAnimCompletionDelegate endDelegate;
    protected internal YqAnimCompletionDelegate startDelegate;
    protected internal YqInterpolator interpolator;
    IYqListNode m_Prev;
    IYqListNode m_Next;
    protected internal ANIM_TYPE kind;
    protected internal bool pingPong = true;
    protected internal bool restartOnRepeat;
    protected internal bool repeatFromStart;
    protected internal bool running;
    protected internal bool paused;
    protected internal bool useRealTime = true;
    protected internal VALUE_MODE mode;
    protected internal float direction = 1f;
    protected internal float elapsed;
    protected internal float waitLeft;
    protected internal float delay;
    protected internal float duration;
    protected internal float interval;
    internal Listing listing;

    public virtual IYqListNode prev { get { return m_Prev; } set { m_Prev = value; } }
    public virtual IYqListNode next { get { return m_Next; } set { m_Next = value; } }

    // Called when a positive delay has run out, after startDelegate.
    public virtual void OnWaitEnded() { }

    // The object the tween animates; the runner compares it by identity.
    public abstract object GetSubject();

    // Called when a looping tween that is not ping-pong begins a new pass.
    public virtual void OnRepeat() { }

    // Puts the subject at the end value (the kinds), then stops.
    public virtual void DoEnd() { StopCore(); }

    // Stops the tween where it stands, raising endDelegate.
    public virtual void Stop()
    {
        if (YqAnimationRunner.Exists)
            YqAnimationRunner.instance.StopAnimation(this, false);
    }

    // The timing of one frame; false when the tween has finished and goes back to its pool.
    public virtual bool Step(float dt)
    {
        if (paused)
            return true;
        if (waitLeft > 0f)
        {
            waitLeft -= dt;
            if (waitLeft >= 0f)
                return true;
            if (startDelegate != null)
                startDelegate(this);
            dt = -waitLeft;
            OnWaitEnded();
            // A start delegate or the hook may have stopped this tween.
            if (!running)
                return false;
        }

        elapsed += dt * direction;
        if (elapsed >= interval || elapsed < 0f)
        {
            if (duration >= 0f)
            {
                DoEnd();
                return false;
            }
            if (pingPong)
            {
                if (elapsed >= interval)
                {
                    direction = -1f;
                    elapsed = interval - (elapsed - interval);
                }
                else
                {
                    direction = 1f;
                    if (restartOnRepeat)
                    {
                        // Back at the start: wait the delay again, then run the next forward pass.
                        elapsed = 0f;
                        waitLeft = delay;
                    }
                    else
                    {
                        elapsed = -elapsed;
                        if (startDelegate != null)
                            startDelegate(this);
                    }
                }
            }
            else
            {
                if (restartOnRepeat)
                    waitLeft = delay;
                else if (startDelegate != null)
                    startDelegate(this);
                OnRepeat();
                elapsed -= interval;
            }
            if (!running)
                return false;
        }

        DoAnim();
        // A kind stops itself when its subject is gone: the tween has ended and is pooled now.
        return running;
    }

    // Writes the value for the current elapsed time.
    public abstract void DoAnim();

    // Fills the tween from a transition's parameter block and starts it; false when it cannot run.
    public abstract bool StartFromSettings(GameObject subject, YqTweenSettings settings);

    public void Begin()
    {
        waitLeft = delay;
        if (delay == 0f && startDelegate != null)
            startDelegate(this);
        interval = Math.Abs(duration);
        direction = 1f;
        elapsed = 0f;
        Paused = false;
    }

    public void End()
    {
        YqAnimationRunner.instance.StopAnimation(this, true);
    }

    public void StopCore()
    {
        running = false;
        Paused = false;
        if (endDelegate != null)
            endDelegate(this);
    }

    public void Abort()
    {
        running = false;
        ClearRefs();
    }

    public void ClearRefs()
    {
        data = null;
        endDelegate = null;
        startDelegate = null;
    }

    // The starters leave the timing flags as the tween has them, so the pool puts every flag a
    // caller may have changed back to its default: the next user of the tween, unrelated to the last,
    // would otherwise step on game time or re-wait its delay without having asked for it.
    public void ResetForPool()
    {
        pingPong = true;
        repeatFromStart = false;
        restartOnRepeat = false;
        useRealTime = true;
        ClearRefs();
    }

    public bool Paused
    {
        get { return paused; }
        set { paused = running && value; }
    }

    public object Data { get { return data; } set { data = value; } }
    public YqAnimCompletionDelegate EndDelegate { get { return endDelegate; } set { endDelegate = value; } }
    public YqAnimCompletionDelegate StartDelegate { get { return startDelegate; } set { startDelegate = value; } }
    public bool UseRealTime { get { return useRealTime; } set { useRealTime = value; } }
    public float Duration { get { return duration; } }
    public float WaitLeft { get { return waitLeft; } }
    public VALUE_MODE Mode { get { return mode; } }
    public ANIM_TYPE Kind { get { return kind; } }
    public bool Running { get { return running; } }
    public float Elapsed { get { return elapsed; } }
    public bool PingPong { get { return pingPong; } set { pingPong = value; } }
    public bool RestartOnRepeat { get { return restartOnRepeat; } set { restartOnRepeat = value; } }
    public bool RepeatFromStart { get { return repeatFromStart; } set { repeatFromStart = value; } }

    // The first steps of every kind's StartFromSettings: stored data must give finite timings (a NaN
    // duration or delay would be written into the subject every frame), and the flags and timings
    // come from the block. False, with one error naming the transition, when the block is unusable.
    protected bool TakeSettings(YqTweenSettings settings)
    {
        if (settings == null)
            return false;
        if (!IsFinite(settings.duration) || !IsFinite(settings.delay))
        {
            YqTransition owner = settings.owner;
            Debug.LogError("Tween settings of transition \"" + (owner != null ? owner.name : "") +
                           "\" have a duration or delay that is not a finite number; the element does not start.");
            return false;
        }
        pingPong = settings.pingPong;
        repeatFromStart = settings.repeatFromStart;
        restartOnRepeat = settings.restartOnRepeat;
        return true;
    }

    // The end delegate a tween started from settings reports to: its transition's handler.
    protected static YqAnimCompletionDelegate TransitionHandler(YqTweenSettings settings)
    {
        return settings.owner != null ? new YqAnimCompletionDelegate(settings.owner.OnTweenEnded) : null;
    }

    static bool IsFinite(float value)
    {
        return !float.IsNaN(value) && !float.IsInfinity(value);
    }

    // The first steps of every static starter: the runner (made when missing), then an idle tween of
    // the kind from its pool or a new one.
    protected static T Take<T>(ANIM_TYPE kind) where T : YqAnimation
    {
        if (YqAnimationRunner.instance == null)
            return null;
        return (T)YqAnimationRunner.GetAnimation(kind);
    }

    // The timing and callbacks every starter fills in, then Begin (which raises startDelegate at
    // once when there is no delay).
    protected void Arm(YqInterpolator easing, float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        interpolator = easing;
        duration = length;
        delay = wait;
        endDelegate = onEnd;
        startDelegate = onStart;
        Begin();
    }

    // A looping Relative tween that is not ping-pong continues each pass from where the last ended.
    protected bool ContinuesFromEnd { get { return mode == VALUE_MODE.Relative && !repeatFromStart; } }

    // Restart's timing: forward from the start of the pass, waiting the delay again.
    protected void Rewind()
    {
        direction = 1f;
        elapsed = 0f;
        waitLeft = delay;
    }

    // Hands a filled, begun tween to the runner.
    protected void Launch()
    {
        YqAnimationRunner.instance.AddAnimation(this);
    }
}
