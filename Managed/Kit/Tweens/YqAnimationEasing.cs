using System;

// The 42 easing curves and the shake factor. Every curve takes t (time into the pass), b (start
// value), c (change) and d (pass length); the arithmetic is done in double precision and the result
// is returned as float. The OutIn curves compose their family's halves in double as well, so a
// composed curve rounds once.
public abstract partial class YqAnimation
{
    public enum EASE_KIND
    {
        Linear,
        BackIn, BackOut, BackInOut, BackOutIn,
        BounceIn, BounceOut, BounceInOut, BounceOutIn,
        CircIn, CircOut, CircInOut, CircOutIn,
        CubicIn, CubicOut, CubicInOut, CubicOutIn,
        ElasticIn, ElasticOut, ElasticInOut, ElasticOutIn,
        ExpoIn, ExpoOut, ExpoInOut, ExpoOutIn,
        QuadIn, QuadOut, QuadInOut, QuadOutIn,
        QuartIn, QuartOut, QuartInOut, QuartOutIn,
        QuintIn, QuintOut, QuintInOut, QuintOutIn,
        SineIn, SineOut, SineInOut, SineOutIn,
        Spring,
    }

    public const float BackOvershoot = 1.70158f;
    const double kTwoPi = 2.0 * Math.PI;
    // The shake kinds' full turn, the single-precision value of 2π.
    const float kTwoPiSingle = 6.2831855f;

    // A new delegate on the curve of that kind; any value outside the enumeration gives Linear.
    public static YqInterpolator PickEasing(int easeKind)
    {
        switch ((EASE_KIND)easeKind)
        {
            case EASE_KIND.BackIn: return BackIn;
            case EASE_KIND.BackOut: return BackOut;
            case EASE_KIND.BackInOut: return BackInOut;
            case EASE_KIND.BackOutIn: return BackOutIn;
            case EASE_KIND.BounceIn: return BounceIn;
            case EASE_KIND.BounceOut: return BounceOut;
            case EASE_KIND.BounceInOut: return BounceInOut;
            case EASE_KIND.BounceOutIn: return BounceOutIn;
            case EASE_KIND.CircIn: return CircIn;
            case EASE_KIND.CircOut: return CircOut;
            case EASE_KIND.CircInOut: return CircInOut;
            case EASE_KIND.CircOutIn: return CircOutIn;
            case EASE_KIND.CubicIn: return CubicIn;
            case EASE_KIND.CubicOut: return CubicOut;
            case EASE_KIND.CubicInOut: return CubicInOut;
            case EASE_KIND.CubicOutIn: return CubicOutIn;
            case EASE_KIND.ElasticIn: return ElasticIn;
            case EASE_KIND.ElasticOut: return ElasticOut;
            case EASE_KIND.ElasticInOut: return ElasticInOut;
            case EASE_KIND.ElasticOutIn: return ElasticOutIn;
            case EASE_KIND.ExpoIn: return ExpoIn;
            case EASE_KIND.ExpoOut: return ExpoOut;
            case EASE_KIND.ExpoInOut: return ExpoInOut;
            case EASE_KIND.ExpoOutIn: return ExpoOutIn;
            case EASE_KIND.QuadIn: return QuadIn;
            case EASE_KIND.QuadOut: return QuadOut;
            case EASE_KIND.QuadInOut: return QuadInOut;
            case EASE_KIND.QuadOutIn: return QuadOutIn;
            case EASE_KIND.QuartIn: return QuartIn;
            case EASE_KIND.QuartOut: return QuartOut;
            case EASE_KIND.QuartInOut: return QuartInOut;
            case EASE_KIND.QuartOutIn: return QuartOutIn;
            case EASE_KIND.QuintIn: return QuintIn;
            case EASE_KIND.QuintOut: return QuintOut;
            case EASE_KIND.QuintInOut: return QuintInOut;
            case EASE_KIND.QuintOutIn: return QuintOutIn;
            case EASE_KIND.SineIn: return SineIn;
            case EASE_KIND.SineOut: return SineOut;
            case EASE_KIND.SineInOut: return SineInOut;
            case EASE_KIND.SineOutIn: return SineOutIn;
            case EASE_KIND.Spring: return Spring;
            default: return Linear;
        }
    }

