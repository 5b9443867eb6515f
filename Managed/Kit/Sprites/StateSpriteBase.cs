using System;
using OrvelEngine;
using Object = OrvelEngine.Object;

// One state of a state sprite: a named list of atlas frames with a frame rate, a loop rule and
// the action to run when it ends.
[Serializable]
public class TextureSequence
{
    public string name;
    public string[] framePaths = new string[0];
    public string[] frameGuids = new string[0];
    public SpriteFrameRecord[] frameRecords = new SpriteFrameRecord[0];
    public int loopCycles;
    public bool pingPong;
    public float frameRate = 15f;
    public int onAnimEnd;

    public TextureSequence()
    {
        frameRate = 15f;
        Validate();
    }

    public TextureSequence(string name)
    {
        frameRate = 15f;
        this.name = name;
        Validate();
    }

    public void Validate()
    {
        if (framePaths == null)
            framePaths = new string[0];
        if (frameGuids == null)
            frameGuids = new string[0];
        if (frameRecords == null || frameRecords.Length != frameGuids.Length)
        {
            frameRecords = new SpriteFrameRecord[Math.Max(frameGuids.Length, framePaths.Length)];
            for (int i = 0; i < frameRecords.Length; ++i)
                frameRecords[i] = new SpriteFrameRecord();
        }
    }

    public void Copy(TextureSequence src)
    {
        name = src.name;
        loopCycles = src.loopCycles;
        pingPong = src.pingPong;
        frameRate = src.frameRate;
        onAnimEnd = src.onAnimEnd;
        framePaths = src.framePaths != null ? (string[])src.framePaths.Clone() : new string[0];
        frameGuids = src.frameGuids != null ? (string[])src.frameGuids.Clone() : new string[0];
        SpriteFrameRecord[] records = src.frameRecords ?? new SpriteFrameRecord[0];
        frameRecords = new SpriteFrameRecord[records.Length];
        for (int i = 0; i < records.Length; ++i)
            frameRecords[i] = records[i] != null ? new SpriteFrameRecord(records[i]) : new SpriteFrameRecord();
    }
}

// The look-up functions an editing tool's atlas builder hands to the packing members.
public delegate string GuidToAssetPath(string guid);
public delegate string AssetPathToGuid(string path);
public delegate Object AssetLoader(string path, Type type);

// The frame-animated sprite whose animations are its states, played by index, name or
// reference, forwards or backwards, from any frame, with their end actions.
public abstract class StateSpriteBase : SpriteBase
{
    public Texture2D[] sourceTextures;
    public SpriteFrameRecord[] packedFrames;
    protected FrameAnimation[] animations;
    protected FrameAnimation curAnim;
    [SerializeField] protected bool packFlag;

    public abstract TextureSequence[] States { get; set; }

    public override void SetState(int index) { PlayAnimationIndex(index); }

    public override int GetStateIndex(string name)
    {
        TextureSequence[] states = States;
        if (states == null)
            return -1;
        for (int i = 0; i < states.Length; ++i)
        {
            if (states[i] != null && string.Compare(states[i].name, name, StringComparison.CurrentCultureIgnoreCase) == 0)
                return i;
        }
        return -1;
    }

    // Plays the state of that index, as SetState.
    public void PlayState(int index) { SetState(index); }

    public override void Awake()
    {
        base.Awake();
        BuildAnimations();
    }

    void BuildAnimations()
    {
        TextureSequence[] states = States ?? new TextureSequence[0];
        animations = new FrameAnimation[states.Length];
        for (int i = 0; i < states.Length; ++i)
        {
            animations[i] = new FrameAnimation();
            animations[i].CopyFrom(states[i], i);
        }
    }

    public FrameAnimation[] Animations { get { return animations; } }

    public override void Clear()
    {
        base.Clear();
        if (curAnim != null)
        {
            PauseIfAnimating();
            curAnim = null;
        }
    }

    public override void Copy(SpriteRoot other)
    {
        base.Copy(other);
        StateSpriteBase s = other as StateSpriteBase;
        if (ReferenceEquals(s, null))
            return;
        if (s.geometry != null)
        {
            if (s.animations != null && s.animations.Length > 0)
            {
                animations = new FrameAnimation[s.animations.Length];
                for (int i = 0; i < animations.Length; ++i)
                    animations[i] = s.animations[i].Clone();
            }
        }
        else if (States != null)
        {
            TextureSequence[] theirs = s.States ?? new TextureSequence[0];
            animations = new FrameAnimation[theirs.Length];
            for (int i = 0; i < theirs.Length; ++i)
            {
                animations[i] = new FrameAnimation();
                animations[i].CopyFrom(theirs[i], i);
            }
        }
    }

