using OrvelEngine;

// The display string turned into the mesh: one textured quad per display character (top-left,
// bottom-left, bottom-right, top-right), placed line by line by anchor and alignment, coloured per
// character and optionally clipped to a rectangle; and the caret geometry text fields ask for.
//
// The arrays are kept while the display fits and grow only for a longer display (only then is the
// mesh cleared and its normals recomputed); every quad the current display does not use, a line
// feed's and a character's without a glyph included, is zero, so nothing of an earlier text stays
// on screen. Lines are split again only when the display string changed.
public partial class SpriteText
{
    protected Vector3[] vertices;
    protected Vector2[] uvs;
    protected Color[] vertexColors;
    protected int[] triangles;
    protected int capacity;
    // The display's lines as ranges of it (start, length), split at its line feeds; none while the
    // display has no line feed. Ranges rather than strings, so that a rebuild allocates nothing.
    protected int[] lineStarts = new int[0];
    protected int[] lineLengths = new int[0];
    protected int lineCount;
    string m_SplitDisplay;
    protected Rect localClipRect;
    protected Vector3 topLeft;
    protected Vector3 bottomRight;
    protected Vector3 unclippedTopLeft;
    protected Vector3 unclippedBottomRight;
    protected float totalWidth;

    public int Capacity { get { return capacity; } }
    public Vector3[] QuadVertices { get { return vertices; } }
    public Vector2[] QuadUVs { get { return uvs; } }
    public Color[] QuadColors { get { return vertexColors; } }
    public int[] QuadTriangles { get { return triangles; } }

    public void BuildMesh()
    {
        if (mesh == null)
            CreateMesh();
        if (font == null)
            return;
        bool reallocated = false;
        string display = displayText ?? string.Empty;
        if (display.Length == 0)
        {
            ClearMesh();
        }
        else
        {
            if (display.Length > capacity)
            {
                AllocateMeshArrays(display.Length);
                reallocated = true;
            }
            if (clipped)
                localClipRect = Rect3D.TransformedBounds(clippingRect, transform.worldToLocalMatrix).GetRect();
            // A display the ranges were not made from is split as well, so they never run past it.
            if (updateLines || !object.ReferenceEquals(display, m_SplitDisplay))
                SplitLines(display);
            if (lineCount <= 1)
                LayoutSingleLine(display);
            else
                LayoutMultiline(display);
            unclippedTopLeft = topLeft;
            unclippedBottomRight = bottomRight;
            if (clipped)
            {
                topLeft.x = Mathf.Max(localClipRect.x, topLeft.x);
                topLeft.y = Mathf.Min(localClipRect.y + localClipRect.height, topLeft.y);
                bottomRight.x = Mathf.Min(localClipRect.x + localClipRect.width, bottomRight.x);
                bottomRight.y = Mathf.Max(localClipRect.y, bottomRight.y);
            }
        }
        updateLines = false;
        lastDisplayText = displayText;
        if (mesh != null)
        {
            if (reallocated)
                mesh.Clear();
            mesh.vertices = vertices;
            mesh.uv = uvs;
            mesh.colors = vertexColors;
            mesh.triangles = triangles;
            if (reallocated)
                mesh.RecalculateNormals();
            mesh.RecalculateBounds();
        }
        NotifyOwner();
    }

    void NotifyOwner()
    {
        ISpriteTextOwner owner = parentControl as ISpriteTextOwner;
        if (owner == null)
            return;
        if (owner.ColliderFitsContent)
            owner.UpdateCollider();
        owner.UpdateExtents();
    }

    void AllocateMeshArrays(int quads)
    {
        vertices = new Vector3[quads * 4];
        uvs = new Vector2[quads * 4];
        vertexColors = new Color[quads * 4];
        triangles = new int[quads * 6];
        for (int i = 0; i < quads; ++i)
        {
            int v = i * 4, t = i * 6;
            triangles[t] = v;
            triangles[t + 1] = v + 3;
            triangles[t + 2] = v + 1;
            triangles[t + 3] = v + 3;
            triangles[t + 4] = v + 2;
            triangles[t + 5] = v + 1;
        }
        capacity = quads;
    }

    void ClearMesh()
    {
        if (vertices == null)
            AllocateMeshArrays(0);
        for (int i = 0; i < vertices.Length; ++i)
        {
            vertices[i] = Vector3.zero;
            vertexColors[i] = color;
        }
        topLeft = bottomRight = unclippedTopLeft = unclippedBottomRight = Vector3.zero;
    }

