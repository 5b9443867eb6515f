using OrvelEngine;

// Tweens a material's main colour, every channel eased. From a transition element it drives the
// material of the object's renderer (the renderer's own copy).
public class YqAnimMaterialColor : YqAnimColorOf<Material>
{
    public YqAnimMaterialColor() { kind = ANIM_TYPE.MaterialColor; }

    public static YqAnimMaterialColor Run(Material subject, VALUE_MODE mode, Color start, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return Run<YqAnimMaterialColor>(ANIM_TYPE.MaterialColor, subject, mode, start, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    public static YqAnimMaterialColor RunTo(Material subject, VALUE_MODE mode, Color end, YqInterpolator interpolator,
        float duration, float delay, YqAnimCompletionDelegate startDelegate, YqAnimCompletionDelegate endDelegate)
    {
        return RunTo<YqAnimMaterialColor>(ANIM_TYPE.MaterialColor, subject, mode, end, interpolator, duration, delay, startDelegate, endDelegate);
    }

    protected override Color Read() { return subject.color; }

    protected override void Write(Color value) { subject.color = value; }

    protected override Material FindOn(GameObject target)
    {
        Renderer renderer = target.renderer;
        return renderer != null ? renderer.material : null;
    }
}
