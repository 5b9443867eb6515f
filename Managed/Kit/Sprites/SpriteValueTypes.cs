using OrvelEngine;

// One frame of a sprite: the texture rectangle it shows and where its corners sit from the pivot.
public struct SPRITE_FRAME
{
    public Rect texRect;
    public Vector2 extentScale;
    public Vector2 topLeftExtent;
    public Vector2 bottomRightExtent;

    // The argument only distinguishes this constructor from the zeroing default one.
    public SPRITE_FRAME(float unused)
    {
        texRect = new Rect(0f, 0f, 1f, 1f);
        extentScale = new Vector2(0.5f, 0.5f);
        topLeftExtent = new Vector2(-1f, 1f);
        bottomRightExtent = new Vector2(1f, -1f);
    }

    public SPRITE_FRAME(SpriteFrameRecord r)
    {
        texRect = r.texRect;
        extentScale = r.extentScale;
        topLeftExtent = r.topLeftExtent;
        bottomRightExtent = r.bottomRightExtent;
    }
}

// The stored form of a frame, copied into a SPRITE_FRAME when used.
[System.Serializable]
public class SpriteFrameRecord
{
    public Rect texRect = new Rect(0f, 0f, 1f, 1f);
    public Vector2 extentScale = new Vector2(0.5f, 0.5f);
    public Vector2 topLeftExtent = new Vector2(-1f, 1f);
    public Vector2 bottomRightExtent = new Vector2(1f, -1f);

    public SpriteFrameRecord() { }
    public SpriteFrameRecord(SpriteFrameRecord r) { CopyFrom(r); }
    public SpriteFrameRecord(SPRITE_FRAME f) { CopyFrom(f); }

    public void CopyFrom(SPRITE_FRAME f)
    {
        texRect = f.texRect;
        extentScale = f.extentScale;
        topLeftExtent = f.topLeftExtent;
        bottomRightExtent = f.bottomRightExtent;
    }

    public void CopyFrom(SpriteFrameRecord r)
    {
        texRect = r.texRect;
        extentScale = r.extentScale;
        topLeftExtent = r.topLeftExtent;
        bottomRightExtent = r.bottomRightExtent;
    }

    public SPRITE_FRAME ToStruct()
    {
        return new SPRITE_FRAME(this);
    }
}

// A rectangle in space given by three corners (the fourth follows); width and height are cached.
public struct Rect3D
{
    Vector3 m_TopLeft;
    Vector3 m_TopRight;
    Vector3 m_BottomLeft;
    Vector3 m_BottomRight;
    float m_Width;
    float m_Height;

    public Rect3D(Vector3 topLeft, Vector3 topRight, Vector3 bottomLeft)
    {
        m_TopLeft = m_TopRight = m_BottomLeft = m_BottomRight = Vector3.zero;
        m_Width = m_Height = 0f;
        FromPoints(topLeft, topRight, bottomLeft);
    }

    public Rect3D(Rect r)
    {
        m_TopLeft = m_TopRight = m_BottomLeft = m_BottomRight = Vector3.zero;
        m_Width = m_Height = 0f;
        FromRect(r.x, r.y, r.width, r.height);
    }

    public Vector3 topLeft { get { return m_TopLeft; } }
    public Vector3 topRight { get { return m_TopRight; } }
    public Vector3 bottomLeft { get { return m_BottomLeft; } }
    public Vector3 bottomRight { get { return m_BottomRight; } }

    public float width
    {
        get
        {
            if (float.IsNaN(m_Width))
                m_Width = Vector3.Distance(m_TopLeft, m_TopRight);
            return m_Width;
        }
    }

    public float height
    {
        get
        {
            if (float.IsNaN(m_Height))
                m_Height = Vector3.Distance(m_TopLeft, m_BottomLeft);
            return m_Height;
        }
    }

    public void FromPoints(Vector3 a, Vector3 b, Vector3 c)
    {
        m_TopLeft = a;
        m_TopRight = b;
        m_BottomLeft = c;
        m_BottomRight = b + (c - a);
        m_Width = float.NaN;
        m_Height = float.NaN;
    }

    public void FromRect(float x, float y, float w, float h)
    {
        FromPoints(new Vector3(x, y + h, 0f), new Vector3(x + w, y + h, 0f), new Vector3(x, y, 0f));
    }

    public void Transform(Matrix4x4 m)
    {
        m_TopLeft = m.MultiplyPoint3x4(m_TopLeft);
        m_TopRight = m.MultiplyPoint3x4(m_TopRight);
        m_BottomLeft = m.MultiplyPoint3x4(m_BottomLeft);
        m_BottomRight = m.MultiplyPoint3x4(m_BottomRight);
        m_Width = float.NaN;
        m_Height = float.NaN;
    }

    // The axis-aligned rectangle (in XY, at the first corner's depth) covering r's corners under m.
    public static Rect3D TransformedBounds(Rect3D r, Matrix4x4 m)
    {
        Vector3 p0 = m.MultiplyPoint3x4(r.m_TopLeft);
        Vector3 p1 = m.MultiplyPoint3x4(r.m_TopRight);
        Vector3 p2 = m.MultiplyPoint3x4(r.m_BottomLeft);
        float xmin = Mathf.Min(Mathf.Min(p2.x, p0.x), p1.x);
        float xmax = Mathf.Max(Mathf.Max(p2.x, p0.x), p1.x);
        float ymin = Mathf.Min(Mathf.Min(p2.y, p0.y), p1.y);
        float ymax = Mathf.Max(Mathf.Max(p2.y, p0.y), p1.y);
        return new Rect3D(new Vector3(xmin, ymax, p0.z), new Vector3(xmax, ymax, p0.z), new Vector3(xmin, ymin, p0.z));
    }

    public Rect GetRect()
    {
        return Rect.MinMaxRect(m_BottomLeft.x, m_BottomLeft.y, m_TopRight.x, m_TopLeft.y);
    }
}