    public void CopyStates(SpriteRoot other)
    {
        base.Copy(other);
        StateSpriteBase s = other as StateSpriteBase;
        if (ReferenceEquals(s, null))
            return;
        TextureSequence[] theirs = s.States ?? new TextureSequence[0];
        TextureSequence[] mine = new TextureSequence[theirs.Length];
        for (int i = 0; i < theirs.Length; ++i)
        {
            mine[i] = new TextureSequence();
            if (theirs[i] != null)
                mine[i].Copy(theirs[i]);
        }
        States = mine;
        BuildAnimations();
        packFlag = s.packFlag;
    }

    bool CanPlay { get { return !deleted && gameObject.activeInHierarchy; } }

    // An animation without frames shows the static frame and ends at once.
    void EndEmpty()
    {
        PauseIfAnimating();
        curAnim = null;
        RevertToStatic();
        RaiseAnimComplete();
    }

    // The first steps of every play: nothing on a deleted or inactive sprite; an animation without
    // frames shows the static frame and ends at once; otherwise it becomes the current one, rewound.
    bool BeginPlay(FrameAnimation a, bool startFirst)
    {
        if (a == null || !CanPlay)
            return false;
        if (startFirst && !started)
            Start();
        if (a.GetFrameCount() == 0)
        {
            EndEmpty();
            return false;
        }
        curAnim = a;
        a.Reset();
        return true;
    }

    // Shows the first frame and animates, or shows a still picture: a single frame that stays or
    // a frame rate of 0, whose end is reported at once or one frame's time later.
    void RunCurrent(bool reportStillAtOnce)
    {
        FrameAnimation a = curAnim;
        frameInterval = a.frameRate != 0f ? 1f / a.frameRate : 1f;
        frameTimer = frameInterval;
        if ((a.GetFrameCount() > 1 || a.onAnimEnd != FrameAnimation.END_ACTION.Stay) && a.frameRate != 0f)
        {
            StepAnim(0f);
            if (!animating)
                ResumeAnimation();
            return;
        }
        PauseIfAnimating();
        if (animCompleteDelegate != null)
        {
            if (a.frameRate == 0f || reportStillAtOnce)
                RaiseAnimComplete();
            else
                Invoke(SpriteKitNames.AnimCompleteMethod, 1f / a.frameRate);
        }
        StepAnim(0f);
    }

    public void PlayAnimationAt(FrameAnimation a, int frame)
    {
        if (!BeginPlay(a, true))
            return;
        curAnimIndex = a.index;
        a.SetCurrentFrame(frame - 1);
        RunCurrent(false);
    }

    public void PlayAnimation(FrameAnimation a) { PlayAnimationAt(a, 0); }

    public void PlayAnimInReverse(FrameAnimation a)
    {
        if (!BeginPlay(a, false))
            return;
        a.PlayInReverse();
        RunCurrent(true);
    }

    public void PlayAnimInReverse(FrameAnimation a, int frame)
    {
        if (!BeginPlay(a, true))
            return;
        a.PlayInReverse();
        a.SetCurrentFrame(frame + 1);
        a.frameRate = Mathf.Max(0.0001f, a.frameRate);
        frameInterval = 1f / a.frameRate;
        frameTimer = frameInterval;
        if (a.GetFrameCount() < 2)
            RaiseAnimComplete();
        StepAnim(0f);
        if (a.GetFrameCount() > 1 && !animating)
            ResumeAnimation();
    }

    // Look-ups of the play operations: none, without a message, on a sprite that cannot play; a
    // logged error for an index or a name no animation has.
    FrameAnimation Playable(int index)
    {
        if (!CanPlay)
            return null;
        if (animations == null || index < 0 || index >= animations.Length)
        {
            Debug.LogError("Sprite '" + name + "' has no animation at index " + index, this);
            return null;
        }
        return animations[index];
    }

    FrameAnimation Playable(string animName)
    {
        if (!CanPlay)
            return null;
        FrameAnimation a = GetAnim(animName);
        if (a == null)
            Debug.LogError("Sprite '" + name + "' has no animation named \"" + animName + "\"", this);
        return a;
    }

