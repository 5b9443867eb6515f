using System.Collections.Generic;
using OrvelEngine;

// The reference each axis of a screen position is measured from.
[System.Serializable]
public class ScreenAnchorReference
{
    public enum SCREEN_X_REF { X_UNCHANGED, X_FROM_LEFT, X_FROM_RIGHT, X_FROM_CENTRE, X_FROM_OBJECT }
    public enum SCREEN_Y_REF { Y_UNCHANGED, Y_FROM_TOP, Y_FROM_BOTTOM, Y_FROM_CENTRE, Y_FROM_OBJECT }

    ScreenAnchoring owner;
    public SCREEN_X_REF horizontal = SCREEN_X_REF.X_FROM_LEFT;
    public SCREEN_Y_REF vertical = SCREEN_Y_REF.Y_FROM_TOP;

    public ScreenAnchorReference(ScreenAnchoring owner) { this.owner = owner; }

    public ScreenAnchorReference(ScreenAnchoring owner, ScreenAnchorReference other)
    {
        this.owner = owner;
        CopyFrom(other);
    }

    public ScreenAnchoring Owner { get { return owner; } }

    public bool SameAs(ScreenAnchorReference other)
    {
        return other != null && other.horizontal == horizontal && other.vertical == vertical;
    }

    public void CopyFrom(ScreenAnchorReference other)
    {
        if (other == null)
            return;
        horizontal = other.horizontal;
        vertical = other.vertical;
    }
}

// Keeps its object at a position given in screen pixels, each axis measured from an edge, the centre
// or another object's screen position.
public class ScreenAnchoring : MonoBehaviour, ICameraSized
{
    // The message the object's scripts get after every move.
    public const string MovedMessage = "OnScreenAnchorMoved";

    public Camera renderCamera;
    public ScreenAnchorReference reference;
    public Transform relativeObject;
    public Vector3 screenPos = new Vector3(0f, 0f, 1f);
    public bool keepWorldDepth;
    public bool positionParentsFirst = true;
    protected float screenWidth;
    protected float screenHeight;
    protected bool started;
    protected bool cameraReady;

    public virtual void SetCamera()
    {
        TakeMainCameraIfNone();
        SetCameraTo(renderCamera);
    }

    // An anchoring kept across a scene load outlives the camera of the scene it was placed in, and
    // a destroyed camera reads as none: an anchoring without a living camera takes the current
    // main camera (and its pixel size) when it is placed, as start-up does, so the object lands on
    // the screen that shows rather than nowhere. False when there is no main camera either.
    bool TakeMainCameraIfNone()
    {
        if (renderCamera != null)
            return false;
        Camera main = Camera.main;
        if (main == null)
            return false;
        renderCamera = main;
        screenWidth = main.pixelWidth;
        screenHeight = main.pixelHeight;
        return true;
    }

    // After a level load the anchoring whose camera went with the old scene takes the new main
    // camera and places itself again.
    void OnLevelWasLoaded(int level)
    {
        if (started && cameraReady && TakeMainCameraIfNone())
            SetCameraTo(renderCamera);
    }

    public virtual void SetCameraTo(Camera c)
    {
        if (c == null || !enabled)
            return;
        renderCamera = c;
        screenWidth = c.pixelWidth;
        screenHeight = c.pixelHeight;
        if (positionParentsFirst)
            ApplyScreenPositionWithParents();
        else
            ApplyScreenPosition();
    }

    public virtual Camera RenderCamera { get { return renderCamera; } set { SetCameraTo(value); } }

    public virtual void EditorRefreshSelected() { if (Application.isPlaying) return; }
    public virtual void EditorRefresh() { if (Application.isPlaying) return; }
    public virtual void CheckEditorChanges() { if (Application.isPlaying) return; }

    void Start() { Initialize(); }

    public void Initialize()
    {
        if (started)
            return;
        started = true;
        ICameraSized sized = GetComponent(typeof(SpriteRoot)) as ICameraSized;
        if (sized != null)
            renderCamera = sized.RenderCamera;
        if (renderCamera == null)
            renderCamera = Camera.main;
        if (reference == null)
            reference = new ScreenAnchorReference(this);
        else if (reference.Owner != this)
            reference = new ScreenAnchorReference(this, reference);
    }

    public bool Started { get { return started; } }

    public void SetCameraInternal()
    {
        if (cameraReady)
            return;
        CacheCameraSize();
        ApplyScreenPositionWithParents();
    }

    void CacheCameraSize()
    {
        if (cameraReady)
            return;
        cameraReady = true;
        if (renderCamera != null)
        {
            screenWidth = renderCamera.pixelWidth;
            screenHeight = renderCamera.pixelHeight;
        }
    }

    // Places the chain of relative objects from its far end; a chain that loops back is reported
    // once and this object is placed alone.
    public void ApplyScreenPositionWithParents()
    {
        if (!cameraReady)
        {
            // The first positioning places the chain itself.
            SetCameraInternal();
            return;
        }
        if (!IsReferenceChainAcyclic())
        {
            Debug.LogError("Screen anchoring of '" + name + "' is measured from a chain of objects that loops", this);
            ApplyScreenPosition();
            return;
        }
        var chain = new List<ScreenAnchoring>();
        for (ScreenAnchoring a = RelativeAnchoring(this); a != null; a = RelativeAnchoring(a))
            chain.Add(a);
        for (int i = chain.Count - 1; i >= 0; --i)
        {
            chain[i].CacheCameraSize();
            chain[i].ApplyScreenPosition();
        }
        ApplyScreenPosition();
    }