    // The block's top-left corner relative to the local origin for a block of that size.
    Vector3 GetAnchorOffset(float w, float h)
    {
        switch (anchor)
        {
            case Anchor.UpperLeft: return new Vector3(0f, 0f, offsetZ);
            case Anchor.UpperCenter: return new Vector3(-w / 2f, 0f, offsetZ);
            case Anchor.UpperRight: return new Vector3(-w, 0f, offsetZ);
            case Anchor.MiddleLeft: return new Vector3(0f, h / 2f, offsetZ);
            case Anchor.MiddleCenter: return new Vector3(-w / 2f, h / 2f, offsetZ);
            case Anchor.MiddleRight: return new Vector3(-w, h / 2f, offsetZ);
            case Anchor.LowerLeft: return new Vector3(0f, h, offsetZ);
            case Anchor.LowerCenter: return new Vector3(-w / 2f, h, offsetZ);
            case Anchor.LowerRight: return new Vector3(-w, h, offsetZ);
            default: return new Vector3(0f, 0f, offsetZ);
        }
    }

    static bool IsKnownAnchor(Anchor a) { return a >= Anchor.UpperLeft && a <= Anchor.LowerRight; }

    void LayoutSingleLine(string display)
    {
        float h = font.PixelSize * worldUnitsPerTexel;
        float w = font.GetWidth(display, characterSpacing) * worldUnitsPerTexel;
        totalWidth = w;
        Vector3 o = GetAnchorOffset(w, h);
        topLeft = o;
        bottomRight = new Vector3(o.x + w, o.y - h, 0f);
        LayoutLine(o, display, 0, display.Length, 0);
        ZeroQuadsFrom(display.Length);
    }

    void SplitLines(string display)
    {
        m_SplitDisplay = display;
        lineCount = 0;
        if (display.IndexOf('\n') < 0)
            return;
        int start = 0;
        for (int i = 0; i <= display.Length; ++i)
        {
            if (i < display.Length && display[i] != '\n')
                continue;
            if (lineCount == lineStarts.Length)
            {
                System.Array.Resize(ref lineStarts, lineCount * 2 + 4);
                System.Array.Resize(ref lineLengths, lineCount * 2 + 4);
            }
            lineStarts[lineCount] = start;
            lineLengths[lineCount] = i - start;
            ++lineCount;
            start = i + 1;
        }
    }

    float LineWidth(string display, int line)
    {
        int start = lineStarts[line], length = lineLengths[line];
        return length == 0 ? 0f : font.GetWidth(display, start, start + length - 1, characterSpacing) * worldUnitsPerTexel;
    }

    void LayoutMultiline(string display)
    {
        int n = lineCount;
        float widest = 0f;
        for (int i = 0; i < n; ++i)
            widest = Mathf.Max(widest, LineWidth(display, i));
        totalWidth = widest;
        float height = characterSize * n + (lineSpan - characterSize) * (n - 1);
        Vector3 s = Vector3.zero;
        if (IsKnownAnchor(anchor))
        {
            s = GetAnchorOffset(widest, height);
            topLeft = s;
            bottomRight = new Vector3(s.x + widest, s.y - height, offsetZ);
        }
        int k = 0;
        if (alignment >= Alignment.Left && alignment <= Alignment.Right)
        {
            for (int i = 0; i < n; ++i)
            {
                Vector3 start = s;
                if (alignment == Alignment.Center)
                    start.x += (widest - LineWidth(display, i)) / 2f;
                else if (alignment == Alignment.Right)
                    start.x += widest - LineWidth(display, i);
                LayoutLine(start, display, lineStarts[i], lineLengths[i], k);
                k += lineLengths[i] + 1;
                ClearQuad(k - 1);
                s.y -= lineSpan;
            }
        }
        ZeroQuadsFrom(k);
    }

    void ZeroQuadsFrom(int quad)
    {
        for (int v = quad * 4; v < capacity * 4; ++v)
            vertices[v] = Vector3.zero;
    }

    // Places the quads of one line (length characters of the display from start) from its start
    // point; the pen moves by each glyph's advance and the kerning after the character before it,
    // times the character spacing.
    void LayoutLine(Vector3 origin, string display, int start, int length, int first)
    {
        if (length == 0)
            return;
        float u = worldUnitsPerTexel, f = characterSpacing;
        Vector3 p = origin;
        BitmapChar previous = font.GetChar(display[start]);
        if (previous != null)
        {
            BuildCharQuad(first, origin + new Vector3(0f, previous.yOffset * u, 0f), previous);
            p = origin - new Vector3(previous.xOffset * u, 0f, 0f);
        }
        else
        {
            ClearQuad(first);
        }
        for (int i = 1; i < length; ++i)
        {
            if (previous != null)
                p.x += previous.xAdvance * u * f;
            char c = display[start + i];
            BitmapChar g = font.GetChar(c);
            if (g != null)
            {
                p.x += g.GetKerning(display[start + i - 1]) * u * f;
                BuildCharQuad(first + i, p + new Vector3(g.xOffset * u, g.yOffset * u, 0f), g);
            }
            else
            {
                // Nothing of an earlier text may stay in this character's quad.
                ClearQuad(first + i);
            }
            previous = g;
        }
    }