    public override void PlayAnimationIndex(int index) { PlayAnimationIndex(index, 0); }

    public void PlayAnimationIndex(int index, int frame)
    {
        FrameAnimation a = Playable(index);
        if (a != null)
            PlayAnimationAt(a, frame);
    }

    public override void PlayAnimationNamed(string animName) { PlayAnimationNamed(animName, 0); }

    public void PlayAnimationNamed(string animName, int frame)
    {
        FrameAnimation a = Playable(animName);
        if (a != null)
            PlayAnimationAt(a, frame);
    }

    public override void PlayAnimInReverse(int index)
    {
        FrameAnimation a = Playable(index);
        if (a != null)
            PlayAnimInReverse(a);
    }

    public void PlayAnimInReverse(int index, int frame)
    {
        FrameAnimation a = Playable(index);
        if (a != null)
            PlayAnimInReverse(a, frame);
    }

    public override void PlayAnimInReverse(string animName)
    {
        FrameAnimation a = Playable(animName);
        if (a != null)
            PlayAnimInReverse(a);
    }

    public void PlayAnimInReverse(string animName, int frame)
    {
        FrameAnimation a = Playable(animName);
        if (a != null)
            PlayAnimInReverse(a, frame);
    }

    public void PlayIfNotCurrent(int index)
    {
        if (curAnim != null && animating && animations != null && index >= 0 && index < animations.Length
            && animations[index] == curAnim)
            return;
        PlayAnimationIndex(index);
    }

    public void PlayIfNotCurrent(string animName)
    {
        if (curAnim != null && animating && curAnim.name == animName)
            return;
        PlayAnimationNamed(animName);
    }

    public void PlayIfNotCurrent(FrameAnimation a)
    {
        if (curAnim == a && animating)
            return;
        PlayAnimation(a);
    }

    public void ShowFrame(FrameAnimation a, int frame)
    {
        PlayAnimation(a);
        if (animating)
            PauseAnimation();
        JumpToFrame(frame);
    }

    public void ShowFrame(string animName, int frame)
    {
        FrameAnimation a = Playable(animName);
        if (a != null)
            ShowFrame(a, frame);
    }

    public void ShowFrame(int index, int frame)
    {
        FrameAnimation a = Playable(index);
        if (a != null)
            ShowFrame(a, frame);
    }

    public void JumpToFrame(int frame)
    {
        if (curAnim == null)
            return;
        if (!started)
            Start();
        curAnim.SetCurrentFrame(frame - curAnim.StepDir);
        frameTimer = frameInterval;
        StepAnim(0f);
    }

    public override void PauseAnimation() { StopAnimating(); }

    public override void ResumeAnimation() { StartAnimating(); }

    public void UnpauseAnim()
    {
        if (curAnim != null)
            ResumeAnimation();
    }

    public override void StopAnim()
    {
        PauseAnimation();
        if (curAnim != null)
            curAnim.Reset();
        RevertToStatic();
    }

    public FrameAnimation CurAnim { get { return curAnim; } }

    public FrameAnimation GetAnim(string animName)
    {
        if (animations == null)
            return null;
        for (int i = 0; i < animations.Length; ++i)
        {
            if (animations[i].name == animName)
                return animations[i];
        }
        return null;
    }

    public void CallAnimCompleteDelegate() { RaiseAnimComplete(); }

    public override bool StepAnim(float dt)
    {
        if (curAnim == null)
            return false;
        StepOutcome outcome = StepFrames(dt, curAnim, true);
        if (outcome == StepOutcome.Running)
            return true;
        if (outcome == StepOutcome.Ended && !animating)
            curAnim = null;
        return false;
    }

    public void SetSizeAndMaterial(float w, float h, Material m)
    {
        width = w;
        height = h;
        SpriteOwnMesh own = geometry as SpriteOwnMesh;
        if (own != null)
            own.SetMaterial(m);
        Init();
    }

    public void SetSizeWithOwnMaterial(float w, float h)
    {
        SetSizeAndMaterial(w, h, geometry != null ? geometry.material : null);
    }

    // Members the atlas builder of an editing tool reads; the running game never calls them.
    public Texture2D[] SourceTextures { get { return sourceTextures; } }
    public SpriteFrameRecord[] PackedFrames { get { return packedFrames; } }
    public bool PackFlag { get { return packFlag; } set { packFlag = value; } }
    public virtual bool PackQuery { get { return false; } }