    // 0 at t = 0 and t = 1, else a decaying oscillation of that magnitude over t in 0..1.
    public static float ShakeFactor(float magnitude, float t)
    {
        if (t == 0f || t == 1f)
            return 0f;
        return (float)(magnitude * Math.Pow(2.0, -10.0 * t) * Math.Sin(t * kTwoPiSingle / 0.3));
    }

    // Half of an OutIn curve: the family's Out over the first half, its In over the second.
    delegate double Curve(double t, double b, double c, double d);

    // The halves the OutIn curves compose, made once (a conversion per call would allocate).
    static readonly Curve s_QuadOut = QuadOutD, s_QuadIn = QuadInD;
    static readonly Curve s_CubicOut = CubicOutD, s_CubicIn = CubicInD;
    static readonly Curve s_QuartOut = QuartOutD, s_QuartIn = QuartInD;
    static readonly Curve s_QuintOut = QuintOutD, s_QuintIn = QuintInD;
    static readonly Curve s_SineOut = SineOutD, s_SineIn = SineInD;
    static readonly Curve s_ExpoOut = ExpoOutD, s_ExpoIn = ExpoInD;
    static readonly Curve s_CircOut = CircOutD, s_CircIn = CircInD;
    static readonly Curve s_BounceOut = BounceOutD, s_BounceIn = BounceInD;
    static readonly Curve s_BackOut = (t, b, c, d) => BackOutD(t, b, c, d, BackOvershoot);
    static readonly Curve s_BackIn = (t, b, c, d) => BackInD(t, b, c, d, BackOvershoot);
    static readonly Curve s_ElasticOut = (t, b, c, d) => ElasticOutD(t, b, c, d, 0, 0.3 * d);
    static readonly Curve s_ElasticIn = (t, b, c, d) => ElasticInD(t, b, c, d, 0, 0.3 * d);

    static double OutIn(Curve outCurve, Curve inCurve, double t, double b, double c, double d)
    {
        if (t < d / 2)
            return outCurve(2 * t, b, c / 2, d);
        return inCurve(2 * t - d, b + c / 2, c / 2, d);
    }

    public static float Linear(float t, float b, float c, float d) { return (float)((double)c * t / d + b); }

    // Quadratic.
    static double QuadInD(double t, double b, double c, double d) { t /= d; return c * t * t + b; }
    static double QuadOutD(double t, double b, double c, double d) { t /= d; return -c * t * (t - 2) + b; }
    static double QuadInOutD(double t, double b, double c, double d)
    {
        double v = t / (d / 2);
        if (v < 1)
            return c / 2 * v * v + b;
        return -c / 2 * ((v - 1) * (v - 3) - 1) + b;
    }
    public static float QuadIn(float t, float b, float c, float d) { return (float)QuadInD(t, b, c, d); }
    public static float QuadOut(float t, float b, float c, float d) { return (float)QuadOutD(t, b, c, d); }
    public static float QuadInOut(float t, float b, float c, float d) { return (float)QuadInOutD(t, b, c, d); }
    public static float QuadOutIn(float t, float b, float c, float d) { return (float)OutIn(s_QuadOut, s_QuadIn, t, b, c, d); }

