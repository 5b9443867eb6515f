using OrvelEngine;

// What a frame-animated sprite steps: the next frame, a look at the one after it that leaves the
// playing position where it was, and the action at the end.
public interface IFrameSequence
{
    bool GetNextFrame(ref SPRITE_FRAME f);
    void PeekNextFrame(ref SPRITE_FRAME f);
    FrameAnimation.END_ACTION EndAction { get; }
}

// A frame animation: atlas frames in playing order with a frame rate, a loop count and a
// ping-pong mode, and the stepping rule that yields the next frame.
[System.Serializable]
public class FrameAnimation : IFrameSequence
{
    // What the owning sprite does when the animation ends.
    public enum END_ACTION
    {
        Stay,
        ShowStatic,
        PlayDefault,
        HideSprite,
        DeactivateObject,
        DestroyObject
    }

    public SPRITE_FRAME[] frames = new SPRITE_FRAME[0];
    public string name;
    protected int curFrame = -1;
    protected int stepDir = 1;
    protected int numLoops;
    protected bool playingReversed;
    protected float length;
    public int loopCycles;
    public bool pingPong;
    public float frameRate = 15f;
    public int index = -1;
    public END_ACTION onAnimEnd = END_ACTION.Stay;

    public FrameAnimation() { }

    public FrameAnimation(FrameAnimation a)
    {
        frames = (SPRITE_FRAME[])a.frames.Clone();
        name = a.name;
        loopCycles = a.loopCycles;
        pingPong = a.pingPong;
        frameRate = a.frameRate;
        onAnimEnd = a.onAnimEnd;
        curFrame = a.curFrame;
        stepDir = a.stepDir;
        numLoops = a.numLoops;
        playingReversed = a.playingReversed;
        length = a.length;
        CalcLength();
    }

    public FrameAnimation Clone() { return new FrameAnimation(this); }

    public void CopyFrom(TextureSequence s, int index)
    {
        if (s == null || s.frameRecords == null)
            return;
        frames = new SPRITE_FRAME[s.frameRecords.Length];
        this.index = index;
        name = s.name;
        loopCycles = s.loopCycles;
        pingPong = s.pingPong;
        frameRate = s.frameRate;
        onAnimEnd = (END_ACTION)s.onAnimEnd;
        for (int i = 0; i < frames.Length; ++i)
            frames[i] = s.frameRecords[i] != null ? s.frameRecords[i].ToStruct() : new SPRITE_FRAME(0f);
        CalcLength();
    }

    public void SetAnim(SPRITE_FRAME[] f)
    {
        frames = f ?? new SPRITE_FRAME[0];
        CalcLength();
    }

    public void AppendAnim(SPRITE_FRAME[] f)
    {
        if (f == null)
            return;
        SPRITE_FRAME[] joined = new SPRITE_FRAME[frames.Length + f.Length];
        frames.CopyTo(joined, 0);
        f.CopyTo(joined, frames.Length);
        frames = joined;
        CalcLength();
    }

    // Cells counted across rows, downwards in V; entries beyond columns × rows stay all zero.
    public SPRITE_FRAME[] BuildUVAnim(Vector2 start, Vector2 cell, int columns, int rows, int total)
    {
        frames = new SPRITE_FRAME[total > 0 ? total : 0];
        int i = 0;
        for (int row = 0; row < rows && i < frames.Length; ++row)
        {
            for (int column = 0; column < columns && i < frames.Length; ++column, ++i)
            {
                SPRITE_FRAME f = new SPRITE_FRAME(0f);
                f.texRect = new Rect(start.x + cell.x * column, start.y - cell.y * row, cell.x, cell.y);
                frames[i] = f;
            }
        }
        CalcLength();
        return frames;
    }

    // Frames run rightwards from start and wrap to the left edge of the texture, one row lower.
    public SPRITE_FRAME[] BuildWrappedUVAnim(Vector2 start, Vector2 cell, int count)
    {
        frames = new SPRITE_FRAME[count > 0 ? count : 0];
        Vector2 position = start;
        for (int i = 0; i < frames.Length; ++i)
        {
            if (i > 0)
            {
                position.x += cell.x;
                if (position.x + cell.x > 1.01f)
                {
                    position.x = 0f;
                    position.y -= cell.y;
                }
            }
            SPRITE_FRAME f = new SPRITE_FRAME(0f);
            f.texRect = new Rect(position.x, position.y, cell.x, cell.y);
            frames[i] = f;
        }
        return frames;
    }

    public SPRITE_FRAME[] BuildWrappedUVAnim(Rect first, int count)
    {
        return BuildWrappedUVAnim(new Vector2(first.x, first.y), new Vector2(first.width, first.height), count);
    }