    public virtual TextureSequence DefaultState
    {
        get
        {
            TextureSequence[] states = States;
            return states != null && states.Length > 0 ? states[0] : null;
        }
    }

    public virtual SpriteFrameRecord DefaultFrame
    {
        get
        {
            TextureSequence first = DefaultState;
            if (first == null || first.frameRecords == null || first.frameRecords.Length == 0)
                return null;
            return first.frameRecords[0];
        }
    }

    // Gathers every state's source textures with their frame records for the atlas builder.
    public virtual void Aggregate(GuidToAssetPath guidToPath, AssetLoader load, AssetPathToGuid pathToGuid)
    {
        var textures = new System.Collections.Generic.List<Texture2D>();
        var records = new System.Collections.Generic.List<SpriteFrameRecord>();
        AggregateStates(guidToPath, load, pathToGuid, textures, records);
        sourceTextures = textures.ToArray();
        packedFrames = records.ToArray();
    }

    protected void AggregateStates(GuidToAssetPath guidToPath, AssetLoader load, AssetPathToGuid pathToGuid,
                                   System.Collections.Generic.List<Texture2D> textures,
                                   System.Collections.Generic.List<SpriteFrameRecord> records)
    {
        TextureSequence[] states = States ?? new TextureSequence[0];
        foreach (TextureSequence state in states)
        {
            if (state == null)
                continue;
            state.Validate();
            if (state.frameGuids.Length < state.framePaths.Length)
            {
                state.frameGuids = new string[state.framePaths.Length];
                state.frameRecords = new SpriteFrameRecord[state.framePaths.Length];
                for (int i = 0; i < state.framePaths.Length; ++i)
                {
                    state.frameGuids[i] = pathToGuid(state.framePaths[i]);
                    state.frameRecords[i] = new SpriteFrameRecord();
                    textures.Add(load(state.framePaths[i], typeof(Texture2D)) as Texture2D);
                    records.Add(state.frameRecords[i]);
                }
            }
            else
            {
                for (int i = 0; i < state.frameGuids.Length; ++i)
                {
                    textures.Add(load(guidToPath(state.frameGuids[i]), typeof(Texture2D)) as Texture2D);
                    records.Add(state.frameRecords[i]);
                }
                state.framePaths = new string[0];
            }
        }
    }

    // The size in pixels of the default frame at the scale its extents give.
    public virtual Vector2 GetDefaultPixelSize(GuidToAssetPath guidToPath, AssetLoader load)
    {
        TextureSequence first = DefaultState;
        SpriteFrameRecord record = DefaultFrame;
        if (first == null || record == null || first.frameGuids == null || first.frameGuids.Length == 0)
        {
            Debug.LogWarning("Sprite '" + name + "' has no default frame to take a size from");
            return Vector2.zero;
        }
        Texture2D tex = load(guidToPath(first.frameGuids[0]), typeof(Texture2D)) as Texture2D;
        if (tex != null)
            return new Vector2(tex.width / (2f * record.extentScale.x), tex.height / (2f * record.extentScale.y));
        Material m = geometry != null ? geometry.material : null;
        Texture main = m != null ? m.GetTexture(SpriteKitNames.MainTexture) : null;
        if (main == null)
            return Vector2.zero;
        return new Vector2(record.texRect.width * main.width, record.texRect.height * main.height);
    }

    public Material GetPackedMaterial(out string error)
    {
        error = "Sprite '" + name + "' gives its own material to the atlas";
        Material m = null;
        if (!batched)
        {
            if (geometry != null)
                m = geometry.material;
            else if (GetComponent<Renderer>() != null)
                m = GetComponent<Renderer>().sharedMaterial;
        }
        else if (batcher != null)
        {
            m = batcher.SharedMaterial;
        }
        if (m == null)
            error = "Sprite '" + name + "' has no material for the atlas";
        return m;
    }
}

// A state sprite with its own states array, for child sprites that controls create at run time.
public class StateSpriteAlt : StateSpriteBase
{
    public TextureSequence[] states;

    public override TextureSequence[] States
    {
        get { return states; }
        set { states = value; }
    }

    public override void Awake()
    {
        if (states == null)
            states = new TextureSequence[0];
        base.Awake();
        Init();
    }

    public override void Init() { base.Init(); }
}
