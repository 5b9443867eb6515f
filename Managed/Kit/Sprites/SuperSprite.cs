using System;
using OrvelEngine;
using Object = OrvelEngine.Object;

public delegate void SuperSpriteAnimDoneDelegate(SuperSpriteAnim anim);

public delegate void SuperSpriteDoneDelegate(SuperSprite sprite);

// One step of a super sprite's entry: a state sprite and the name of one of its animations.
[Serializable]
public class SuperSpriteAnimElement
{
    public StateSpriteBase sprite;
    public string animName;
    public FrameAnimation anim;

    // Finds the step's animation on its sprite. A sprite whose object is inactive is woken for the
    // look-up (it builds its animations in Awake) and put back afterwards.
    public void Resolve()
    {
        if (sprite == null)
            return;
        GameObject go = sprite.gameObject;
        bool wasInactive = !go.activeInHierarchy;
        if (wasInactive)
            go.SetActive(true);
        anim = sprite.GetAnim(animName);
        if (wasInactive)
            go.SetActive(false);
        if (anim == null)
            Debug.LogError("Super sprite step: no animation \"" + animName + "\" on sprite \"" + go.name + "\".");
    }

    public void Play() { sprite.PlayAnimation(anim); }

    public void PlayInReverse() { sprite.PlayAnimInReverse(anim); }
}

// An entry of a super sprite: steps played one after another, each on its own sprite, with loops,
// back-and-forth passes and an end action of its own. The steps' sprites do all the timing; the
// entry moves on when the playing sprite reports its animation's end.
[Serializable]
public class SuperSpriteAnim
{
    public enum END_ACTION
    {
        Stay,
        PlayDefault,
        DeactivateObject,
        DestroyObject
    }

    public string name;
    public SuperSpriteAnimElement[] elements = new SuperSpriteAnimElement[0];
    [NonSerialized] public SuperSpriteAnimDoneDelegate doneDelegate;
    public int index;
    public int loopCycles;
    public bool pingPong;
    public END_ACTION onAnimEnd = END_ACTION.Stay;
    public bool deactivateWhenHidden;
    public int curElement;
    public int stepDir = 1;
    public int numLoops;
    public bool playing;
    // Every step has its sprite and its animation: an entry without steps, or with a step whose
    // animation was not found, plays nothing (it was reported at Init).
    [NonSerialized] bool playable;

    public void Init(int entryIndex, SuperSpriteAnimDoneDelegate done)
    {
        doneDelegate = done;
        index = entryIndex;
        int kept = 0;
        SuperSpriteAnimElement[] source = elements ?? new SuperSpriteAnimElement[0];
        SuperSpriteAnimElement[] steps = new SuperSpriteAnimElement[source.Length];
        playable = true;
        foreach (SuperSpriteAnimElement e in source)
        {
            if (e == null || e.sprite == null)
                continue;
            e.Resolve();
            if (e.anim == null)
                playable = false;
            SetElementHidden(e.sprite, true);
            steps[kept++] = e;
        }
        if (kept != steps.Length)
            Array.Resize(ref steps, kept);
        elements = steps;
        if (kept == 0)
        {
            playable = false;
            Debug.LogError("Super sprite entry \"" + name + "\" has no step with a sprite; it plays nothing.");
        }
    }

    bool InRange { get { return elements != null && curElement >= 0 && curElement < elements.Length; } }

    StateSpriteBase Current { get { return InRange ? elements[curElement].sprite : null; } }

    public void Reset()
    {
        Stop();
        curElement = 0;
        stepDir = 1;
        numLoops = 0;
        for (int i = 1; i < elements.Length; ++i)
            SetElementHidden(elements[i].sprite, true);
    }

    public void Play()
    {
        if (!playable || !InRange)
            return;
        playing = true;
        StateSpriteBase s = Current;
        s.SetAnimCompleteDelegate(OnElementDone);
        SetElementHidden(s, false);
        elements[curElement].Play();
    }

    public void Stop()
    {
        playing = false;
        StateSpriteBase s = Current;
        if (s == null)
            return;
        s.StopAnim();
        s.SetAnimCompleteDelegate(null);
    }

    public void Pause()
    {
        playing = false;
        StateSpriteBase s = Current;
        if (s != null)
            s.PauseIfAnimating();
    }

    public void Unpause()
    {
        playing = true;
        StateSpriteBase s = Current;
        if (s != null)
            s.UnpauseAnim();
    }

    public void Hide(bool hide)
    {
        if (InRange)
            SetElementHidden(Current, hide);
    }

    public bool IsHidden()
    {
        StateSpriteBase s = Current;
        return s != null && s.IsHidden;
    }

    public StateSpriteBase CurrentSprite { get { return Current; } }

    public bool IsRunning { get { return playing; } }

    public void SetElementHidden(StateSpriteBase s, bool hide)
    {
        if (s == null)
            return;
        if (deactivateWhenHidden)
            s.gameObject.SetActive(!hide);
        else
            s.Hide(hide);
    }

    public void Delete()
    {
        foreach (SuperSpriteAnimElement e in elements)
        {
            if (e == null || e.sprite == null)
                continue;
            e.sprite.DestroyMesh();
            Object.Destroy(e.sprite);
        }
    }

