using OrvelEngine;

// A frame animation stored as cells of a texture grid in pixels, turned into UV frames once the
// owning sprite knows its texture size.
[System.Serializable]
public class GridFrameAnimation : FrameAnimation
{
    // Pixel coordinate (from the texture's top-left) whose UV is the first cell's minimum corner.
    public Vector2 gridOrigin;
    public Vector2 cellSize;
    public int columns;
    public int rows;
    // Cells to use; 0 or less builds no frames.
    public int cellCount;

    public GridFrameAnimation() { }

    public GridFrameAnimation(GridFrameAnimation a) : base(a)
    {
        gridOrigin = a.gridOrigin;
        cellSize = a.cellSize;
        columns = a.columns;
        rows = a.rows;
        cellCount = a.cellCount;
    }

    public new GridFrameAnimation Clone() { return new GridFrameAnimation(this); }

    public SPRITE_FRAME[] BuildUVAnim(SpriteRoot s)
    {
        if (cellCount <= 0)
            return null;
        Vector2 start = s.PixelPointToUV(gridOrigin);
        Vector2 cell = s.PixelSizeToUV(cellSize);
        return BuildUVAnim(start, cell, columns, rows, cellCount);
    }
}

// Several grid animations played one after another as one animation, with its own loop count,
// ping-pong mode and end action.
[System.Serializable]
public class MultiFrameAnimation : IFrameSequence
{
    public string name;
    public GridFrameAnimation[] parts = new GridFrameAnimation[0];
    public int loopCycles;
    public bool pingPong;
    public float frameRate = 15f;
    public FrameAnimation.END_ACTION onAnimEnd = FrameAnimation.END_ACTION.Stay;
    public int index;
    protected int curPart;
    protected int stepDir = 1;
    protected int numLoops;
    protected float duration;
    protected bool lastPartResult;
    protected int frameCounter = -1;

    public MultiFrameAnimation() { }

    public MultiFrameAnimation(MultiFrameAnimation m)
    {
        name = m.name;
        loopCycles = m.loopCycles;
        pingPong = m.pingPong;
        frameRate = m.frameRate;
        onAnimEnd = m.onAnimEnd;
        curPart = m.curPart;
        stepDir = m.stepDir;
        numLoops = m.numLoops;
        duration = m.duration;
        parts = new GridFrameAnimation[m.parts.Length];
        for (int i = 0; i < parts.Length; ++i)
            parts[i] = m.parts[i].Clone();
        CalcDuration();
    }

    public MultiFrameAnimation Clone() { return new MultiFrameAnimation(this); }

    public GridFrameAnimation[] BuildUVAnim(SpriteRoot s)
    {
        for (int i = 0; i < parts.Length; ++i)
            parts[i].BuildUVAnim(s);
        CalcDuration();
        return parts;
    }

    public bool GetNextFrame(ref SPRITE_FRAME f)
    {
        int k = parts.Length;
        if (k < 1)
            return false;
        lastPartResult = parts[curPart].GetNextFrame(ref f);
        if (lastPartResult)
        {
            frameCounter += stepDir;
            return true;
        }
        int n = curPart + stepDir;
        if (n >= 0 && n < k)
        {
            curPart = n;
            parts[curPart].Reset();
            if (stepDir < 0)
                EnterReversed(ref f);
        }
        else if (stepDir > 0 && pingPong)
        {
            stepDir = -1;
            curPart = Mathf.Clamp(curPart - 1, 0, k - 1);
            parts[curPart].Reset();
            EnterReversed(ref f);
        }
        else
        {
            if (loopCycles != -1 && numLoops + 1 > loopCycles)
                return false;
            ++numLoops;
            if (pingPong)
            {
                stepDir = -stepDir;
                curPart = Mathf.Clamp(curPart + stepDir, 0, k - 1);
                parts[curPart].Reset();
                if (stepDir < 0)
                    EnterReversed(ref f);
                else
                    parts[curPart].GetNextFrame(ref f);
            }
            else
            {
                curPart = 0;
                frameCounter = -1;
                parts[0].Reset();
            }
        }
        frameCounter += stepDir;
        parts[curPart].GetNextFrame(ref f);
        return true;
    }

