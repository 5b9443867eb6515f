using System;
using OrvelEngine;

// What one control copies from another (a flag word). Copying from a plain sprite or "everything"
// uses All. Sound is used by the buttons only; derived controls add their own data under the same
// bits (their state under State, what they invoke under Invocation, their settings under Settings).
[Flags]
public enum ControlCopyFlags
{
    None = 0,
    Appearance = 0x0001,
    Sound = 0x0002,
    Label = 0x0004,
    Data = 0x0008,
    State = 0x0010,
    Transitions = 0x0020,
    Invocation = 0x0040,
    Settings = 0x0080,
    DragDrop = 0x0100,
    All = 0xFFFF
}

// One state of a control as the inspector and the game query it.
public class ControlStateInfo
{
    public int stateNum;
    public TextureSequence frameInfo;
    public YqTransitionSet transitions;
    public string stateLabel;
}

// The members every stateful control offers beside the router's contract: its text, its fitted
// collider, copying and the per-state data.
public interface IStatefulControl
{
    string Text { get; set; }
    bool LabelInCollider { get; set; }
    void FitCollider();
    void Copy(IUIObject source);
    void CopySelected(IUIObject source, ControlCopyFlags flags);
    object InspectorStateHeader(int state, bool inInspector);
    object InspectorStateFooter(int state);
    void InspectorStatePicker(int state, object aid);
    string[] StateNames();
    YqTransitionSet GetStateTransitions(int state);
    YqTransitionSet[] StateTransitionSets { get; set; }
    string GetStateText(int state);
    void SetStateText(int state, string text);
    ControlStateInfo GetStateInfo(int state);
    object Data { get; set; }
}

// What both control bases share and cannot inherit from one class (one is a sprite, the other a
// plain script): the label object, the walk to the nearest host, the label and layer registration
// with a host, and the copy of a collider's shape.
public static class ControlSupport
{
    // The box a control's collider is fitted into: the one the object carries, else a new one.
    // Null when the object carries a collider of another kind, which is left as it is (the engine
    // takes one collider per object).
    public static BoxCollider BoxColliderOf(GameObject go)
    {
        Collider present = go.GetComponent<Collider>();
        if (present != null)
            return present as BoxCollider;
        return go.AddComponent<BoxCollider>();
    }

    // Whether a label can be made now; warns (and the text stays stored) when it cannot.
    public static bool CanMakeLabel()
    {
        if (!UIManager.Exists)
        {
            Debug.LogWarning(SpriteKitNames.LabelWithoutRouterWarning);
            return false;
        }
        if (UIManager.instance.labelFont == null)
        {
            Debug.LogWarning(SpriteKitNames.LabelWithoutFontWarning);
            return false;
        }
        return true;
    }

    // A new label child of the control with the router's font and material; not started yet.
    public static SpriteText MakeLabel(MonoBehaviour owner, float depthOffset, int anchor, int alignment)
    {
        UIManager router = UIManager.instance;
        GameObject go = new GameObject(SpriteKitNames.LabelObject);
        go.layer = owner.gameObject.layer;
        go.transform.parent = owner.transform;
        go.transform.localPosition = Vector3.zero;
        go.transform.localRotation = Quaternion.identity;
        Renderer renderer = (Renderer)go.AddComponent("MeshRenderer");
        renderer.sharedMaterial = router.labelFontMaterial;
        SpriteText label = go.AddComponent<SpriteText>();
        label.fontDefinition = router.labelFont;
        label.offsetZ = depthOffset;
        label.parentControl = owner;
        label.anchor = (SpriteText.Anchor)anchor;
        label.alignment = (SpriteText.Alignment)alignment;
        label.pixelPerfect = true;
        return label;
    }

    // A copy of another control's label, placed as it is there, as this control's label.
    public static SpriteText CloneLabel(MonoBehaviour owner, SpriteText source)
    {
        GameObject go = (GameObject)OrvelEngine.Object.Instantiate(source.gameObject);
        go.transform.parent = owner.transform;
        go.transform.localPosition = source.transform.localPosition;
        go.transform.localScale = source.transform.localScale;
        go.transform.localRotation = source.transform.localRotation;
        SpriteText label = go.GetComponent<SpriteText>();
        if (label != null)
            label.parentControl = owner;
        return label;
    }

    // A host offering itself to a control below it: adopted when it is the nearest host above.
    public static bool AcceptHost(IUIObject control, IUIObject candidate)
    {
        if (candidate == null)
            return false;
        Transform candidateTransform = candidate.transform;
        for (Transform t = control.transform.parent; t != null; t = t.parent)
        {
            if (t == candidateTransform)
            {
                control.Holder = candidate;
                return true;
            }
            if (KitComponents.Find<IControlHost>(t.gameObject) != null)
                return false;
        }
        return false;
    }

    // A record a control hands on to its host, marked as coming from a child; nothing without one.
    public static void PassToHolder(IUIObject holder, ref POINTER_INFO pointer)
    {
        if (holder == null)
            return;
        pointer.viaChild = true;
        holder.TakePointer(pointer);
    }

    // A control's new host: the old one forgets the objects the control draws (its layer sprites,
    // then its label), the new one adopts them. The new host, which the control keeps.
    public static IUIObject ChangeHolder(IUIObject from, IUIObject to, SpriteRoot[][] layers, SpriteText label)
    {
        if (from != null)
            Register(from, layers, label, false);
        if (to != null)
            Register(to, layers, label, true);
        return to;
    }

