using OrvelEngine;

// A bar that shows a fraction from 0 to 1, filling from the left: the control's own sprite draws
// the filled part cut back from the right, a child sprite made at start draws the empty part cut
// back from the left, and the designer's layer sprites follow the two cuts. It takes no pointer
// input and raises nothing; the game only sets its value.
public class UIFillBar : UISpriteControl
{
    public StateSpriteAlt emptyPartSprite;
    public TextureSequence[] stateAnimations =
    {
        new TextureSequence(SpriteKitNames.StateFilled), new TextureSequence(SpriteKitNames.StateEmpty)
    };
    public SpriteRoot[] fillLayerSprites = new SpriteRoot[0];
    public SpriteRoot[] emptyLayerSprites = new SpriteRoot[0];
    protected int[] fillLayerStateIndex;
    protected int[] emptyLayerStateIndex;
    public float value;

    public float Value
    {
        get { return value; }
        set
        {
            this.value = BarParts.Fraction(value);
            BarParts.Cut(this, emptyPartSprite, fillLayerSprites, emptyLayerSprites, this.value);
        }
    }

    public int[] FillLayerStateIndex { get { return fillLayerStateIndex; } }
    public int[] EmptyLayerStateIndex { get { return emptyLayerStateIndex; } }

    public override TextureSequence[] States
    {
        get { return stateAnimations; }
        set { stateAnimations = value; }
    }

    // The bar has no transitions.
    public override YqTransitionSet GetStateTransitions(int state) { return null; }

    public override YqTransitionSet[] StateTransitionSets
    {
        get { return null; }
        set { }
    }

    public override bool Clipped
    {
        get { return clipped; }
        set
        {
            if (clippingDisabled)
                return;
            base.Clipped = value;
            BarParts.Clip(value, emptyPartSprite, null);
        }
    }

    public override void SetClippingRect(Rect3D r)
    {
        if (clippingDisabled)
            return;
        base.SetClippingRect(r);
        BarParts.ClipTo(r, emptyPartSprite, null);
    }

    public override void Unclip()
    {
        if (clippingDisabled)
            return;
        base.Unclip();
        BarParts.Unclip(emptyPartSprite, null);
    }

    public override void Hide(bool hide)
    {
        base.Hide(hide);
        BarParts.Hide(hide, emptyPartSprite, null);
    }

    public override void SetColor(Color c)
    {
        base.SetColor(c);
        BarParts.SetColor(c, emptyPartSprite, null);
    }

    public override void SetSize(float w, float h)
    {
        base.SetSize(w, h);
        if (emptyPartSprite != null)
            emptyPartSprite.SetSize(w, h);
    }

    public override void ResetActiveUVs() { BarParts.FirstFrameOf(this, stateAnimations, 0, ref frame, ref activeUVs); }

    public override IUIObject Holder
    {
        get { return holder; }
        set
        {
            if (value != holder)
                BarParts.MoveChild(holder, value, emptyPartSprite);
            base.Holder = value;
        }
    }

