using OrvelEngine;

public delegate void SpriteAnimDoneDelegate(SpriteBase sprite);

// A sprite that plays frame animations: the frame clock, the link to the animated-sprite updater,
// the end listeners, and the play, pause, resume and stop operations its kinds implement.
public abstract class SpriteBase : SpriteRoot, IFrameAnimated
{
    protected SpriteAnimDoneDelegate animCompleteDelegate;
    public bool playAnimOnStart;
    public bool blendFrames;
    public int defaultAnim;
    protected int curAnimIndex;
    protected float frameTimer;
    protected float frameInterval;
    protected float frameBlend;
    protected bool animating;
    protected bool inAnimationList;
    protected SPRITE_FRAME nextFrame = new SPRITE_FRAME(0f);

    // How a step of the frame clock ended.
    protected enum StepOutcome
    {
        Running,
        Ended,
        ReplayedDefault
    }

    // The updater's list reuses the sprite's own links.
    IFrameAnimated IFrameAnimated.prev
    {
        get { return m_Prev as IFrameAnimated; }
        set { m_Prev = value as IYqListNode; }
    }

    IFrameAnimated IFrameAnimated.next
    {
        get { return m_Next as IFrameAnimated; }
        set { m_Next = value as IYqListNode; }
    }

    public abstract void PauseAnimation();
    public abstract void ResumeAnimation();
    public virtual void StopAnim() { }
    public virtual void PlayAnimInReverse(string name) { }
    public virtual void PlayAnimInReverse(int index) { }
    public virtual void PlayAnimationNamed(string name) { }
    public virtual void PlayAnimationIndex(int index) { }
    public virtual bool StepAnim(float seconds) { return false; }

    public override void Awake()
    {
        base.Awake();
    }

    public override void Start()
    {
        base.Start();
        if (geometry != null)
            geometry.UseUV2 = blendFrames;
    }

    public override void Hide(bool hide)
    {
        base.Hide(hide);
        if (hide)
            PauseIfAnimating();
    }

    // A disabled sprite leaves the updater but remembers that it was playing.
    public override void OnDisable()
    {
        base.OnDisable();
        if (animating)
        {
            PauseAnimation();
            animating = true;
        }
    }

    public override void OnEnable()
    {
        base.OnEnable();
        if (animating)
        {
            animating = false;
            ResumeAnimation();
        }
    }

    public override void DestroyMesh()
    {
        if (inAnimationList)
            PauseAnimation();
        base.DestroyMesh();
    }

    public override void Copy(SpriteRoot s)
    {
        base.Copy(s);
        SpriteBase other = s as SpriteBase;
        if (ReferenceEquals(other, null))
            return;
        defaultAnim = other.defaultAnim;
        playAnimOnStart = other.playAnimOnStart;
    }

    public override void Clear()
    {
        base.Clear();
        animCompleteDelegate = null;
    }

    public void SetAnimCompleteDelegate(SpriteAnimDoneDelegate d) { animCompleteDelegate = d; }

    // Combines into the delegate SetAnimCompleteDelegate replaces.
    public event SpriteAnimDoneDelegate AnimDoneDelegate
    {
        add { animCompleteDelegate += value; }
        remove { animCompleteDelegate -= value; }
    }

    public void SetSpriteResizedDelegate(SpriteResizedDelegate d) { resizedDelegate = d; }

    public void SetFramerate(float fps) { frameInterval = 1f / fps; }

    public void PauseIfAnimating()
    {
        if (animating)
            PauseAnimation();
    }

    // Shows the static frame again.
    public void RevertToStatic()
    {
        if (animating)
            StopAnim();
        ResetActiveUVs();
        RecomputeTexelMapping();
        if (sizeFollowsFrame || matchScreenPixels)
            RecomputeSize();
    }

    public bool IsAnimating { get { return animating; } }

    public bool Animating
    {
        get { return animating; }
        set
        {
            if (value)
                PlayAnimationIndex(curAnimIndex);
        }
    }

    public int CurAnimIndex { get { return curAnimIndex; } set { curAnimIndex = value; } }

    public float FrameTimer { get { return frameTimer; } }
    public float FrameBlend { get { return frameBlend; } }

