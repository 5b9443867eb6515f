using System;
using System.Collections.Generic;
using OrvelEngine;

public enum ByteKind : byte { None = 0, Seven = 7 }
public enum IntKind { Zero = 0, Nine = 9 }
public enum ShortKind : short { P, Q }

// The script of the stored-layout example: count, label, target.
public class ExampleScript : MonoBehaviour
{
    public int count;
    public string label;
    public Transform target;
}

[Serializable]
public class Inner
{
    public int a = 5;
    public string s = "in";
    public Vector3 where;
}

// One field of every single kind and one array or list of every element kind.
public class AllKinds : MonoBehaviour
{
    public bool flag;
    public int number;
    public byte small;
    public float ratio;
    public double precise;
    public string text;
    public Vector2 v2;
    public Vector3 v3;
    public Vector4 v4;
    public Quaternion q;
    public Rect r;
    public Matrix4x4 m;
    public Bounds b;
    public Color c;
    public Color32 c32;
    public LayerMask mask;
    public ByteKind byteKind;
    public IntKind intKind;
    public Inner inner;
    public Transform single;
    public RectOffset offset;
    public byte[] bytes;
    public bool[] bools;
    public int[] ints;
    public List<int> intList;
    public float[] floats;
    public List<string> strings;
    public Vector2[] v2s;
    public Vector3[] v3s;
    public Vector4[] v4s;
    public Quaternion[] qs;
    public Matrix4x4[] ms;
    public Color[] cs;
    public List<Color32> c32s;
    public Rect[] rs;
    public LayerMask[] masks;
    public IntKind[] intKinds;
    public RectOffset[] offsets;
    public Transform[] refs;
    public Inner[] inners;
    public List<Inner> innerList;

    public void Fill()
    {
        flag = true; number = -123456; small = 200; ratio = 1.5f; precise = Math.PI; text = "héllo";
        v2 = new Vector2(1, 2); v3 = new Vector3(3, 4, 5); v4 = new Vector4(6, 7, 8, 9);
        q = new Quaternion(0.1f, 0.2f, 0.3f, 0.4f); r = new Rect(1, 2, 30, 40);
        for (int i = 0; i < 16; ++i) m[i] = i + 0.5f;
        b = new Bounds(new Vector3(1, 1, 1), new Vector3(4, 6, 8));
        c = new Color(0.25f, 0.5f, 0.75f, 1f); c32 = new Color32(1, 2, 3, 4); mask = 0x1234;
        byteKind = ByteKind.Seven; intKind = IntKind.Nine;
        inner = new Inner(); inner.a = 77; inner.s = "nested"; inner.where = new Vector3(9, 8, 7);
        offset = new RectOffset(); offset.left = 1; offset.right = 2; offset.top = 3; offset.bottom = 4;
        bytes = new byte[] { 1, 2, 3, 4, 5 };
        bools = new bool[] { true, false, true };
        ints = new int[] { 10, 20, 30 };
        intList = new List<int>(8); intList.Add(4); intList.Add(5);
        floats = new float[] { 0.5f, -2f };
        strings = new List<string>(); strings.Add("a"); strings.Add(""); strings.Add("ccc");
        v2s = new Vector2[] { new Vector2(1, 1) };
        v3s = new Vector3[] { new Vector3(1, 2, 3), new Vector3(4, 5, 6) };
        v4s = new Vector4[] { new Vector4(1, 2, 3, 4) };
        qs = new Quaternion[] { new Quaternion(0, 0, 0, 1) };
        ms = new Matrix4x4[1]; for (int i = 0; i < 16; ++i) ms[0][i] = i * 2f;
        cs = new Color[] { new Color(1, 0, 0, 1) };
        c32s = new List<Color32>(); c32s.Add(new Color32(9, 8, 7, 6));
        rs = new Rect[] { new Rect(5, 6, 7, 8) };
        masks = new LayerMask[1]; masks[0] = 3;
        intKinds = new IntKind[] { IntKind.Nine, IntKind.Zero };
        RectOffset o = new RectOffset(); o.left = 11; o.right = 12; o.top = 13; o.bottom = 14;
        offsets = new RectOffset[] { o, null };
        refs = new Transform[] { null, null };
        inners = new Inner[] { new Inner(), null };
        inners[0].a = 1;
        innerList = new List<Inner>(); innerList.Add(new Inner()); innerList[0].s = "listed";
    }

    static bool Same<T>(IList<T> x, IList<T> y)
    {
        if (x == null || y == null) return x == y;
        if (x.Count != y.Count) return false;
        for (int i = 0; i < x.Count; ++i) if (!EqualityComparer<T>.Default.Equals(x[i], y[i])) return false;
        return true;
    }
    static bool SameInner(Inner x, Inner y) { return x != null && y != null && x.a == y.a && x.s == y.s && x.where == y.where; }
    static bool SameOffset(RectOffset x, RectOffset y)
    {
        if (x == null || y == null) return false;
        return x.left == y.left && x.right == y.right && x.top == y.top && x.bottom == y.bottom;
    }