    // Pointer records stop here: neither the input handlers nor the host see them.
    public override void ProcessInput(ref POINTER_INFO pointer) { }

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UIFillBar bar = source as UIFillBar;
        if (!Application.isPlaying || bar == null || (flags & ControlCopyFlags.Appearance) == 0)
            return;
        if (bar.emptyPartSprite != null && emptyPartSprite != null)
            emptyPartSprite.Copy(bar.emptyPartSprite);
    }

    // The empty part is made before the bar's renderer may have its material (a bar of a list
    // entry that starts while the list clips it): it takes the bar's as soon as there is one.
    void LateUpdate()
    {
        if (emptyPartSprite == null || batched)
            return;
        Renderer theirs = emptyPartSprite.GetComponent<Renderer>();
        if (theirs == null || theirs.sharedMaterial != null)
            return;
        Renderer mine = GetComponent<Renderer>();
        if (mine == null || mine.sharedMaterial == null)
            return;
        emptyPartSprite.SetSizeAndMaterial(width, height, mine.sharedMaterial);
        if (emptyPartSprite.states != null && emptyPartSprite.states.Length > 0)
            emptyPartSprite.PlayAnimationIndex(0, 0);
        Value = value;
    }

    public override void Start()
    {
        if (started)
            return;
        base.Start();
        if (emptyPartSprite != null)
        {
            Destroy(emptyPartSprite.gameObject);
            emptyPartSprite = null;
        }
        stateLayers = new SpriteRoot[][] { fillLayerSprites, emptyLayerSprites };
        if (Application.isPlaying)
        {
            fillLayerStateIndex = BarParts.LayerStates(this, fillLayerSprites, SpriteKitNames.LayerFilled);
            emptyLayerStateIndex = BarParts.LayerStates(this, emptyLayerSprites, SpriteKitNames.LayerEmpty);
            emptyPartSprite = BarParts.MakeEmptyPart(this, stateAnimations[1], drawOrder);
            Value = value;
            BarParts.AddChild(holder, emptyPartSprite);
            SetState(0);
        }
        if (batched && hidden)
            Hide(true);
    }

    public static UIFillBar Create(string name, Vector3 position)
    {
        return CreateSprite<UIFillBar>(name, position, Quaternion.identity);
    }

    public static UIFillBar Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UIFillBar>(name, position, rotation);
    }
}

// What the fill bar and the slider share: the two cuts of the bar, the empty part's child sprite,
// the layers' state look-ups and the moves of child objects between hosts.
public static class BarParts
{
    // A fraction the bar can show: clamped to 0..1, and 0 for a number that is not one (a ratio
    // of a zero duration, say), which would otherwise reach the trims and the handlers.
    public static float Fraction(float f)
    {
        return float.IsNaN(f) ? 0f : Mathf.Clamp01(f);
    }

    public static void Cut(UISpriteControl bar, SpriteRoot empty, SpriteRoot[] fillLayers, SpriteRoot[] emptyLayers, float f)
    {
        float rest = (float)(1.0 - (double)f);
        bar.TrimRight(f);
        if (empty != null)
            empty.TrimLeft(rest);
        for (int i = 0; i < fillLayers.Length; ++i)
            if (fillLayers[i] != null)
                fillLayers[i].TrimRight(f);
        for (int i = 0; i < emptyLayers.Length; ++i)
            if (emptyLayers[i] != null)
                emptyLayers[i].TrimLeft(rest);
    }

    // Per layer, its index of the named state (-1 without one; 0 for an empty entry, which is
    // reported), each layer switched to the state it has.
    public static int[] LayerStates(UISpriteControl bar, SpriteRoot[] layers, string stateName)
    {
        int[] index = new int[layers.Length];
        for (int i = 0; i < layers.Length; ++i)
        {
            if (layers[i] == null)
            {
                Debug.LogError(SpriteKitNames.BarLayerErrorPrefix + bar.name + SpriteKitNames.BarLayerErrorSuffix, bar);
                continue;
            }
            index[i] = layers[i].GetStateIndex(stateName);
            if (index[i] != -1)
                layers[i].SetState(index[i]);
        }
        return index;
    }