    public void Reset()
    {
        curFrame = -1;
        stepDir = 1;
        numLoops = 0;
        playingReversed = false;
    }

    public void PlayInReverse()
    {
        stepDir = -1;
        curFrame = frames.Length;
        numLoops = 0;
        playingReversed = true;
    }

    public void SetStepDir(int d)
    {
        if (d < 0)
        {
            stepDir = -1;
            playingReversed = true;
        }
        else
        {
            stepDir = 1;
        }
    }

    public bool GetNextFrame(ref SPRITE_FRAME f)
    {
        int n = frames.Length;
        if (n < 1)
            return false;
        int next = curFrame + stepDir;
        if (next >= 0 && next < n)
        {
            curFrame = next;
            f = frames[curFrame];
            return true;
        }
        if (stepDir > 0 && pingPong)
        {
            stepDir = -1;
            curFrame = Mathf.Clamp(curFrame - 1, 0, n - 1);
            f = frames[curFrame];
            return true;
        }
        if (loopCycles != -1 && numLoops + 1 > loopCycles)
            return false;
        ++numLoops;
        if (pingPong)
        {
            stepDir = -stepDir;
            curFrame = Mathf.Clamp(curFrame + stepDir, 0, n - 1);
        }
        else
        {
            curFrame = playingReversed ? n - 1 : 0;
        }
        f = frames[curFrame];
        return true;
    }

    // The look-ahead leaves the playing position as it was, the count of finished passes included:
    // a look across the end of a pass must not shorten the play by that pass.
    public void PeekNextFrame(ref SPRITE_FRAME f)
    {
        int frame, dir, loops;
        bool reversed;
        SavePosition(out frame, out dir, out loops, out reversed);
        GetNextFrame(ref f);
        RestorePosition(frame, dir, loops, reversed);
    }

    // The playing position, for a look-ahead that must leave it as it was.
    internal void SavePosition(out int frame, out int dir, out int loops, out bool reversed)
    {
        frame = curFrame;
        dir = stepDir;
        loops = numLoops;
        reversed = playingReversed;
    }

    internal void RestorePosition(int frame, int dir, int loops, bool reversed)
    {
        curFrame = frame;
        stepDir = dir;
        numLoops = loops;
        playingReversed = reversed;
    }

    public END_ACTION EndAction { get { return onAnimEnd; } }

    // The frame nearest to the index (the current frame may sit one step outside the array);
    // an animation without frames answers the default frame.
    public SPRITE_FRAME GetFrame(int i)
    {
        if (frames.Length == 0)
            return new SPRITE_FRAME(0f);
        return frames[Mathf.Clamp(i, 0, frames.Length - 1)];
    }

    public SPRITE_FRAME GetCurrentFrame() { return GetFrame(curFrame); }

    public void SetCurrentFrame(int i)
    {
        curFrame = Mathf.Clamp(i, -1, frames.Length + 1);
    }

    // A position over the whole play, loops included.
    public void SetPosition(float t)
    {
        t = Mathf.Clamp01(t);
        if (loopCycles < 1)
        {
            SetClipPosition(t);
            return;
        }
        int n = frames.Length;
        float pass = 1f / (loopCycles + 1);
        numLoops = Mathf.FloorToInt(t / pass);
        float g = (t - numLoops * pass) / pass;
        if (pingPong)
        {
            if (g >= 0.5f)
            {
                curFrame = n - (int)((n - 1) * ((g - 0.5f) / 0.5f)) - 1;
                stepDir = -1;
            }
            else
            {
                curFrame = (int)((n - 1) * (g / 0.5f));
                stepDir = 1;
            }
        }
        else
        {
            curFrame = (int)((n - 1) * g);
        }
    }

    public void SetClipPosition(float t)
    {
        curFrame = (int)((frames.Length - 1) * t);
    }

    public void CalcLength()
    {
        length = (1f / frameRate) * frames.Length;
    }

    public float Length { get { return length; } }

    public float GetDuration()
    {
        if (loopCycles < 0)
            return -1f;
        float d = pingPong ? length * 2f : length;
        return d + loopCycles * d;
    }

    public int GetFrameCount() { return frames.Length; }

    public int GetFramesDisplayed()
    {
        if (loopCycles == -1)
            return -1;
        int shown = (loopCycles + 1) * frames.Length;
        return pingPong ? shown * 2 : shown;
    }

    public int CurFrame { get { return curFrame; } }
    public int StepDir { get { return stepDir; } }
    public int NumLoops { get { return numLoops; } }
    public int LoopCycles { get { return loopCycles; } set { loopCycles = value; } }
    public bool PingPong { get { return pingPong; } set { pingPong = value; } }
    public END_ACTION OnAnimEnd { get { return onAnimEnd; } set { onAnimEnd = value; } }
}
