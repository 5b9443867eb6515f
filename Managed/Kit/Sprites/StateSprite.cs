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

    // The static texture and the default frame come first.
    public override void Aggregate(GuidToAssetPath guidToPath, AssetLoader load, AssetPathToGuid pathToGuid)
    {
        var textures = new System.Collections.Generic.List<Texture2D>();
        var records = new System.Collections.Generic.List<SpriteFrameRecord>();
        string path = !string.IsNullOrEmpty(staticTextureGuid) ? guidToPath(staticTextureGuid) : staticTexturePath;
        if (!string.IsNullOrEmpty(path))
        {
            textures.Add(load(path, typeof(Texture2D)) as Texture2D);
            records.Add(defaultFrameRecord);
        }
        AggregateStates(guidToPath, load, pathToGuid, textures, records);
        sourceTextures = textures.ToArray();
        packedFrames = records.ToArray();
    }

    public override Vector2 GetDefaultPixelSize(GuidToAssetPath guidToPath, AssetLoader load)
    {
        if (string.IsNullOrEmpty(staticTextureGuid))
            return Vector2.zero;
        Texture2D tex = load(guidToPath(staticTextureGuid), typeof(Texture2D)) as Texture2D;
        if (tex == null)
            return Vector2.zero;
        return new Vector2(tex.width / (2f * defaultFrameRecord.extentScale.x), tex.height / (2f * defaultFrameRecord.extentScale.y));
    }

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
        PlayDefaultAtStart((animations ?? new FrameAnimation[0]).Length);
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
        return CreateSprite<StateSprite>(name, position, Quaternion.identity);
    }

    public static StateSprite Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<StateSprite>(name, position, rotation);
    }
}