    // The child sprite that draws the empty part: the bar's plane, size, anchor, colour, material
    // or batcher, camera and hidden flag, playing the empty sequence when it has frames.
    public static StateSpriteAlt MakeEmptyPart(UISpriteControl bar, TextureSequence emptyState, int order)
    {
        GameObject go = new GameObject(bar.name + SpriteKitNames.EmptyPartSuffix);
        go.SetActive(false);
        go.transform.parent = bar.transform;
        go.transform.localPosition = Vector3.zero;
        go.transform.localScale = Vector3.one;
        go.transform.localRotation = Quaternion.identity;
        go.layer = bar.gameObject.layer;
        StateSpriteAlt part = go.AddComponent<StateSpriteAlt>();
        bool hasFrames = emptyState != null && emptyState.frameRecords != null && emptyState.frameRecords.Length > 0;
        part.states = hasFrames ? new TextureSequence[] { emptyState } : new TextureSequence[0];
        part.plane = bar.plane;
        part.sizeFollowsFrame = bar.sizeFollowsFrame;
        part.matchScreenPixels = bar.matchScreenPixels;
        part.keepAcrossScenes = bar.keepAcrossScenes;
        part.clippingDisabled = bar.clippingDisabled;
        part.edgeInsetPixels = bar.edgeInsetPixels;
        if (bar.batched)
        {
            if (bar.batcher != null)
            {
                part.batched = true;
                part.batcher = bar.batcher;
                part.drawOrder = order;
            }
            else
            {
                Debug.LogError(SpriteKitNames.BarBatcherErrorPrefix + bar.name + SpriteKitNames.BarBatcherErrorSuffix, bar);
            }
        }
        // Woken now, with its states and its mesh or batcher slot set up as above.
        go.SetActive(true);
        if (part.batched)
            part.SetDrawOrder(order);
        else
        {
            Renderer mine = bar.GetComponent<Renderer>();
            Renderer theirs = go.GetComponent<Renderer>();
            if (mine != null && theirs != null)
                theirs.sharedMaterial = mine.sharedMaterial;
        }
        part.color = bar.color;
        part.SetAnchor(bar.anchor);
        // A bar whose geometry holds no material of its own draws with its renderer's: so does
        // the part.
        Material material = bar.Geometry != null ? bar.Geometry.material : null;
        Renderer drawn = bar.batched ? null : bar.GetComponent<Renderer>();
        if (material == null && drawn != null)
            material = drawn.sharedMaterial;
        part.SetSizeAndMaterial(bar.width, bar.height, material);
        if (hasFrames)
            part.PlayAnimationIndex(0, 0);
        part.renderCamera = bar.renderCamera;
        part.Hide(bar.IsHidden);
        return part;
    }

    // A state's first frame as the current frame, then the UVs from it.
    public static void FirstFrameOf(SpriteRoot sprite, TextureSequence[] states, int state, ref SPRITE_FRAME frame, ref Rect uvs)
    {
        if (states != null && state >= 0 && state < states.Length && states[state] != null
            && states[state].frameRecords.Length > 0)
            frame = states[state].frameRecords[0].ToStruct();
        uvs = frame.texRect;
    }

    // The bar's child sprites (the empty part, the slider's thumb where there is one) clip, hide
    // and colour with it.
    public static void Clip(bool on, SpriteRoot empty, SpriteRoot knob)
    {
        if (empty != null)
            empty.Clipped = on;
        if (knob != null)
            knob.Clipped = on;
    }

    public static void ClipTo(Rect3D r, SpriteRoot empty, SpriteRoot knob)
    {
        if (empty != null)
            empty.SetClippingRect(r);
        if (knob != null)
            knob.SetClippingRect(r);
    }

    public static void Unclip(SpriteRoot empty, SpriteRoot knob)
    {
        if (empty != null)
            empty.Unclip();
        if (knob != null)
            knob.Unclip();
    }

    public static void Hide(bool hide, SpriteRoot empty, SpriteRoot knob)
    {
        if (empty != null)
            empty.Hide(hide);
        if (knob != null)
            knob.Hide(hide);
    }

    public static void SetColor(Color c, SpriteRoot empty, SpriteRoot knob)
    {
        if (empty != null)
            empty.SetColor(c);
        if (knob != null)
            knob.SetColor(c);
    }

    public static void MoveChild(IUIObject from, IUIObject to, Component child)
    {
        if (child == null)
            return;
        IControlHost old = from as IControlHost;
        if (old != null)
            old.RemoveChild(child.gameObject);
        AddChild(to, child);
    }

    public static void AddChild(IUIObject to, Component child)
    {
        IControlHost host = to as IControlHost;
        if (host != null && child != null)
            host.AddChild(child.gameObject);
    }
}
