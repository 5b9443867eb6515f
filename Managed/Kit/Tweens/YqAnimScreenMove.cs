using OrvelEngine;

// Tweens the screen position of a game object's screen anchoring and re-applies it; the position
// message follows every write. An Explicit start only stores the position: the object moves at
// the first step.
public class YqAnimScreenMove : YqAnimVectorValue
{
    public const string MissingAnchoringError = "A screen move needs a ScreenAnchoring on ";

    protected ScreenAnchoring anchoring;

    public YqAnimScreenMove() { kind = ANIM_TYPE.ScreenMove; }

    public static YqAnimScreenMove Run(GameObject subject, VALUE_MODE mode, Vector3 start, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimScreenMove>(ANIM_TYPE.ScreenMove, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public static YqAnimScreenMove RunTo(GameObject subject, VALUE_MODE mode, Vector3 end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimScreenMove>(ANIM_TYPE.ScreenMove, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    protected override bool Bind(GameObject target)
    {
        ScreenAnchoring found = target.GetComponent<ScreenAnchoring>();
        if (found == null)
        {
            Debug.LogError(MissingAnchoringError + target.name);
            return false;
        }
        subject = target;
        transform = target.transform;
        anchoring = found;
        return true;
    }

    protected override bool Alive { get { return anchoring != null; } }

    protected override Vector3 Read() { return anchoring.screenPos; }

    protected override void Write(Vector3 value)
    {
        anchoring.screenPos = value;
        anchoring.ApplyScreenPosition();
        anchoring.BroadcastMessage(YqTweenMessages.Position, SendMessageOptions.ReceiverOptional);
    }

    protected override void WriteQuietly(Vector3 value) { anchoring.screenPos = value; }

    protected override void WriteEnd(Vector3 value)
    {
        anchoring.screenPos = value;
        anchoring.SetCamera();
        anchoring.ApplyScreenPosition();
        anchoring.BroadcastMessage(YqTweenMessages.Position, SendMessageOptions.ReceiverOptional);
    }
}
