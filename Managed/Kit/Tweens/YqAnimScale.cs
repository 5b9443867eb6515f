using OrvelEngine;

// Tweens the local scale of a game object; the scale message follows every write. A Relative
// argument is a factor per axis: the change is start scaled by it, less start.
public class YqAnimScale : YqAnimVectorValue
{
    public YqAnimScale() { kind = ANIM_TYPE.Scale; }

    public static YqAnimScale Run(GameObject subject, VALUE_MODE mode, Vector3 start, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimScale>(ANIM_TYPE.Scale, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public static YqAnimScale RunTo(GameObject subject, VALUE_MODE mode, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimScale>(ANIM_TYPE.Scale, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    protected override Vector3 Read() { return transform.localScale; }

    protected override void Write(Vector3 value)
    {
        transform.localScale = value;
        transform.BroadcastMessage(YqTweenMessages.Scale, SendMessageOptions.ReceiverOptional);
    }

    protected override void WriteQuietly(Vector3 value) { transform.localScale = value; }

    protected override Vector3 RelativeDelta(Vector3 from, Vector3 argument) { return Vector3.Scale(from, argument) - from; }
}
