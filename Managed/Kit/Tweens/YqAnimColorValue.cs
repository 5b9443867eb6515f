using OrvelEngine;

// The colour tweens: a sprite's, a material's (and the text sprite's) colour, each channel eased on
// its own, or only the alpha for the fading kinds, whose red, green and blue stay as the subject had
// them when the tween began. The kinds differ only in their subject and how they read and write its
// colour. A missing or destroyed subject starts nothing; one that goes away while the tween runs
// ends it once.
public abstract class YqAnimColorValue : YqAnimation
{
    protected Color start;
    protected Color delta;
    protected Color end;
    protected Color current;
    // The fading kinds: only the alpha moves.
    protected bool alphaOnly;

    public Color StartValue { get { return start; } }
    public Color EndValue { get { return end; } }
    public Color Current { get { return current; } }

    protected abstract bool Alive { get; }

    protected abstract Color Read();

    protected abstract void Write(Color value);

    static Color Sum(Color a, Color b) { return new Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a); }
    static Color Difference(Color a, Color b) { return new Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a); }

    // The set-up once the kind has bound its subject.
    protected void StartColor(VALUE_MODE valueMode, Color startValue, Color endValue, YqInterpolator easing, float length,
                              float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        mode = valueMode;
        if (alphaOnly)
        {
            Color now = Read();
            start = new Color(now.r, now.g, now.b, startValue.a);
            float change = mode == VALUE_MODE.Relative ? endValue.a : endValue.a - startValue.a;
            delta = new Color(0f, 0f, 0f, change);
        }
        else
        {
            start = startValue;
            delta = mode == VALUE_MODE.Relative ? endValue : Difference(endValue, startValue);
        }
        end = Sum(start, delta);
        current = start;
        Arm(easing, length, wait, onStart, onEnd);
        if (mode == VALUE_MODE.Explicit && delay == 0f)
            Write(start);
        Launch();
    }

    // Start and end of a transition element: the settings' two colours for Explicit, else the
    // subject's colour and the first colour.
    protected void StartColorFromSettings(YqTweenSettings settings)
    {
        Color from = settings.mode == VALUE_MODE.Explicit ? settings.colorA : Read();
        Color to = settings.mode == VALUE_MODE.Explicit ? settings.colorB : settings.colorA;
        StartColor(settings.mode, from, to, PickEasing((int)settings.easing), settings.duration, settings.delay,
                   null, TransitionHandler(settings));
    }

    public override void OnWaitEnded()
    {
        if (mode != VALUE_MODE.Explicit && Alive)
        {
            start = Read();
            end = Sum(start, delta);
        }
        if (alphaOnly)
            current = start;
    }

    public override void OnRepeat()
    {
        if (!ContinuesFromEnd)
            return;
        start = end;
        end = Sum(start, delta);
    }

    public override void DoAnim()
    {
        if (!Alive)
        {
            StopCore();
            return;
        }
        if (!alphaOnly)
        {
            current.r = interpolator(elapsed, start.r, delta.r, interval);
            current.g = interpolator(elapsed, start.g, delta.g, interval);
            current.b = interpolator(elapsed, start.b, delta.b, interval);
        }
        current.a = interpolator(elapsed, start.a, delta.a, interval);
        Write(current);
    }

    public override void DoEnd()
    {
        if (Alive)
        {
            current = end;
            Write(end);
        }
        base.DoEnd();
    }

    public void Restart()
    {
        if (!Alive)
            return;
        Rewind();
        if (mode == VALUE_MODE.Relative)
        {
            start = Read();
            end = Sum(start, delta);
        }
        Launch();
    }
}