    // The first field that differs, or null.
    public string FirstDifference(AllKinds o)
    {
        if (flag != o.flag) return "flag";
        if (number != o.number || small != o.small || ratio != o.ratio || precise != o.precise) return "numbers";
        if (text != o.text) return "text";
        if (v2 != o.v2 || v3 != o.v3 || v4 != o.v4 || q.x != o.q.x || q.w != o.q.w || !r.Equals(o.r)) return "vectors";
        for (int i = 0; i < 16; ++i) if (m[i] != o.m[i]) return "m";
        if (b.center != o.b.center || b.extents != o.b.extents) return "b";
        if (c != o.c || c32.r != o.c32.r || c32.a != o.c32.a || (int)mask != (int)o.mask) return "colors";
        if (byteKind != o.byteKind || intKind != o.intKind) return "enums";
        if (!SameInner(inner, o.inner)) return "inner";
        if (!SameOffset(offset, o.offset)) return "offset";
        if (!Same(bytes, o.bytes) || !Same(bools, o.bools) || !Same(ints, o.ints)) return "byte, bool, int arrays";
        if (!Same(intList, o.intList) || !Same(floats, o.floats) || !Same(strings, o.strings)) return "lists";
        if (!Same(v2s, o.v2s) || !Same(v3s, o.v3s) || !Same(v4s, o.v4s) || !Same(rs, o.rs) || !Same(cs, o.cs)) return "vector arrays";
        if (qs.Length != o.qs.Length || qs[0].w != o.qs[0].w) return "qs";
        for (int i = 0; i < 16; ++i) if (ms[0][i] != o.ms[0][i]) return "ms";
        if (c32s.Count != o.c32s.Count || c32s[0].g != o.c32s[0].g) return "c32s";
        if (masks.Length != o.masks.Length || (int)masks[0] != (int)o.masks[0]) return "masks";
        if (!Same(intKinds, o.intKinds)) return "intKinds";
        if (o.offsets.Length != 2 || !SameOffset(offsets[0], o.offsets[0]) || o.offsets[1] == null || o.offsets[1].left != 0) return "offsets";
        if (!Same(refs, o.refs)) return "refs";
        if (o.inners.Length != 2 || !SameInner(inners[0], o.inners[0]) || !SameInner(inners[1], o.inners[1])) return "inners";
        if (o.innerList.Count != 1 || !SameInner(innerList[0], o.innerList[0])) return "innerList";
        return null;
    }
}

public class FilterBase : MonoBehaviour
{
    public int baseField;
}

// Only baseField, shown, tucked and last are stored: hiding a field from the inspector does not
// change whether it is stored.
public class Filtered : FilterBase
{
    private int hidden;
    [SerializeField] private int shown;
    public readonly int readOnly = 1;
    public static int shared;
    public const int constant = 3;
    [NonSerialized] public int notSerialized;
    public short int16;
    public long int64;
    public char character;
    public object anything;
    public IDisposable disposable;
    public Action callback;
    public event Action happened;
    public ShortKind unsupported;
    public double[] doubles;
    public long[] longs;
    public Bounds[] boundsArray;
    public int[][] jagged;
    public List<List<int>> nestedLists;
    public Dictionary<int, int> map;
    [HideInInspector] public int tucked;
    [HideInInspector] private int tuckedAway;
    public int last;
    public void Touch() { hidden = 0; tuckedAway = 0; if (happened != null) happened(); }
}

[SerializePrivateVariables]
public class PrivateLevel : MonoBehaviour
{
    private int p;
    protected int q;
    internal int r;
    public void Touch() { p = 0; }
}

public class DerivedOfPrivate : PrivateLevel
{
    private int notStored;
    public int stored;
    public void Touch2() { notStored = 0; }
}

[Serializable] public class L9 { public int before; }
[Serializable] public class L8 { public int before; public L9 next; public int after; }
[Serializable] public class L7 { public int before; public L8 next; public int after; }
[Serializable] public class L6 { public int before; public L7 next; public int after; }
[Serializable] public class L5 { public int before; public L6 next; public int after; }
[Serializable] public class L4 { public int before; public L5 next; public int after; }
[Serializable] public class L3 { public int before; public L4 next; public int after; }
[Serializable] public class L2 { public int before; public L3 next; public int after; }
[Serializable] public class L1 { public int before; public L2 next; public int after; public L1 self; public Inner[] arrayAtDepth1; }

// Eight levels below the script: the walk of L8 ends at its class-typed field.
public class Deep : MonoBehaviour
{
    public L1 root;
    public int tail;
}

// The stream-bytes table: bool then int, arrays and lists of bools and ints, null fields.
public class Small : MonoBehaviour
{
    public bool flag;
    public int number;
}

public class Arrays : MonoBehaviour
{
    public int[] ints;
    public List<int> intList;
    public bool[] bools;
    public List<double> doubles;
    public string title;
}

public class WithReferences : MonoBehaviour
{
    public Transform single;
    public Transform[] many;
    public List<Transform> listed;
    public Inner inner;
    public Holder holder;
}