    // Looks one frame ahead and puts everything back: the part, both directions, the counts of
    // finished passes and the frame counter, so that a look across an end shortens nothing.
    public void PeekNextFrame(ref SPRITE_FRAME f)
    {
        if (parts.Length == 0)
            return;
        int partWas = curPart;
        int dirWas = stepDir;
        int loopsWas = numLoops;
        int counterWas = frameCounter;
        bool resultWas = lastPartResult;
        GridFrameAnimation part = parts[curPart];
        int frame, dir, loops;
        bool reversed;
        part.SavePosition(out frame, out dir, out loops, out reversed);
        GetNextFrame(ref f);
        curPart = partWas;
        stepDir = dirWas;
        numLoops = loopsWas;
        frameCounter = counterWas;
        lastPartResult = resultWas;
        part.RestorePosition(frame, dir, loops, reversed);
    }

    public FrameAnimation.END_ACTION EndAction { get { return onAnimEnd; } }

    void EnterReversed(ref SPRITE_FRAME f)
    {
        parts[curPart].PlayInReverse();
        parts[curPart].GetNextFrame(ref f);
    }

    public void Reset()
    {
        curPart = 0;
        stepDir = 1;
        numLoops = 0;
        frameCounter = -1;
        for (int i = 0; i < parts.Length; ++i)
            parts[i].Reset();
    }

    public void PlayInReverse()
    {
        for (int i = 0; i < parts.Length; ++i)
            parts[i].PlayInReverse();
        stepDir = -1;
        frameCounter = GetFramesDisplayed() - 1;
        curPart = parts.Length - 1;
    }

    public int GetFramesDisplayed()
    {
        int sum = 0;
        for (int i = 0; i < parts.Length; ++i)
            sum += parts[i].GetFramesDisplayed();
        return sum;
    }

    // Frames held by all parts together.
    public int GetFrameCount()
    {
        int sum = 0;
        for (int i = 0; i < parts.Length; ++i)
            sum += parts[i].GetFrameCount();
        return sum;
    }

    public void CalcDuration()
    {
        if (loopCycles < 0)
        {
            duration = -1f;
            return;
        }
        duration = 0f;
        for (int i = 0; i < parts.Length; ++i)
            duration += parts[i].GetDuration();
        if (pingPong)
            duration *= 2f;
        duration += loopCycles * duration;
    }

    public float Duration { get { return duration; } }

    public GridFrameAnimation GetCurrentPart() { return curPart >= 0 && curPart < parts.Length ? parts[curPart] : null; }

    public SPRITE_FRAME GetCurrentFrame()
    {
        if (parts.Length == 0)
            return new SPRITE_FRAME(0f);
        return parts[Mathf.Max(curPart, 0)].GetCurrentFrame();
    }

    public void AppendClip(GridFrameAnimation p)
    {
        GridFrameAnimation[] joined = new GridFrameAnimation[parts.Length + 1];
        parts.CopyTo(joined, 0);
        joined[parts.Length] = p;
        parts = joined;
        CalcDuration();
    }

    public void SetAnim(int part, SPRITE_FRAME[] frames)
    {
        if (part < 0 || part >= parts.Length)
            return;
        parts[part].SetAnim(frames);
        CalcDuration();
    }

    public void AppendAnim(int part, SPRITE_FRAME[] frames)
    {
        if (part < 0 || part >= parts.Length)
            return;
        parts[part].AppendAnim(frames);
        CalcDuration();
    }

    public int StepDir { get { return stepDir; } set { stepDir = value; } }
    public int CurPart { get { return curPart; } set { curPart = value; } }
    public bool LastPartResult { get { return lastPartResult; } }
    public int FrameCounter { get { return frameCounter; } }
    public int NumLoops { get { return numLoops; } }
}