    // Powers 3, 4 and 5 share one shape: In c·u^n, Out and InOut through (u - 1) and (v - 2).
    static double PowerIn(int n, double t, double b, double c, double d) { return c * Math.Pow(t / d, n) + b; }
    static double PowerOut(int n, double t, double b, double c, double d)
    {
        double w = t / d - 1;
        return (n % 2 == 1) ? c * (Math.Pow(w, n) + 1) + b : -c * (Math.Pow(w, n) - 1) + b;
    }
    static double PowerInOut(int n, double t, double b, double c, double d)
    {
        double v = t / (d / 2);
        if (v < 1)
            return c / 2 * Math.Pow(v, n) + b;
        double w = v - 2;
        return (n % 2 == 1) ? c / 2 * (Math.Pow(w, n) + 2) + b : -c / 2 * (Math.Pow(w, n) - 2) + b;
    }

    static double CubicInD(double t, double b, double c, double d) { return PowerIn(3, t, b, c, d); }
    static double CubicOutD(double t, double b, double c, double d) { return PowerOut(3, t, b, c, d); }
    public static float CubicIn(float t, float b, float c, float d) { return (float)CubicInD(t, b, c, d); }
    public static float CubicOut(float t, float b, float c, float d) { return (float)CubicOutD(t, b, c, d); }
    public static float CubicInOut(float t, float b, float c, float d) { return (float)PowerInOut(3, t, b, c, d); }
    public static float CubicOutIn(float t, float b, float c, float d) { return (float)OutIn(s_CubicOut, s_CubicIn, t, b, c, d); }

    static double QuartInD(double t, double b, double c, double d) { return PowerIn(4, t, b, c, d); }
    static double QuartOutD(double t, double b, double c, double d) { return PowerOut(4, t, b, c, d); }
    public static float QuartIn(float t, float b, float c, float d) { return (float)QuartInD(t, b, c, d); }
    public static float QuartOut(float t, float b, float c, float d) { return (float)QuartOutD(t, b, c, d); }
    public static float QuartInOut(float t, float b, float c, float d) { return (float)PowerInOut(4, t, b, c, d); }
    public static float QuartOutIn(float t, float b, float c, float d) { return (float)OutIn(s_QuartOut, s_QuartIn, t, b, c, d); }

    static double QuintInD(double t, double b, double c, double d) { return PowerIn(5, t, b, c, d); }
    static double QuintOutD(double t, double b, double c, double d) { return PowerOut(5, t, b, c, d); }
    public static float QuintIn(float t, float b, float c, float d) { return (float)QuintInD(t, b, c, d); }
    public static float QuintOut(float t, float b, float c, float d) { return (float)QuintOutD(t, b, c, d); }
    public static float QuintInOut(float t, float b, float c, float d) { return (float)PowerInOut(5, t, b, c, d); }
    public static float QuintOutIn(float t, float b, float c, float d) { return (float)OutIn(s_QuintOut, s_QuintIn, t, b, c, d); }

    // Sine.
    static double SineInD(double t, double b, double c, double d) { return -c * Math.Cos(t / d * (Math.PI / 2)) + c + b; }
    static double SineOutD(double t, double b, double c, double d) { return c * Math.Sin(t / d * (Math.PI / 2)) + b; }
    public static float SineIn(float t, float b, float c, float d) { return (float)SineInD(t, b, c, d); }
    public static float SineOut(float t, float b, float c, float d) { return (float)SineOutD(t, b, c, d); }
    public static float SineInOut(float t, float b, float c, float d) { return (float)(-c / 2.0 * (Math.Cos(Math.PI * t / d) - 1) + b); }
    public static float SineOutIn(float t, float b, float c, float d) { return (float)OutIn(s_SineOut, s_SineIn, t, b, c, d); }

    // Exponential: no special case at either end (ExpoIn at t = 0 gives b + c/1024).
    static double ExpoInD(double t, double b, double c, double d) { return c * Math.Pow(2, 10 * (t / d - 1)) + b; }
    static double ExpoOutD(double t, double b, double c, double d) { return c * (1 - Math.Pow(2, -10 * t / d)) + b; }
    public static float ExpoIn(float t, float b, float c, float d) { return (float)ExpoInD(t, b, c, d); }
    public static float ExpoOut(float t, float b, float c, float d) { return (float)ExpoOutD(t, b, c, d); }
    public static float ExpoInOut(float t, float b, float c, float d)
    {
        double v = t / (d / 2.0);
        if (v < 1)
            return (float)(c / 2.0 * Math.Pow(2, 10 * (v - 1)) + b);
        return (float)(c / 2.0 * (2 - Math.Pow(2, -10 * (v - 1))) + b);
    }
    public static float ExpoOutIn(float t, float b, float c, float d) { return (float)OutIn(s_ExpoOut, s_ExpoIn, t, b, c, d); }