    // Plays the default animation when the sprite is to play it at start and has one of that index.
    protected void PlayDefaultAtStart(int animationCount)
    {
        if (playAnimOnStart && defaultAnim < animationCount && Application.isPlaying)
            PlayAnimationIndex(defaultAnim);
    }

    protected void RaiseAnimComplete()
    {
        if (animCompleteDelegate != null)
            animCompleteDelegate(this);
    }

    // Adds the sprite to the updater when it may animate.
    protected void StartAnimating()
    {
        if (animating || !Application.isPlaying || !gameObject.activeInHierarchy)
            return;
        animating = true;
        inAnimationList = true;
        SpriteAnimator.AddSprite(this);
    }

    protected void StopAnimating()
    {
        SpriteAnimator.RemoveSprite(this);
        animating = false;
        inAnimationList = false;
    }

    // One step of the frame clock over `anim`: advances as many frames as the time allows, keeps
    // the cross-fade towards the following frame, and runs the end action when the animation is
    // over. `resizeForFrameOffsets` re-applies the size after a frame change for that anchor.
    protected StepOutcome StepFrames(float dt, IFrameSequence anim, bool resizeForFrameOffsets)
    {
        frameTimer += dt > 0f ? dt : 0f;
        frameBlend = frameTimer / frameInterval;
        bool changed = false;
        while (frameBlend >= 1f)
        {
            if (!anim.GetNextFrame(ref frame))
                return EndFrames(anim);
            frameBlend -= 1f;
            frameTimer -= frameInterval;
            changed = true;
        }
        if (blendFrames)
        {
            if (changed)
                ShowNextFrameInSecondUVs(anim);
            SetColor(new Color(1f, 1f, 1f, 1f - frameBlend));
        }
        if (!changed)
            return StepOutcome.Running;
        activeUVs = frame.texRect;
        RecomputeTexelMapping();
        if (sizeFollowsFrame || matchScreenPixels)
            RecomputeSize();
        else if (resizeForFrameOffsets && anchor == ANCHOR_POINT.FRAME_OFFSETS)
            SetSize(width, height);
        return StepOutcome.Running;
    }

    void ShowNextFrameInSecondUVs(IFrameSequence anim)
    {
        anim.PeekNextFrame(ref nextFrame);
        if (geometry == null)
            return;
        Rect r = nextFrame.texRect;
        Vector2[] uv2 = geometry.uvs2;
        uv2[0] = new Vector2(r.x, r.y + r.height);
        uv2[1] = new Vector2(r.x, r.y);
        uv2[2] = new Vector2(r.x + r.width, r.y);
        uv2[3] = new Vector2(r.x + r.width, r.y + r.height);
        geometry.UpdateUVs();
    }

    StepOutcome EndFrames(IFrameSequence anim)
    {
        if (blendFrames)
            SetColor(Color.white);
        FrameAnimation.END_ACTION action = anim.EndAction;
        switch (action)
        {
            case FrameAnimation.END_ACTION.Stay:
                PauseIfAnimating();
                activeUVs = frame.texRect;
                RecomputeTexelMapping();
                if (sizeFollowsFrame || matchScreenPixels)
                    RecomputeSize();
                break;
            case FrameAnimation.END_ACTION.ShowStatic:
                RevertToStatic();
                break;
            case FrameAnimation.END_ACTION.PlayDefault:
                RaiseAnimComplete();
                PlayAnimationIndex(defaultAnim);
                return StepOutcome.ReplayedDefault;
            case FrameAnimation.END_ACTION.HideSprite:
                Hide(true);
                break;
            case FrameAnimation.END_ACTION.DeactivateObject:
                // Paused first: a sprite whose animation is over must not resume it when its
                // object is activated again.
                PauseIfAnimating();
                gameObject.SetActive(false);
                break;
            case FrameAnimation.END_ACTION.DestroyObject:
                RaiseAnimComplete();
                DestroyMesh();
                Destroy(gameObject);
                break;
        }
        if (action != FrameAnimation.END_ACTION.DestroyObject)
            RaiseAnimComplete();
        return StepOutcome.Ended;
    }
}