[Serializable]
public class Holder
{
    public Transform inside;
}

public class ThisClassNameIsLongerThanTheReferenceTypeNameBufferCanHoldSoTheEngineHasToCutItSafelyWithoutWritingPastItsEndAtAllOkAndThenSomeMore : MonoBehaviour
{
}

public class LongReference : MonoBehaviour
{
    public ThisClassNameIsLongerThanTheReferenceTypeNameBufferCanHoldSoTheEngineHasToCutItSafelyWithoutWritingPastItsEndAtAllOkAndThenSomeMore other;
}

// A script of a level that refers to script components of a shared file.
public class Linked : MonoBehaviour
{
    public ExampleScript other;
    public List<ExampleScript> others;
    public Inner inner;
    public int[] numbers;
    public AnimationCurve curve;
}

// 64 mixed fields for the field-walk benchmark: 16 ints, 16 floats, 8 strings, 8 vectors,
// 8 references, 5 quaternions, one nested class and two arrays.
[Serializable]
public class BenchInner { public int a = 1; public float b = 2; public Vector3 c; public string d = "inner"; }
public class Bench64 : MonoBehaviour
{
    public int i0 = 0;
    public int i1 = 1;
    public int i2 = 2;
    public int i3 = 3;
    public int i4 = 4;
    public int i5 = 5;
    public int i6 = 6;
    public int i7 = 7;
    public int i8 = 8;
    public int i9 = 9;
    public int i10 = 10;
    public int i11 = 11;
    public int i12 = 12;
    public int i13 = 13;
    public int i14 = 14;
    public int i15 = 15;
    public float f0 = 0.5f;
    public float f1 = 1.5f;
    public float f2 = 2.5f;
    public float f3 = 3.5f;
    public float f4 = 4.5f;
    public float f5 = 5.5f;
    public float f6 = 6.5f;
    public float f7 = 7.5f;
    public float f8 = 8.5f;
    public float f9 = 9.5f;
    public float f10 = 10.5f;
    public float f11 = 11.5f;
    public float f12 = 12.5f;
    public float f13 = 13.5f;
    public float f14 = 14.5f;
    public float f15 = 15.5f;
    public string s0 = "text0";
    public string s1 = "text1";
    public string s2 = "text2";
    public string s3 = "text3";
    public string s4 = "text4";
    public string s5 = "text5";
    public string s6 = "text6";
    public string s7 = "text7";
    public Vector3 v0;
    public Vector3 v1;
    public Vector3 v2;
    public Vector3 v3;
    public Vector3 v4;
    public Vector3 v5;
    public Vector3 v6;
    public Vector3 v7;
    public Transform t0;
    public Transform t1;
    public Transform t2;
    public Transform t3;
    public Transform t4;
    public Transform t5;
    public Transform t6;
    public Transform t7;
    public Quaternion q0;
    public Quaternion q1;
    public Quaternion q2;
    public Quaternion q3;
    public Quaternion q4;
    public BenchInner inner = new BenchInner();
    public int[] ints = new int[16];
    public float[] floats = new float[16];
}

// One large float array for the block-read benchmark.
public class FloatArray : MonoBehaviour
{
    public float[] values = new float[100000];
}

// Native-backed fields between two ints: a curve and a gradient.
public class CurveAndGradient : MonoBehaviour
{
    public int before = 3;
    public AnimationCurve curve;
    public Gradient gradient;
    public int after = 4;
}

// Scripts whose first field is the array a resource-image block stands for.
public class ImageBytes : MonoBehaviour { public byte[] data; public int after; }
public class ImageInts : MonoBehaviour { public int[] data; public int after; }
public class ImageStrings : MonoBehaviour { public string[] data; public int after; }
public class ImageInners : MonoBehaviour { public Inner[] data; public int after; }

// GUI style fields: one style, an array with a null element and a list.
public class StyleFields : MonoBehaviour
{
    public int before = 3;
    public GUIStyle style;
    public GUIStyle[] styles;
    public List<GUIStyle> listed;
    public int after = 4;
}

// The value types whose stored form differs from their memory: the matrix row by row, the 32-bit
// colour and the layer mask as one UInt32 each.
public class StoredValueTypes : MonoBehaviour
{
    public Matrix4x4 m;
    public Color32 c32;
    public LayerMask mask;
    public Matrix4x4[] ms;

    public void Fill()
    {
        for (int i = 0; i < 16; ++i) m[i] = i;
        c32 = new Color32(1, 2, 3, 4);
        mask = 0x1234;
        ms = new Matrix4x4[1];
        for (int i = 0; i < 16; ++i) ms[0][i] = 100 + i;
    }

    // Element i of the matrix field in memory order (column by column).
    public float Element(int i) { return m[i]; }
    public float ArrayElement(int i) { return ms[0][i]; }
}

// Arrays and lists of an enum over short: no node, no bytes, one message per field and transfer.
public class UnsupportedEnumElements : MonoBehaviour
{
    public ShortKind[] shortKinds;
    public List<ShortKind> shortKindList;
    public int after = 6;
}
