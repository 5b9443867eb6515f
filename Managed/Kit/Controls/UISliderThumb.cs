using OrvelEngine;

// The knob of the value slider: a push button the slider makes as its child, which slides along a
// straight track in its parent's x direction while it is dragged and tells its slider where it is
// as a value from 0 (the track's start, where it woke) to 1 (trackLength further along x).
public class UISliderThumb : UIPushButton
{
    public UIValueSlider owner;
    public Vector3 startPosition;
    public float trackLength;
    protected Plane dragPlane;
    // Factors of the fitted box's width and height.
    public Vector2 colliderScale;
    protected float halfWidth;
    protected float dragScratch;
    protected Vector3 dragPoint;
    protected Vector3 workPosition;
    protected Vector3 lastPoint;

    public float HalfWidth { get { return halfWidth; } }

    public override void Awake()
    {
        base.Awake();
        startPosition = transform.localPosition;
    }

    // A track without length (a slider without width, or with its ends inset past its middle)
    // leaves the thumb at value 0 rather than a quotient that is no number.
    bool HasTravel { get { return trackLength > 0f && !float.IsInfinity(trackLength); } }

    public float GetValue()
    {
        if (!HasTravel)
            return 0f;
        return (transform.localPosition.x - startPosition.x) / trackLength;
    }

    public void SetValue(float v)
    {
        float along = HasTravel ? trackLength * v : 0f;
        transform.localPosition = new Vector3(startPosition.x + along, startPosition.y, startPosition.z);
    }

    public void Refresh()
    {
        Start();
        ResetActiveUVs();
        RefreshUVs();
    }

    // The box is scaled only when the control fitted it just now: a collider the object brought
    // along is left as it came, and a box the fit skipped is not scaled a second time.
    public override void FitCollider()
    {
        bool fits = !deleted && geometry != null && !hidden && !keepOwnCollider;
        base.FitCollider();
        BoxCollider box = OwnBox;
        if (!fits || box == null)
            return;
        Vector3 size = box.size;
        box.size = new Vector3(size.x * colliderScale.x, size.y * colliderScale.y, ColliderDepth);
        halfWidth = box.size.x * 0.5f;
    }

    // Where the ray meets the plane through the thumb facing the camera, in the parent's space.
    public Vector3 PointOnPlane(Ray ray)
    {
        dragPlane = new Plane(transform.forward * -1f, transform.position);
        dragPlane.Raycast(ray, out dragScratch);
        Vector3 point = ray.origin + ray.direction * dragScratch;
        Transform parent = transform.parent;
        return parent != null ? parent.InverseTransformPoint(point) : point;
    }

    public override void ProcessInput(ref POINTER_INFO pointer)
    {
        base.ProcessInput(ref pointer);
        if (!controlEnabled)
            return;
        if (pointer.kind == (int)PointerEventKind.Press)
        {
            lastPoint = PointOnPlane(pointer.ray);
            return;
        }
        if (pointer.kind != (int)PointerEventKind.Drag)
            return;
        dragPoint = PointOnPlane(pointer.ray);
        dragScratch = dragPoint.x - lastPoint.x;
        lastPoint = dragPoint;
        float end = startPosition.x + (HasTravel ? trackLength : 0f);
        workPosition = transform.localPosition;
        workPosition.x = Mathf.Clamp(workPosition.x + dragScratch, startPosition.x, end);
        transform.localPosition = workPosition;
        // Past an end the pointer takes the thumb along again only within half a thumb of it.
        lastPoint.x = Mathf.Clamp(lastPoint.x, startPosition.x - halfWidth, end + halfWidth);
        if (owner != null)
            owner.SetValueFromKnob(this, GetValue());
    }

    public override void CopySelected(SpriteRoot source, ControlCopyFlags flags)
    {
        base.CopySelected(source, flags);
        UISliderThumb other = source as UISliderThumb;
        if (other == null)
            return;
        if ((flags & ControlCopyFlags.State) != 0)
        {
            startPosition = other.startPosition;
            dragPlane = other.dragPlane;
            owner = other.owner;
        }
        if ((flags & ControlCopyFlags.Settings) != 0)
        {
            trackLength = other.trackLength;
            colliderScale = other.colliderScale;
        }
    }

    public static new UISliderThumb Create(string name, Vector3 position)
    {
        return CreateSprite<UISliderThumb>(name, position, Quaternion.identity);
    }

    public static new UISliderThumb Create(string name, Vector3 position, Quaternion rotation)
    {
        return CreateSprite<UISliderThumb>(name, position, rotation);
    }
}
