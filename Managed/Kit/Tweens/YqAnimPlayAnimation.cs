using OrvelEngine;

// Lets a clip of an object's animation component take part in tweens and transitions: it waits its
// delay, plays the named clip (or blends it towards a weight over the tween's duration), and ends
// when the component no longer reports the clip as playing, so the caller learns when it is over.
// It has no value to ease and replaces the base's timing with its own step; pausing does not hold
// it. A subject or animation component that goes away ends it once.
public class YqAnimPlayAnimation : YqAnimation
{
    protected GameObject subject;
    protected string clipName;
    protected bool started;
    protected float weight;

    public YqAnimPlayAnimation()
    {
        kind = ANIM_TYPE.PlayAnimation;
        pingPong = false;
    }

    public bool Started { get { return started; } }

    public static YqAnimPlayAnimation Run(GameObject subject, string clipName, float weight, float duration, float delay,
        YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        YqAnimPlayAnimation a = Take<YqAnimPlayAnimation>(ANIM_TYPE.PlayAnimation);
        a.Start(subject, clipName, weight, duration, delay, startDelegate, endDelegate);
        return a;
    }

    public void Start(GameObject target, string clip, float targetWeight, float length, float wait,
                      YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null || target.animation == null)
            return;
        started = false;
        subject = target;
        clipName = clip;
        weight = targetWeight;
        Arm(interpolator, length, wait, onStart, onEnd);
        Launch();
    }

    public override object GetSubject() { return subject; }

    public override bool Step(float dt)
    {
        if (waitLeft > 0f)
        {
            waitLeft -= dt;
            if (waitLeft >= 0f || float.IsNaN(waitLeft))
                return true;
        }
        Animation component = subject != null ? subject.animation as Animation : null;
        if (component == null)
        {
            // The subject or its animation component is gone: the tween ends here, once.
            DoEnd();
            return false;
        }
        if (started)
        {
            if (component.IsPlaying(clipName))
                return true;
            DoEnd();
            return false;
        }
        if (duration != 0f || weight != 0f)
            component.Blend(clipName, weight, duration);
        else
            component.Play(clipName);
        started = true;
        return true;
    }

    public override void DoAnim() { }

    public override bool StartFromSettings(GameObject target, YqTweenSettings settings)
    {
        if (target == null || target.animation == null || !TakeSettings(settings))
            return false;
        Start(target, settings.name, settings.numberA, settings.duration, settings.delay, null, TransitionHandler(settings));
        return true;
    }
}
