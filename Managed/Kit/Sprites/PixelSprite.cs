using System;
using OrvelEngine;

// A frame-animated sprite whose frame is a rectangle of its texture given in texels, playing
// multi-part grid animations. Moving the rectangle scrolls the texture.
public class PixelSprite : SpriteBase
{
    public MultiFrameAnimation[] animations;
    protected MultiFrameAnimation currentAnim;
    // Lower-left texel of the rectangle: x from the texture's left edge, y from its top edge.
    public Vector2 framePixelOrigin;
    public Vector2 framePixelSize;

    public override void CheckEditorChanges() { if (Application.isPlaying) return; }

    public override void SetState(int index) { PlayAnimationIndex(index); }

    public override int GetStateIndex(string animName)
    {
        for (int i = 0; i < animations.Length; ++i)
        {
            if (string.Compare(animations[i].name, animName, StringComparison.CurrentCultureIgnoreCase) == 0)
                return i;
        }
        return -1;
    }

    public Vector2 GetDefaultPixelSize() { return framePixelSize; }

    public override void ResetActiveUVs() { ShowPixelRect(framePixelOrigin, framePixelSize); }

    public void SetFramePixelOrigin(float x, float y) { SetFramePixelOrigin(new Vector2(x, y)); }

    public void SetFramePixelOrigin(Vector2 origin)
    {
        framePixelOrigin = origin;
        RefreshPixelRect();
    }

    public void SetFramePixelSize(float w, float h) { SetFramePixelSize(new Vector2(w, h)); }

    // Moves the right and top edges, inset on both sides; the geometry's UVs follow at the next refresh.
    public void SetFramePixelSize(Vector2 size)
    {
        framePixelSize = size;
        ResizePixelRect(size, edgeInsetUV * 2f);
    }

    public void Setup(float w, float h, Vector2 pixelOrigin, Vector2 pixelSize, Material material)
    {
        width = w;
        height = h;
        framePixelOrigin = pixelOrigin;
        framePixelSize = pixelSize;
        uvsInitialized = false;
        SpriteOwnMesh own = geometry as SpriteOwnMesh;
        if (own != null)
            own.SetMaterial(material);
        Init();
        if (uvsInitialized)
        {
            ResetActiveUVs();
            RecomputeTexelMapping();
        }
    }

    public void Setup(float w, float h, Vector2 pixelOrigin, Vector2 pixelSize)
    {
        Setup(w, h, pixelOrigin, pixelSize, geometry != null ? geometry.material : null);
    }

    public override void Copy(SpriteRoot other)
    {
        base.Copy(other);
        PixelSprite s = other as PixelSprite;
        if (ReferenceEquals(s, null))
            return;
        framePixelOrigin = s.framePixelOrigin;
        framePixelSize = s.framePixelSize;
        CopyPixelRectLayout(s);
        if (s.animations != null && s.animations.Length > 0)
        {
            animations = new MultiFrameAnimation[s.animations.Length];
            for (int i = 0; i < animations.Length; ++i)
                animations[i] = s.animations[i].Clone();
        }
        for (int i = 0; i < animations.Length; ++i)
            animations[i].BuildUVAnim(this);
    }

    public override void Clear()
    {
        base.Clear();
        if (currentAnim != null)
        {
            PauseIfAnimating();
            currentAnim = null;
        }
    }

    public override void Awake()
    {
        base.Awake();
        Init();
        if (animations == null)
            animations = new MultiFrameAnimation[0];
        for (int i = 0; i < animations.Length; ++i)
        {
            animations[i].index = i;
            animations[i].BuildUVAnim(this);
        }
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        PlayDefaultAtStart(animations.Length);
    }

    public void AddAnimation(MultiFrameAnimation a)
    {
        MultiFrameAnimation[] joined = new MultiFrameAnimation[animations.Length + 1];
        animations.CopyTo(joined, 0);
        joined[animations.Length] = a;
        animations = joined;
        a.index = animations.Length - 1;
    }

    bool CanPlay { get { return !deleted && gameObject.activeInHierarchy; } }

    public void PlayAnimation(MultiFrameAnimation a) { Play(a, false); }

    public void PlayAnimInReverse(MultiFrameAnimation a) { Play(a, true); }

