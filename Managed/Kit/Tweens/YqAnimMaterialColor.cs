using OrvelEngine;

// Tweens a material's main colour, every channel eased. From a transition element it drives the
// material of the object's renderer (the renderer's own copy).
public class YqAnimMaterialColor : YqAnimColorValue
{
    protected Material subject;

    public YqAnimMaterialColor() { kind = ANIM_TYPE.MaterialColor; }

    public static YqAnimMaterialColor Run(Material subject, VALUE_MODE mode, Color start, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        YqAnimMaterialColor a = Take<YqAnimMaterialColor>(ANIM_TYPE.MaterialColor);
        a.Start(subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
        return a;
    }

    public static YqAnimMaterialColor RunTo(Material subject, VALUE_MODE mode, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        YqAnimMaterialColor a = Take<YqAnimMaterialColor>(ANIM_TYPE.MaterialColor);
        a.StartTo(subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
        return a;
    }

    public void Start(Material target, VALUE_MODE valueMode, Color startValue, Color endValue, YqInterpolator easing,
                      float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        subject = target;
        StartColor(valueMode, startValue, endValue, easing, length, wait, onStart, onEnd);
    }

    public void StartTo(Material target, VALUE_MODE valueMode, Color endValue, YqInterpolator easing,
                        float length, float wait, YqAnimCompletionDelegate onStart, YqAnimCompletionDelegate onEnd)
    {
        if (target == null)
            return;
        Start(target, valueMode, target.color, endValue, easing, length, wait, onStart, onEnd);
    }

    public override object GetSubject() { return subject; }

    protected override bool Alive { get { return subject != null; } }

    protected override Color Read() { return subject.color; }

    protected override void Write(Color value) { subject.color = value; }

    public override bool StartFromSettings(GameObject target, YqTweenSettings settings)
    {
        if (target == null || !TakeSettings(settings))
            return false;
        Renderer renderer = target.renderer;
        Material material = renderer != null ? renderer.material : null;
        if (material == null)
            return false;
        subject = material;
        StartColorFromSettings(settings);
        return true;
    }
}
