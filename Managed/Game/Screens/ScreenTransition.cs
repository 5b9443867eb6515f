using OrvelEngine;

public enum ScreenTransitionKind
{
    Pop = 0,
    PopShake = 1,
    PopMove = 2,
    MoveFade = 3,
    Spin = 4,
}

// A floating text in the world (coin gains, a level's title): one label playing one canned
// animation of kit tweens, after which the object goes (all kinds but PopShake, which leaves it
// invisible). Kinds 5 and above set the text and stay still. Only MoveFade restarts cleanly when
// played again.
public class ScreenTransition : MonoBehaviour
{
    public string text = "";
    public SpriteText label;
    public YqAnimation scaleTween;
    public YqAnimation moveTween;
    public YqAnimation fadeTween;
    public ScreenTransitionKind kind;
    public Vector3 position;
    public Vector3 move;
    public float delay;
    public float scale = 1f;
    public float hold = 1f;
    public bool positiveTurn = true;
    public int anchor;

    void Awake()
    {
        label = GetComponent<SpriteText>();
    }

    public void SetText(string value)
    {
        text = value;
        if (label != null)
            label.Text = value;
    }

    public void SetColor(Color colour)
    {
        if (label != null)
            label.SetColor(colour);
    }

    public void SetHidden(bool hidden)
    {
        if (label != null)
            label.Hide(hidden);
    }

    public void Play(string value, Vector3 at, Vector3 offset, float startDelay, float fullScale, float holdTime, bool turnPositive,
        int textAnchor)
    {
        SetText(value);
        position = at;
        move = offset;
        delay = startDelay;
        scale = fullScale;
        hold = holdTime;
        positiveTurn = turnPositive;
        anchor = textAnchor;
        if (label != null)
            label.SetAnchor((SpriteText.Anchor)anchor);
        switch (kind)
        {
            case ScreenTransitionKind.Pop: PlayPop(); break;
            case ScreenTransitionKind.PopShake: PlayPopShake(); break;
            case ScreenTransitionKind.PopMove: PlayPopMove(); break;
            case ScreenTransitionKind.MoveFade: PlayMoveFade(); break;
            case ScreenTransitionKind.Spin: PlaySpin(); break;
            default:
                break;
        }
    }

    Vector3 Full { get { return new Vector3(scale, scale, scale); } }

    // The set-up of every animated kind; gives the label's colour and its clear form.
    Color SetUp(out Color clear)
    {
        if (label != null)
            label.Text = text;
        transform.position = position;
        transform.localScale = Vector3.zero;
        Color colour = label != null ? label.Color : Color.white;
        clear = new Color(colour.r, colour.g, colour.b, 0f);
        return colour;
    }

    static YqInterpolator QuartOut { get { return YqAnimation.QuartOut; } }
    static YqInterpolator Linear { get { return YqAnimation.Linear; } }
    const YqAnimation.VALUE_MODE FromTo = YqAnimation.VALUE_MODE.Explicit;

    void PlayPop()
    {
        Color clear;
        Color colour = SetUp(out clear);
        YqAnimScale.Run(gameObject, FromTo, Vector3.zero, Full, QuartOut, 0.4f, delay, null, null);
        YqAnimScale.Run(gameObject, FromTo, Full, Vector3.zero, QuartOut, 0.4f, delay + 0.4f + hold, null, null);
        FadeLabel(colour, clear, 0.2f, delay + 0.4f + hold, OnPopDone);
    }

    void PlayPopShake()
    {
        Color clear;
        Color colour = SetUp(out clear);
        PopShakeState state = new PopShakeState(this, clear);
        FadeLabel(clear, colour, 0.2f, delay, null);
        YqAnimScale.Run(gameObject, FromTo, Vector3.zero, Full, Linear, 0.2f, delay, null, state.OnPopped);
    }