    // Circular.
    static double CircInD(double t, double b, double c, double d) { t /= d; return -c * (Math.Sqrt(1 - t * t) - 1) + b; }
    static double CircOutD(double t, double b, double c, double d) { t = t / d - 1; return c * Math.Sqrt(1 - t * t) + b; }
    public static float CircIn(float t, float b, float c, float d) { return (float)CircInD(t, b, c, d); }
    public static float CircOut(float t, float b, float c, float d) { return (float)CircOutD(t, b, c, d); }
    public static float CircInOut(float t, float b, float c, float d)
    {
        double v = t / (d / 2.0);
        if (v < 1)
            return (float)(-c / 2.0 * (Math.Sqrt(1 - v * v) - 1) + b);
        v -= 2;
        return (float)(c / 2.0 * (Math.Sqrt(1 - v * v) + 1) + b);
    }
    public static float CircOutIn(float t, float b, float c, float d) { return (float)OutIn(s_CircOut, s_CircIn, t, b, c, d); }

    // Back, with an overshoot s.
    static double BackInD(double t, double b, double c, double d, double s) { t /= d; return c * t * t * ((s + 1) * t - s) + b; }
    static double BackOutD(double t, double b, double c, double d, double s)
    {
        double w = t / d - 1;
        return c * (w * w * ((s + 1) * w + s) + 1) + b;
    }
    static double BackInOutD(double t, double b, double c, double d, double s)
    {
        s *= 1.525;
        double v = t / (d / 2);
        if (v < 1)
            return c / 2 * (v * v * ((s + 1) * v - s)) + b;
        double w = v - 2;
        return c / 2 * (w * w * ((s + 1) * w + s) + 2) + b;
    }
    public static float BackIn(float t, float b, float c, float d) { return (float)BackInD(t, b, c, d, BackOvershoot); }
    public static float BackIn(float t, float b, float c, float d, float s) { return (float)BackInD(t, b, c, d, s); }
    public static float BackOut(float t, float b, float c, float d) { return (float)BackOutD(t, b, c, d, BackOvershoot); }
    public static float BackOut(float t, float b, float c, float d, float s) { return (float)BackOutD(t, b, c, d, s); }
    public static float BackInOut(float t, float b, float c, float d) { return (float)BackInOutD(t, b, c, d, BackOvershoot); }
    public static float BackInOut(float t, float b, float c, float d, float s) { return (float)BackInOutD(t, b, c, d, s); }
    public static float BackOutIn(float t, float b, float c, float d)
    {
        return (float)OutIn(s_BackOut, s_BackIn, t, b, c, d);
    }

