using OrvelEngine;

// The router's two drag steps: starting a drag of the control a dragging pointer is bound to, and
// tracking it every later frame: the control follows the pointer, the object under it (found by a
// ray through it, and through the cameras behind when only the control itself is under the
// pointer) becomes its drop candidate, and the pointer's moves and release become drag events.
public partial class UIManager
{
    protected void BeginDrag(ref POINTER_INFO record)
    {
        IYqDraggable dragged = record.target as IYqDraggable;
        if (dragged == null)
            return;
        dragged.RaiseDragDrop(new YqDragDropParams((int)YqDragDropEvent.Begin, record.target, record));
        dragged.FollowPointer(record);
    }

    protected void TrackDrag(POINTER_INFO record)
    {
        IYqDraggable dragged = record.target as IYqDraggable;
        if (dragged == null)
            return;
        IUIObject target = record.target;
        dragged.FollowPointer(record);
        Transform own = target.transform;
        int dropMask = dragged.DropLayerMask;
        RaycastHit[] hits = Physics.RaycastAll(record.ray, record.rayReach, dropMask & record.layerMask);
        // The ray pointer has no slot in the tables and is tracked with its own ray only.
        if (Nearest(hits, own) < 0 && record.index >= 0 && record.index < pointerCapacity)
        {
            for (int r = 0; r < pointers.Length; ++r)
            {
                if (!RowIsLive(r) || cameras[r].camera == record.camera)
                    continue;
                POINTER_INFO behind = pointers[r][record.index];
                RaycastHit[] found = Physics.RaycastAll(behind.ray, behind.rayReach, dropMask & behind.layerMask);
                if (Nearest(found, own) >= 0)
                {
                    hits = found;
                    break;
                }
            }
        }
        int nearest = Nearest(hits, own);
        dragged.DropCandidate = nearest >= 0 ? hits[nearest].transform.gameObject : null;
        switch ((PointerEventKind)record.kind)
        {
            case PointerEventKind.Unchanged:
            case PointerEventKind.Drag:
                dragged.RaiseDragDrop(new YqDragDropParams((int)YqDragDropEvent.Update, target, record));
                break;
            case PointerEventKind.Release:
                dragged.RaiseDragDrop(new YqDragDropParams((int)YqDragDropEvent.Dropped, target, record));
                break;
        }
    }

    // The nearest hit that is not the dragged control's own (the first on ties); -1 when none.
    static int Nearest(RaycastHit[] hits, Transform own)
    {
        int best = -1;
        for (int i = 0; i < hits.Length; ++i)
        {
            if (hits[i].transform == own)
                continue;
            if (best < 0 || hits[i].distance < hits[best].distance)
                best = i;
        }
        return best;
    }
}