    // A control disabled in play: its tweens and those of its object stop, and, when it asks for
    // it, the router forgets it as a pointer's target.
    public static void StopOnDisable<T>(T control, bool releasePointers) where T : MonoBehaviour, IUIObject
    {
        if (!Application.isPlaying)
            return;
        if (YqAnimationRunner.Exists)
        {
            YqAnimationRunner.instance.StopAll(control.gameObject);
            YqAnimationRunner.instance.StopAll(control);
        }
        if (releasePointers && UIManager.Exists)
            UIManager.instance.ReleaseControl(control);
    }

    // Registers (or unregisters) the objects a control draws with a host.
    public static void Register(IUIObject host, SpriteRoot[][] layers, SpriteText label, bool add)
    {
        IControlHost h = host as IControlHost;
        if (h == null)
            return;
        if (layers != null)
            for (int s = 0; s < layers.Length; ++s)
            {
                if (layers[s] == null)
                    continue;
                for (int i = 0; i < layers[s].Length; ++i)
                {
                    if (layers[s][i] == null)
                        continue;
                    if (add)
                        h.AddChild(layers[s][i].gameObject);
                    else
                        h.RemoveChild(layers[s][i].gameObject);
                }
            }
        if (label != null)
        {
            if (add)
                h.AddChild(label.gameObject);
            else
                h.RemoveChild(label.gameObject);
        }
    }

    // The shape of one collider onto another of the same kind, then the trigger flag.
    public static void CopyShape(Collider from, Collider to)
    {
        if (from == null || to == null || from.GetType() != to.GetType())
            return;
        BoxCollider box = from as BoxCollider;
        SphereCollider sphere = from as SphereCollider;
        CapsuleCollider capsule = from as CapsuleCollider;
        MeshCollider mesh = from as MeshCollider;
        if (box != null)
        {
            ((BoxCollider)to).center = box.center;
            ((BoxCollider)to).size = box.size;
        }
        else if (sphere != null)
        {
            ((SphereCollider)to).center = sphere.center;
            ((SphereCollider)to).radius = sphere.radius;
        }
        else if (mesh != null)
        {
            ((MeshCollider)to).smoothSphereCollisions = mesh.smoothSphereCollisions;
            ((MeshCollider)to).convex = mesh.convex;
            ((MeshCollider)to).sharedMesh = mesh.sharedMesh;
        }
        else if (capsule != null)
        {
            CapsuleCollider c = (CapsuleCollider)to;
            c.center = capsule.center;
            c.radius = capsule.radius;
            c.height = capsule.height;
            c.direction = capsule.direction;
        }
        to.isTrigger = from.isTrigger;
    }

    // The per-state transition sets of one control onto another: fresh clones, or a copy into the
    // sets both already have.
    public static YqTransitionSet[] CopyTransitionSets(YqTransitionSet[] from, YqTransitionSet[] to, bool clone)
    {
        if (from == null)
            return to;
        if (clone)
        {
            YqTransitionSet[] made = new YqTransitionSet[from.Length];
            for (int i = 0; i < from.Length; ++i)
            {
                made[i] = new YqTransitionSet();
                if (from[i] != null)
                    from[i].CloneTo(made[i], true);
            }
            return made;
        }
        if (to != null)
            for (int i = 0; i < from.Length && i < to.Length; ++i)
                if (from[i] != null && to[i] != null)
                    from[i].CopyTo(to[i], true);
        return to;
    }

    // A state's text as a state change applies it: the keep marker and null leave the label, an
    // empty text without a label does nothing; otherwise the answer is the text to set.
    public static bool StateTextApplies(string text, bool hasLabel)
    {
        if (text == null || text == SpriteKitNames.KeepCurrentLabel)
            return false;
        return text.Length > 0 || hasLabel;
    }
}

// The editing tool's copy of a sprite control's watched settings; inert while playing.
public class UIControlSnapshot : SpriteSettingsSnapshot
{
    public string labelText;
    public float labelDepthOffset;

    public virtual void Capture(UISpriteControl control)
    {
        Copy(control);
        labelText = control.labelText;
        labelDepthOffset = control.labelDepthOffset;
    }

    public virtual bool DidChange(UISpriteControl control)
    {
        if (labelText != control.labelText)
        {
            control.Text = control.labelText;
            return true;
        }
        if (labelDepthOffset != control.labelDepthOffset)
        {
            if (control.label != null)
                control.label.offsetZ = control.labelDepthOffset;
            return true;
        }
        return width != control.width || height != control.height || color != control.color
            || offset != control.offset || anchor != control.anchor;
    }
}

// The same for a 3-D control: its label text and depth offset.
public class UIControl3DSnapshot
{
    public string labelText;
    public float labelDepthOffset;

    public virtual void Validate() { }

    public virtual bool DidChange(UIControl3D control)
    {
        if (labelText != control.labelText)
        {
            control.Text = control.labelText;
            return true;
        }
        if (labelDepthOffset == control.labelDepthOffset)
            return false;
        if (control.label != null)
            control.label.offsetZ = control.labelDepthOffset;
        return true;
    }

    public virtual void Capture(UIControl3D control)
    {
        labelText = control.labelText;
        labelDepthOffset = control.labelDepthOffset;
    }
}