    // Elastic, with amplitude a and period p; the four-argument forms use a = 0 and p = 0.3·d
    // (0.45·d for InOut), which makes a = c and s = p/4.
    static double ElasticPhase(double c, ref double a, double p)
    {
        if (a < Math.Abs(c))
        {
            a = c;
            return p / 4;
        }
        return p / kTwoPi * Math.Asin(c / a);
    }
    static double ElasticInD(double t, double b, double c, double d, double a, double p)
    {
        if (t == 0 || c == 0)
            return b;
        double u = t / d;
        if (u == 1)
            return b + c;
        double s = ElasticPhase(c, ref a, p);
        double w = u - 1;
        return -(a * Math.Pow(2, 10 * w) * Math.Sin((w * d - s) * kTwoPi / p)) + b;
    }
    static double ElasticOutD(double t, double b, double c, double d, double a, double p)
    {
        if (t == 0 || c == 0)
            return b;
        double u = t / d;
        if (u == 1)
            return b + c;
        double s = ElasticPhase(c, ref a, p);
        return a * Math.Pow(2, -10 * u) * Math.Sin((u * d - s) * kTwoPi / p) + c + b;
    }
    static double ElasticInOutD(double t, double b, double c, double d, double a, double p)
    {
        if (t == 0 || c == 0)
            return b;
        double v = t / (d / 2);
        if (v == 2)
            return b + c;
        double s = ElasticPhase(c, ref a, p);
        double w = v - 1;
        if (v < 1)
            return -0.5 * a * Math.Pow(2, 10 * w) * Math.Sin((w * d - s) * kTwoPi / p) + b;
        return 0.5 * a * Math.Pow(2, -10 * w) * Math.Sin((w * d - s) * kTwoPi / p) + c + b;
    }
    public static float ElasticIn(float t, float b, float c, float d) { return (float)ElasticInD(t, b, c, d, 0, 0.3 * d); }
    public static float ElasticIn(float t, float b, float c, float d, float a, float p) { return (float)ElasticInD(t, b, c, d, a, p); }
    public static float ElasticOut(float t, float b, float c, float d) { return (float)ElasticOutD(t, b, c, d, 0, 0.3 * d); }
    public static float ElasticOut(float t, float b, float c, float d, float a, float p) { return (float)ElasticOutD(t, b, c, d, a, p); }
    public static float ElasticInOut(float t, float b, float c, float d) { return (float)ElasticInOutD(t, b, c, d, 0, 0.45 * d); }
    public static float ElasticInOut(float t, float b, float c, float d, float a, float p) { return (float)ElasticInOutD(t, b, c, d, a, p); }
    public static float ElasticOutIn(float t, float b, float c, float d)
    {
        return (float)OutIn(s_ElasticOut, s_ElasticIn, t, b, c, d);
    }

    // Bounce.
    static double BounceOutD(double t, double b, double c, double d)
    {
        double u = t / d;
        if (u < 1 / 2.75)
            return c * (7.5625 * u * u) + b;
        if (u < 2 / 2.75)
        {
            u -= 1.5 / 2.75;
            return c * (7.5625 * u * u + 0.75) + b;
        }
        if (u < 2.5 / 2.75)
        {
            u -= 2.25 / 2.75;
            return c * (7.5625 * u * u + 0.9375) + b;
        }
        u -= 2.625 / 2.75;
        return c * (7.5625 * u * u + 0.984375) + b;
    }
    static double BounceInD(double t, double b, double c, double d) { return c - BounceOutD(d - t, 0, c, d) + b; }
    public static float BounceOut(float t, float b, float c, float d) { return (float)BounceOutD(t, b, c, d); }
    public static float BounceIn(float t, float b, float c, float d) { return (float)BounceInD(t, b, c, d); }
    public static float BounceInOut(float t, float b, float c, float d)
    {
        if (t < d / 2.0)
            return (float)(BounceInD(2.0 * t, 0, c, d) * 0.5 + b);
        return (float)(BounceOutD(2.0 * t - d, 0, c, d) * 0.5 + c * 0.5 + b);
    }
    public static float BounceOutIn(float t, float b, float c, float d) { return (float)OutIn(s_BounceOut, s_BounceIn, t, b, c, d); }

    // The kit's spring: overshoots and settles, reaching b + c at the end.
    public static float Spring(float t, float b, float c, float d)
    {
        double u = t / (double)d;
        if (u < 0) u = 0;
        if (u > 1) u = 1;
        double k = Math.Sin(u * Math.PI * (0.2 + 2.5 * u * u * u)) * Math.Pow(1 - u, 2.2) + u;
        return (float)(b + c * k * (1 + 1.2 * (1 - u)));
    }
}