    void BuildCharQuad(int c, Vector3 q, BitmapChar g)
    {
        Rect r = g.uvRect;
        float wt = textureWorldSize.x, ht = textureWorldSize.y;
        Vector3 tl = q;
        Vector3 bl = new Vector3(q.x, q.y - r.height * ht, q.z);
        Vector3 br = new Vector3(bl.x + r.width * wt, bl.y, q.z);
        Vector3 tr = new Vector3(br.x, q.y, q.z);
        Vector2 uvTL = new Vector2(r.x, r.y + r.height);
        Vector2 uvBL = new Vector2(r.x, r.y);
        Vector2 uvBR = new Vector2(r.x + r.width, r.y);
        Vector2 uvTR = new Vector2(r.x + r.width, r.y + r.height);

        if (clipped)
        {
            float left = localClipRect.x, right = localClipRect.x + localClipRect.width;
            float bottom = localClipRect.y, top = localClipRect.y + localClipRect.height;
            if (tl.x < left)
            {
                if (br.x < left)
                {
                    tl.x = bl.x = br.x;
                }
                else
                {
                    float t = (left - tl.x) / (br.x - tl.x);
                    float uLeft = Mathf.Lerp(uvTL.x, uvBR.x, t);
                    tl.x = bl.x = left;
                    uvTL.x = uvBL.x = uLeft;
                }
            }
            if (right < br.x)
            {
                if (right < tl.x)
                {
                    br.x = tr.x = tl.x;
                }
                else
                {
                    float t = (right - tl.x) / (br.x - tl.x);
                    float uRight = Mathf.Lerp(uvTL.x, uvBR.x, t);
                    br.x = tr.x = right;
                    uvBR.x = uvTR.x = uRight;
                }
            }
            if (top < tl.y)
            {
                if (top < br.y)
                {
                    tl.y = tr.y = br.y;
                }
                else
                {
                    float t = (tl.y - top) / (tl.y - bl.y);
                    float vTop = Mathf.Lerp(uvTL.y, uvBL.y, t);
                    tl.y = tr.y = top;
                    uvTL.y = uvTR.y = vTop;
                }
            }
            if (br.y < bottom)
            {
                if (tl.y < bottom)
                {
                    bl.y = br.y = tl.y;
                }
                else
                {
                    float t = (tl.y - bottom) / (tl.y - bl.y);
                    float vBottom = Mathf.Lerp(uvTL.y, uvBL.y, t);
                    bl.y = br.y = bottom;
                    uvBL.y = uvBR.y = vBottom;
                }
            }
        }

        int v = c * 4;
        vertices[v] = tl;
        vertices[v + 1] = bl;
        vertices[v + 2] = br;
        vertices[v + 3] = tr;
        uvs[v] = uvTL;
        uvs[v + 1] = uvBL;
        uvs[v + 2] = uvBR;
        uvs[v + 3] = uvTR;
        Color col = c < charColors.Length ? charColors[c] : color;
        vertexColors[v] = vertexColors[v + 1] = vertexColors[v + 2] = vertexColors[v + 3] = col;
    }

    void ClearQuad(int c)
    {
        int v = c * 4;
        if (v + 3 >= vertices.Length)
            return;
        vertices[v] = vertices[v + 1] = vertices[v + 2] = vertices[v + 3] = Vector3.zero;
    }

    // Caret geometry -------------------------------------------------------------------------

    public int CountLines()
    {
        int count = 1;
        foreach (char c in displayText)
            if (c == '\n')
                ++count;
        return count;
    }

    // The line (numbered from 1) holding the display position, its first and last positions; an index
    // on a line feed belongs to the line after it. Answers the number of lines.
    int FindLine(int index, out int lineNumber, out int lineStart, out int lineEnd)
    {
        string d = displayText;
        lineNumber = -1;
        lineStart = 0;
        lineEnd = -1;
        int line = 1, lastFeed = -1;
        for (int j = 0; j < d.Length; ++j)
        {
            if (d[j] == '\n')
            {
                if (line == lineNumber)
                    lineEnd = Mathf.Max(0, j - 1);
                lastFeed = j;
                ++line;
            }
            if (j == index)
            {
                lineNumber = line;
                lineStart = lastFeed + 1;
            }
        }
        if (lineEnd < 0)
            lineEnd = d.Length - 1;
        if (lineNumber < 0)
        {
            lineNumber = line;
            lineStart = Mathf.Min(d.Length - 1, lastFeed + 1);
        }
        return line;
    }