    static ScreenAnchoring RelativeAnchoring(ScreenAnchoring a)
    {
        if (a.relativeObject == null)
            return null;
        return a.relativeObject.GetComponent<ScreenAnchoring>();
    }

    public void ApplyScreenPosition()
    {
        if (!started)
            return;
        TakeMainCameraIfNone();
        if (keepWorldDepth && renderCamera != null)
        {
            Plane p = new Plane(renderCamera.transform.forward, renderCamera.transform.position);
            screenPos.z = p.GetDistanceToPoint(transform.position);
        }
        Vector3 world = ScreenPosToWorld(screenPos);
        if (keepWorldDepth)
            transform.position = new Vector3(world.x, world.y, transform.position.z);
        else
            transform.position = world;
        SendMessage(MovedMessage, SendMessageOptions.ReceiverOptional);
    }

    public void SetScreenPos(Vector3 pos)
    {
        screenPos = pos;
        ApplyScreenPosition();
    }

    public void SetScreenPos(float x, float y, float z) { SetScreenPos(new Vector3(x, y, z)); }

    public void SetScreenPosFromWorld(Vector3 world)
    {
        TakeMainCameraIfNone();
        if (renderCamera == null)
            return;
        Vector3 q = renderCamera.WorldToScreenPoint(world);
        float w = renderCamera.pixelWidth, h = renderCamera.pixelHeight;
        ScreenAnchorReference r = Reference;
        switch (r.horizontal)
        {
            case ScreenAnchorReference.SCREEN_X_REF.X_FROM_LEFT: screenPos.x = q.x; break;
            case ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT: screenPos.x = q.x - w; break;
            case ScreenAnchorReference.SCREEN_X_REF.X_FROM_CENTRE: screenPos.x = q.x - w * 0.5f; break;
            case ScreenAnchorReference.SCREEN_X_REF.X_FROM_OBJECT:
                if (relativeObject != null)
                    screenPos.x = q.x - renderCamera.WorldToScreenPoint(relativeObject.position).x;
                break;
        }
        switch (r.vertical)
        {
            case ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_TOP: screenPos.y = q.y - h; break;
            case ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_BOTTOM: screenPos.y = q.y; break;
            case ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_CENTRE: screenPos.y = q.y - h * 0.5f; break;
            case ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_OBJECT:
                if (relativeObject != null)
                    screenPos.y = q.y - renderCamera.WorldToScreenPoint(relativeObject.position).y;
                break;
        }
        screenPos.z = q.z;
        if (positionParentsFirst)
            ApplyScreenPositionWithParents();
        else
            ApplyScreenPosition();
    }

    ScreenAnchorReference Reference
    {
        get
        {
            if (reference == null)
                reference = new ScreenAnchorReference(this);
            return reference;
        }
    }

    public Vector3 ScreenPosToWorld(Vector3 s)
    {
        if (!cameraReady)
            SetCameraInternal();
        TakeMainCameraIfNone();
        if (renderCamera == null)
        {
            Debug.LogError("Screen anchoring of '" + name + "' has no camera to place it", this);
            return transform.position;
        }
        Vector3 cur = renderCamera.WorldToScreenPoint(transform.position);
        ScreenAnchorReference r = Reference;
        float x, y;
        switch (r.horizontal)
        {
            case ScreenAnchorReference.SCREEN_X_REF.X_UNCHANGED: x = cur.x; break;
            case ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT: x = screenWidth + s.x; break;
            case ScreenAnchorReference.SCREEN_X_REF.X_FROM_CENTRE: x = screenWidth * 0.5f + s.x; break;
            case ScreenAnchorReference.SCREEN_X_REF.X_FROM_OBJECT:
                x = relativeObject != null ? renderCamera.WorldToScreenPoint(relativeObject.position).x + s.x : cur.x;
                break;
            default: x = s.x; break;
        }
        switch (r.vertical)
        {
            case ScreenAnchorReference.SCREEN_Y_REF.Y_UNCHANGED: y = cur.y; break;
            case ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_TOP: y = screenHeight + s.y; break;
            case ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_CENTRE: y = screenHeight * 0.5f + s.y; break;
            case ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_OBJECT:
                y = relativeObject != null ? renderCamera.WorldToScreenPoint(relativeObject.position).y + s.y : cur.y;
                break;
            default: y = s.y; break;
        }
        return renderCamera.ScreenToWorldPoint(new Vector3(x, y, s.z));
    }

    public Vector3 ScreenPosToLocal(Vector3 s) { return transform.InverseTransformPoint(ScreenPosToWorld(s)); }
    public Vector3 ScreenPosToParentSpace(Vector3 s) { return transform.localPosition + ScreenPosToLocal(s); }

    public Vector3 GetCurrentScreenPoint()
    {
        return renderCamera != null ? renderCamera.WorldToScreenPoint(transform.position) : Vector3.zero;
    }

    public bool IsReferenceChainAcyclic()
    {
        if (relativeObject == null)
            return true;
        var visited = new List<ScreenAnchoring> { this };
        for (ScreenAnchoring a = RelativeAnchoring(this); a != null; a = RelativeAnchoring(a))
        {
            if (visited.Contains(a))
                return false;
            visited.Add(a);
        }
        return true;
    }
}
