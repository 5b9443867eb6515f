using System;
using System.Globalization;
using OrvelEngine;

// The debug log gate, formatting and small object utilities the game shares.
public static class GameUtil
{
    public const string TimeFormat = "{0}:{1:00}";
    public const string NumberFormat = "#,0";

    // Writes only in the development build kind.
    public static void Log(string text)
    {
        if (BuildInfo.buildKind == 0)
            Debug.Log(text);
    }

    public static void SetLayerRecursively(GameObject target, string layerName)
    {
        int layer = LayerMask.NameToLayer(layerName);
        if (layer < 0)
        {
            Debug.LogError("Layer \"" + layerName + "\" is not defined; " + (target != null ? target.name : "(none)") + " keeps its layers");
            return;
        }
        SetLayerRecursivelyTo(target, layer);
    }

    public static void SetLayerRecursivelyTo(GameObject target, int layer)
    {
        if (target == null)
            return;
        target.layer = layer;
        Transform t = target.transform;
        for (int i = 0; i < t.childCount; ++i)
            SetLayerRecursivelyTo(t.GetChild(i).gameObject, layer);
    }

    // Tags a project does not define are refused by the engine; the game logs them and goes on.
    public static void SetTag(GameObject target, string tag)
    {
        try
        {
            target.tag = tag;
        }
        catch (OrvelException e)
        {
            Debug.LogError(target.name + ": " + e.Message);
        }
    }

    public static bool HasTag(GameObject target, string tag)
    {
        try
        {
            return target.CompareTag(tag);
        }
        catch (OrvelException)
        {
            return false;
        }
    }

    public static GameObject FindWithTag(string tag)
    {
        try
        {
            return GameObject.FindGameObjectWithTag(tag);
        }
        catch (OrvelException e)
        {
            Debug.LogError(e.Message);
            return null;
        }
    }

    public static string FormatTime(float seconds)
    {
        TimeSpan span = TimeSpan.FromSeconds(seconds);
        return string.Format(CultureInfo.InvariantCulture, TimeFormat, (int)span.TotalMinutes, span.Seconds);
    }

    public static string FormatNumber(int value)
    {
        return value.ToString(NumberFormat, CultureInfo.InvariantCulture);
    }

    // The value in the game's short number format, with group separators.
    public const string SplitFormat = "N0";

    public static string SplitA(int value)
    {
        return value.ToString(SplitFormat, CultureInfo.InvariantCulture);
    }

    public static Bounds GetRendererBounds(GameObject target)
    {
        Renderer[] renderers = target.GetComponentsInChildren<Renderer>();
        if (renderers.Length == 0)
            return new Bounds(Vector3.zero, Vector3.zero);
        Bounds all = renderers[0].bounds;
        for (int i = 1; i < renderers.Length; ++i)
            all.Encapsulate(renderers[i].bounds);
        return all;
    }

    // The eight corners of a box (bit 0 x, bit 1 y, bit 2 z high) and its twelve edges as pairs.
    public static readonly int[] BoxEdges = { 0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7 };

    public static Vector3[] BoxCorners(Vector3 lo, Vector3 hi)
    {
        Vector3[] corners = new Vector3[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = new Vector3((i & 1) != 0 ? hi.x : lo.x, (i & 2) != 0 ? hi.y : lo.y, (i & 4) != 0 ? hi.z : lo.z);
        return corners;
    }

    public static void DrawBounds(Bounds bounds, Color colour, bool pause, float duration)
    {
        Vector3[] corners = BoxCorners(bounds.min, bounds.max);
        for (int i = 0; i < BoxEdges.Length; i += 2)
            Debug.DrawLine(corners[BoxEdges[i]], corners[BoxEdges[i + 1]], colour, duration);
        if (pause)
            Debug.Break();
    }
}
