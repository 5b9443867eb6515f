using System;
using System.Globalization;

// A range of floats given by two ends in either order: interpolation runs from min to max, bounds
// use lower and upper.
[Serializable]
public class FloatRange
{
    public float min;
    public float max;
    public float upper;
    public float lower;

    public FloatRange()
    {
    }

    public FloatRange(float min, float max)
    {
        this.min = min;
        this.max = max;
        upper = Math.Max(min, max);
        lower = Math.Min(min, max);
    }

    public float Span() { return max - min; }
    public float AbsSpan() { return Math.Abs(max - min); }
    public float Direction() { return Math.Sign(max - min); }
    public float Random() { return OrvelEngine.Random.Range(min, max); }
    public float Lerp(float t) { return min + t * (max - min); }
    public float Clamp(float v) { return Math.Max(lower, Math.Min(v, upper)); }
    public float InverseLerp(float v) { return (Clamp(v) - min) / (max - min); }
    public bool Contains(float v) { return lower <= v && v <= upper; }
    public bool ContainsStrictly(float v) { return lower < v && v < upper; }
    public bool Overlaps(float from, float to) { return from <= upper && to >= lower; }
    public FloatRange Clone() { return new FloatRange(min, max); }
    public void SetMinToMax() { min = max; }
    public void SetMaxToMin() { max = min; }
    public void SetZero() { min = max = 0; }
    public void SetBoth(float v) { min = max = v; }

    public override string ToString()
    {
        return "Range " + min.ToString(CultureInfo.InvariantCulture) + " to " + max.ToString(CultureInfo.InvariantCulture);
    }

    // "1.5, 3" gives 1.5 to 3; parts after the second are ignored. Fewer than two parts, or a part
    // that is not a number, throws a format error.
    public static FloatRange Parse(string text)
    {
        string[] parts = text.Replace(" ", "").Split(',');
        if (parts.Length < 2)
            throw new FormatException("a range needs two numbers separated by a comma: \"" + text + "\"");
        return new FloatRange(float.Parse(parts[0], CultureInfo.InvariantCulture), float.Parse(parts[1], CultureInfo.InvariantCulture));
    }
}