    void PlayPopMove()
    {
        Color clear;
        Color colour = SetUp(out clear);
        YqAnimScale.Run(gameObject, FromTo, Vector3.zero, Full, QuartOut, 0.4f, delay, null, null);
        YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Relative, move, Linear, hold, delay, null, null);
        YqAnimScale.Run(gameObject, FromTo, Full, Vector3.zero, QuartOut, 0.4f, delay + hold, null, null);
        FadeLabel(colour, clear, 0.2f, delay + hold, OnMoveDone);
    }

    // The fade takes hold - 0.5 s from delay + 0.5 s; a hold below 0.5 s fades at once, so the
    // text always goes at delay + 0.5 s at the latest (a negative duration would repeat forever).
    void PlayMoveFade()
    {
        StopOwn(scaleTween, gameObject);
        StopOwn(moveTween, gameObject);
        StopOwn(fadeTween, label);
        Color clear;
        Color colour = SetUp(out clear);
        scaleTween = YqAnimScale.Run(gameObject, FromTo, Vector3.zero, Full, QuartOut, 0.4f, delay, null, null);
        moveTween = YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Relative, move, Linear, hold, delay, null, null);
        fadeTween = FadeLabel(colour, clear, Mathf.Max(0f, hold - 0.5f), delay + 0.5f, OnFadeDone);
    }

    // Stops a tween of the last run where it stands, without its end handler (which would take the
    // object with it). A handle whose tween already ended may name a pooled tween that now moves
    // something else: only a running tween of this object's is stopped.
    static void StopOwn(YqAnimation tween, object subject)
    {
        if (tween == null || !tween.Running || subject == null || tween.GetSubject() != subject)
            return;
        tween.EndDelegate = null;
        tween.Stop();
    }

    void PlaySpin()
    {
        Color clear;
        Color colour = SetUp(out clear);
        if (label != null)
            label.TextAnchor = (SpriteText.Anchor)anchor;
        float sign = positiveTurn ? 1f : -1f;
        Vector3 turned = new Vector3(0f, 0f, 90f * sign);
        float outDelay = delay + 0.6f + hold;
        YqAnimScale.Run(gameObject, FromTo, Vector3.zero, Full, QuartOut, 0.4f, delay, null, null);
        FadeLabel(clear, colour, 0.2f, delay, null);
        YqAnimRotationQuat.Run(gameObject, FromTo, turned, Vector3.zero, YqAnimation.BackOut, 0.6f, delay, null, null);
        YqAnimScale.Run(gameObject, FromTo, Full, Vector3.zero, QuartOut, 0.4f, outDelay, null, null);
        FadeLabel(colour, clear, 0.2f, outDelay, null);
        YqAnimRotationQuat.Run(gameObject, FromTo, Vector3.zero, turned, YqAnimation.BackOut, 0.6f, outDelay, null, OnSpinDone);
    }

    YqAnimation FadeLabel(Color from, Color to, float duration, float startDelay, YqAnimCompletionDelegate onEnd)
    {
        if (label == null)
        {
            // No label to fade: the end still comes when the fade would have ended.
            return onEnd != null ? YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Relative, Vector3.zero, Linear, duration,
                startDelay, null, onEnd) : null;
        }
        return YqAnimTextColor.Run(label, FromTo, from, to, Linear, duration, startDelay, null, onEnd);
    }

    void DestroySelf()
    {
        if (this != null && gameObject != null)
            Destroy(gameObject);
    }

    public void OnPopDone(YqAnimation done) { DestroySelf(); }
    public void OnMoveDone(YqAnimation done) { DestroySelf(); }
    public void OnFadeDone(YqAnimation done) { DestroySelf(); }
    public void OnSpinDone(YqAnimation done) { DestroySelf(); }
}

// The second half of a PopShake run: shake once popped in, then shrink and clear after the hold.
public class PopShakeState
{
    public readonly ScreenTransition owner;
    public readonly Color clearColour;

    public PopShakeState(ScreenTransition owner, Color clearColour)
    {
        this.owner = owner;
        this.clearColour = clearColour;
    }

    public void OnPopped(YqAnimation done)
    {
        if (owner == null)
            return;
        YqAnimShakeScale.Run(owner.gameObject, new Vector3(0.5f, 0.5f, 0.5f), 1.0f, 0f, null, OnShaken);
    }

    public void OnShaken(YqAnimation done)
    {
        if (owner == null || owner.gameObject == null)
            return;
        YqAnimScale.RunTo(owner.gameObject, YqAnimation.VALUE_MODE.Absolute, Vector3.zero, YqAnimation.QuartOut, 1.0f, owner.hold, null, null);
        if (owner.label != null)
            YqAnimTextColor.RunTo(owner.label, YqAnimation.VALUE_MODE.Absolute, clearColour, YqAnimation.Linear, 0.2f, owner.hold, null, null);
    }
}