    // The baseline of a line of a block of that many lines.
    float GetLineY(int lineCount, int lineNumber)
    {
        float h = characterSize * lineCount + (lineSpan - characterSize) * (lineCount - 1);
        float top;
        switch (anchor)
        {
            case Anchor.UpperLeft: case Anchor.UpperCenter: case Anchor.UpperRight: top = 0f; break;
            case Anchor.MiddleLeft: case Anchor.MiddleCenter: case Anchor.MiddleRight: top = h / 2f; break;
            case Anchor.LowerLeft: case Anchor.LowerCenter: case Anchor.LowerRight: top = h; break;
            default: return 0f;
        }
        return top - (lineNumber - 1) * lineSpan - BaseHeight;
    }

    // World position of the caret before the character at that display position (after the last
    // character for the display length and beyond).
    public Vector3 GetCharacterPosition(int index)
    {
        if (font == null)
            return Vector3.zero;
        if (string.IsNullOrEmpty(lastDisplayText))
            return transform.TransformPoint(new Vector3(0f, GetLineY(1, 1), offsetZ));
        string d = displayText;
        int a = index < d.Length ? 1 : 0;
        int lineNumber, lineStart, lineEnd;
        int count = FindLine(index, out lineNumber, out lineStart, out lineEnd);
        index = Mathf.Min(index, d.Length - 1);
        if (index < lineStart)
            FindLine(index - 1, out lineNumber, out lineStart, out lineEnd);
        float u = worldUnitsPerTexel;
        float x = font.GetWidth(d, lineStart, index - a, characterSpacing) * u;
        float t = totalWidth;
        float lw = font.GetWidth(d, lineStart, lineEnd, characterSpacing) * u;
        int column = AnchorColumn(anchor);
        if (column >= 0)
        {
            bool known = alignment >= Alignment.Left && alignment <= Alignment.Right;
            Alignment al = known ? alignment : (Alignment)(-1);
            if (column == 0)
                x += al == Alignment.Center ? t / 2f - lw / 2f : al == Alignment.Right ? t - lw : 0f;
            else if (column == 1)
                x += al == Alignment.Left ? -t / 2f : al == Alignment.Right ? t / 2f - lw : -lw / 2f;
            else
                x += al == Alignment.Left ? -t : al == Alignment.Center ? -t / 2f - lw / 2f : -lw;
        }
        return transform.TransformPoint(new Vector3(x, GetLineY(count, lineNumber), offsetZ));
    }

    // 0 left, 1 centre, 2 right; -1 for an anchor outside the nine.
    static int AnchorColumn(Anchor a)
    {
        return IsKnownAnchor(a) ? (int)a % 3 : -1;
    }

    // The display position of the caret place nearest to a world point.
    public int GetNearestCharIndex(Vector3 worldPoint)
    {
        Vector3 local = transform.InverseTransformPoint(worldPoint);
        string d = displayText ?? string.Empty;
        int lineStart = 0;
        int count = CountLines();
        if (count > 1)
        {
            float b = BaseHeight;
            int best = 1;
            float bestDistance = float.MaxValue;
            for (int line = 1; line <= count; ++line)
            {
                float distance = Mathf.Abs(GetLineY(count, line) + b / 2f - local.y);
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = line;
                }
            }
            for (int j = 0, line = 1; j < d.Length && line < best; ++j)
            {
                if (d[j] != '\n')
                    continue;
                ++line;
                lineStart = j + 1;
            }
        }
        int result = lineStart;
        for (int j = lineStart; j < d.Length && d[j] != '\n'; ++j)
        {
            if (char.IsWhiteSpace(d[j]))
                continue;
            result = j + 1;
            int v = j * 4;
            if (vertices != null && v + 2 < vertices.Length &&
                (vertices[v].x + vertices[v + 2].x) / 2f >= local.x)
            {
                result = j;
                break;
            }
        }
        return result;
    }

    public Vector3 GetNearestCharPosition(Vector3 worldPoint, out int displayIndex)
    {
        displayIndex = GetNearestCharIndex(worldPoint);
        return GetCharacterPosition(displayIndex);
    }
}