    void Play(MultiFrameAnimation a, bool reversed)
    {
        if (a == null || !CanPlay)
            return;
        if (!started)
            Start();
        if (a.GetFrameCount() == 0)
        {
            // Nothing to show: the static frame, and the end reported once.
            PauseIfAnimating();
            currentAnim = null;
            RevertToStatic();
            RaiseAnimComplete();
            return;
        }
        currentAnim = a;
        if (!reversed)
            curAnimIndex = a.index;
        a.Reset();
        if (reversed)
            a.PlayInReverse();
        frameInterval = a.frameRate != 0f ? 1f / a.frameRate : 1f;
        frameTimer = frameInterval;
        if ((a.GetFramesDisplayed() <= 1 && a.onAnimEnd == FrameAnimation.END_ACTION.Stay) || a.frameRate == 0f)
        {
            PauseIfAnimating();
            if (animCompleteDelegate != null)
            {
                if (a.frameRate == 0f || reversed)
                    RaiseAnimComplete();
                else
                    Invoke(SpriteKitNames.AnimCompleteMethod, 1f / a.frameRate);
            }
            StepAnim(0f);
        }
        else
        {
            StepAnim(0f);
            if (!animating)
                ResumeAnimation();
        }
    }

    // Look-ups of the play operations: none, without a message, on a sprite that cannot play.
    MultiFrameAnimation AnimationAt(int index)
    {
        if (!CanPlay)
            return null;
        if (index < 0 || index >= animations.Length)
        {
            Debug.LogError("Sprite '" + name + "' has no animation at index " + index, this);
            return null;
        }
        return animations[index];
    }

    MultiFrameAnimation AnimationNamed(string animName)
    {
        if (!CanPlay)
            return null;
        MultiFrameAnimation a = GetAnim(animName);
        if (a == null)
            Debug.LogError("Sprite '" + name + "' has no animation named \"" + animName + "\"", this);
        return a;
    }

    public override void PlayAnimationIndex(int index)
    {
        MultiFrameAnimation a = AnimationAt(index);
        if (a != null)
            PlayAnimation(a);
    }

    public override void PlayAnimationNamed(string animName)
    {
        MultiFrameAnimation a = AnimationNamed(animName);
        if (a != null)
            PlayAnimation(a);
    }

    public override void PlayAnimInReverse(int index)
    {
        MultiFrameAnimation a = AnimationAt(index);
        if (a != null)
            PlayAnimInReverse(a);
    }

    public override void PlayAnimInReverse(string animName)
    {
        MultiFrameAnimation a = AnimationNamed(animName);
        if (a != null)
            PlayAnimInReverse(a);
    }

    public void PlayIfNotCurrent(int index)
    {
        if (currentAnim != null && index >= 0 && index < animations.Length && animations[index] == currentAnim && animating)
            return;
        PlayAnimationIndex(index);
    }

    public void PlayIfNotCurrent(string animName)
    {
        if (currentAnim != null && currentAnim.name == animName && animating)
            return;
        PlayAnimationNamed(animName);
    }

    public void PlayIfNotCurrent(MultiFrameAnimation a)
    {
        if (a == currentAnim && animating)
            return;
        PlayAnimation(a);
    }

    public override void PauseAnimation() { StopAnimating(); }

    public override void ResumeAnimation() { StartAnimating(); }

    public void UnpauseAnim()
    {
        if (currentAnim != null)
            ResumeAnimation();
    }

    public override void StopAnim()
    {
        PauseAnimation();
        if (currentAnim != null)
            currentAnim.Reset();
        RevertToStatic();
    }

    public override bool StepAnim(float dt)
    {
        if (currentAnim == null)
            return false;
        StepOutcome outcome = StepFrames(dt, currentAnim, false);
        if (outcome == StepOutcome.Running)
            return true;
        if (outcome == StepOutcome.Ended && !animating)
            currentAnim = null;
        return false;
    }

    public MultiFrameAnimation CurAnim { get { return currentAnim; } }

    public MultiFrameAnimation GetAnim(string animName)
    {
        for (int i = 0; i < animations.Length; ++i)
        {
            if (animations[i].name == animName)
                return animations[i];
        }
        return null;
    }

    public void CallAnimCompleteDelegate() { RaiseAnimComplete(); }

    public static PixelSprite Create(string name, Vector3 position)
    {
        return CreateSprite<PixelSprite>(name, position, Quaternion.identity);
    }

    public static PixelSprite Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<PixelSprite>(name, position, rotation);
    }
}
