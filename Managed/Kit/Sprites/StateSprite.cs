using OrvelEngine;

// A state sprite with its own list of states and a default frame, shown whenever no animation runs.
public class StateSprite : StateSpriteBase
{
    public string staticTexturePath = "";
    public string staticTextureGuid = "";
    public SpriteFrameRecord defaultFrameRecord = new SpriteFrameRecord();
    public TextureSequence[] states;
    protected SPRITE_FRAME defaultFrame = new SPRITE_FRAME(0f);

    public override TextureSequence[] States
    {
        get
        {
            if (states == null)
                states = new TextureSequence[0];
            return states;
        }
        set { states = value; }
    }

    public override bool PackQuery { get { return true; } }

    public override TextureSequence DefaultState
    {
        get { return defaultAnim >= 0 && defaultAnim < States.Length ? states[defaultAnim] : null; }
    }

    public override SpriteFrameRecord DefaultFrame { get { return defaultFrameRecord; } }

    public override void Awake()
    {
        if (states == null)
            states = new TextureSequence[0];
        defaultFrame = (defaultFrameRecord ?? new SpriteFrameRecord()).ToStruct();
        base.Awake();
        Init();
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (playAnimOnStart && defaultAnim < animations.Length && Application.isPlaying)
            PlayAnimationIndex(defaultAnim);
    }

    public override void ResetActiveUVs()
    {
        frame = defaultFrame;
        activeUVs = defaultFrame.texRect;
    }

    public override void Copy(SpriteRoot other)
    {
        base.Copy(other);
        StateSprite s = other as StateSprite;
        if (ReferenceEquals(s, null))
            return;
        defaultFrame = s.started ? s.defaultFrame : (s.defaultFrameRecord ?? new SpriteFrameRecord()).ToStruct();
        if (curAnim != null)
        {
            if (curAnim.index == -1)
                PlayAnimation(curAnim);
            else
                SetState(curAnim.index);
        }
        else
        {
            frame = defaultFrame;
            activeUVs = defaultFrame.texRect;
            if (matchScreenPixels || sizeFollowsFrame)
                RecomputeSize();
            else
                SetSize(s.width, s.height);
        }
        RecomputeTexelMapping();
    }

    public void AddAnimation(FrameAnimation a)
    {
        FrameAnimation[] old = animations ?? new FrameAnimation[0];
        FrameAnimation[] joined = new FrameAnimation[old.Length + 1];
        old.CopyTo(joined, 0);
        joined[old.Length] = a;
        animations = joined;
    }

    public static StateSprite Create(string name, Vector3 position)
    {
        var go = new GameObject(name);
        go.transform.position = position;
        return go.AddComponent<StateSprite>();
    }

    public static StateSprite Create(string name, Vector3 position, Quaternion rotation)
    {
        var go = new GameObject(name);
        go.transform.position = position;
        go.transform.rotation = rotation;
        return go.AddComponent<StateSprite>();
    }
}