    public void OnElementDone(SpriteBase s)
    {
        int n = elements.Length;
        int next = curElement + stepDir;
        FrameAnimation anim = elements[curElement].anim;
        StateSpriteBase sprite = elements[curElement].sprite;
        if (next >= 0 && next < n)
        {
            sprite.SetAnimCompleteDelegate(null);
            SetElementHidden(sprite, true);
            curElement = next;
        }
        else if (stepDir > 0 && pingPong)
        {
            // Back over the same step without showing its last frame twice.
            stepDir = -1;
            sprite.PlayAnimInReverse(anim, anim.GetFrameCount() - 2);
            return;
        }
        else if (numLoops + 1 > loopCycles && loopCycles != -1)
        {
            playing = false;
            sprite.SetAnimCompleteDelegate(null);
            if (doneDelegate != null)
                doneDelegate(this);
            return;
        }
        else
        {
            ++numLoops;
            if (pingPong)
            {
                sprite.PlayAnimationAt(anim, 1);
                stepDir = -stepDir;
                return;
            }
            SetElementHidden(sprite, true);
            sprite.SetAnimCompleteDelegate(null);
            curElement = 0;
        }
        SuperSpriteAnimElement step = elements[curElement];
        SetElementHidden(step.sprite, false);
        step.sprite.SetAnimCompleteDelegate(OnElementDone);
        if (stepDir > 0)
            step.Play();
        else
            step.PlayInReverse();
    }
}

// Plays one animation made of the animations of several state sprites (see SuperSpriteAnim).
public class SuperSprite : MonoBehaviour
{
    public SuperSpriteAnim[] anims = new SuperSpriteAnim[0];
    public SuperSpriteAnim curAnim;
    [NonSerialized] public SuperSpriteDoneDelegate animCompleteDelegate;
    public bool playAnimOnStart;
    public int defaultAnim;
    public bool playing;
    public bool started;

    public void Start()
    {
        if (started)
            return;
        started = true;
        for (int i = 0; i < anims.Length; ++i)
        {
            if (anims[i] != null)
                anims[i].Init(i, OnAnimDone);
        }
        if (!playAnimOnStart)
            return;
        SuperSpriteAnim first = GetAnim(defaultAnim);
        if (first == null)
            Debug.LogError("Super sprite \"" + name + "\": default entry " + defaultAnim + " does not exist; nothing plays.");
        else
            PlayAnim(first);
    }

    public void PlayAnim(SuperSpriteAnim a)
    {
        if (!started)
            Start();
        if (a == null)
            return;
        if (curAnim != null)
        {
            curAnim.Stop();
            curAnim.Hide(true);
        }
        curAnim = a;
        a.Reset();
        playing = true;
        a.Play();
        // An entry that cannot play (reported at start) leaves the super sprite stopped.
        playing = a.playing;
    }

    public void PlayAnim(int index)
    {
        SuperSpriteAnim a = GetAnim(index);
        if (a != null)
            PlayAnim(a);
    }

    public void PlayAnim(string animName)
    {
        SuperSpriteAnim a = GetAnim(animName);
        if (a != null)
            PlayAnim(a);
    }

    public void PlayIfNotCurrent(SuperSpriteAnim a)
    {
        if (curAnim != null && ReferenceEquals(curAnim, a) && playing)
            return;
        PlayAnim(a);
    }

    public void PlayIfNotCurrent(int index)
    {
        if (curAnim != null && curAnim.index == index && playing)
            return;
        PlayAnim(index);
    }

    public void PlayIfNotCurrent(string animName)
    {
        if (curAnim != null && curAnim.name == animName && playing)
            return;
        PlayAnim(animName);
    }

    public void StopAnim()
    {
        if (curAnim != null)
            curAnim.Stop();
        playing = false;
    }

    public void PauseAnim()
    {
        if (curAnim != null)
            curAnim.Pause();
        playing = false;
    }

    public void UnpauseAnim()
    {
        if (curAnim == null)
            return;
        curAnim.Unpause();
        playing = true;
    }

    // Hides or shows the playing step; a playing super sprite pauses while hidden and resumes when
    // shown again (playing itself stays as it is).
    public void Hide(bool hide)
    {
        if (curAnim == null)
            return;
        curAnim.Hide(hide);
        if (!playing)
            return;
        if (hide)
            curAnim.Pause();
        else
            curAnim.Unpause();
    }

    public bool IsHidden() { return curAnim != null && curAnim.IsHidden(); }

    public SuperSpriteAnim CurAnim { get { return curAnim; } }

    public StateSpriteBase CurrentSprite { get { return curAnim != null ? curAnim.CurrentSprite : null; } }

    public SuperSpriteAnim GetAnim(int index)
    {
        return index >= 0 && index < anims.Length ? anims[index] : null;
    }

    public SuperSpriteAnim GetAnim(string animName)
    {
        foreach (SuperSpriteAnim a in anims)
        {
            if (a != null && a.name == animName)
                return a;
        }
        return null;
    }

    public bool IsPlaying { get { return playing; } }

    public void SetAnimCompleteDelegate(SuperSpriteDoneDelegate d) { animCompleteDelegate = d; }

    public void OnAnimDone(SuperSpriteAnim entry)
    {
        playing = false;
        if (animCompleteDelegate != null)
            animCompleteDelegate(this);
        if (curAnim == null)
            return;
        switch (curAnim.onAnimEnd)
        {
            case SuperSpriteAnim.END_ACTION.PlayDefault:
                PlayAnim(defaultAnim);
                break;
            case SuperSpriteAnim.END_ACTION.DeactivateObject:
                gameObject.SetActive(false);
                break;
            case SuperSpriteAnim.END_ACTION.DestroyObject:
                foreach (SuperSpriteAnim a in anims)
                {
                    if (a != null)
                        a.Delete();
                }
                Object.Destroy(gameObject);
                break;
        }
    }
}
