using OrvelEngine;

// The list's motion: one number, the scroll position (0 the first end, 1 the last), places the
// mover. Drags move it by the distance the pointer travels on the list's plane; a release hands
// the last drag speed to a momentum that decays every frame; pulling past an end meets growing
// resistance and springs back; a snap glides to the item nearest to where the momentum would stop;
// the wheel steps it; a coupled slider mirrors it; scroll-to requests glide with an easing curve.
// A list whose content fits (no positive scroll range) does not scroll at all.
public partial class UIListView
{
    protected bool isScrolling;
    protected bool noTouch = true;
    protected bool dragged;
    protected float dragVelocity;
    protected float scrollDelta;
    protected float velocityLerpFactor;
    protected float lowVelocityLog = -4f;
    protected double lastRealTime;
    protected float frameTime;
    protected float sampleTimer;
    protected bool autoScrolling;
    protected float autoStart, autoTarget, autoDelta, autoDuration, autoElapsed;
    protected YqInterpolator scrollInterpolator;

    const float SpringTime = 0.166f;
    const float StopSpeed = 0.0001f;

    public bool IsScrolling { get { return isScrolling; } }
    public bool AutoScrolling { get { return autoScrolling; } }
    public float ScrollDelta { get { return scrollDelta; } }
    public float FrameTime { get { return frameTime; } }

    bool CanScroll { get { return scrollRange > 0f; } }

    public float ScrollPosition
    {
        get { return scrollPosition; }
        set { ScrollToPosition(value); }
    }

    public void ScrollToPositionInternal(float position)
    {
        if (float.IsNaN(position) || float.IsInfinity(position) || mover == null)
            return;
        float offset = scrollRange > 0f ? scrollRange : 0f;
        Vector3 at;
        if (orientation == ORIENTATION.VERTICAL)
            at = Vector3.up * ((direction == DIRECTION.TtoB_LtoR ? 1f : -1f) * offset * position);
        else
            at = Vector3.right * ((direction == DIRECTION.TtoB_LtoR ? -1f : 1f) * offset * position);
        mover.transform.localPosition = at;
        scrollPosition = position;
        ClipItems();
        if (slider != null && scrollRange > 0f)
            slider.Value = scrollPosition;
    }

    public void ScrollToPosition(float position)
    {
        dragVelocity = 0f;
        scrollDelta = 0f;
        isScrolling = false;
        autoScrolling = false;
        ScrollToPositionInternal(position);
    }

    protected void OnSliderChanged(IUIObject control)
    {
        if (!CanScroll)
        {
            if (slider.Value > 0f)
                slider.Value = 0f;
            return;
        }
        ScrollToPositionInternal(slider.Value);
    }

    protected void OnSliderInput(ref POINTER_INFO pointer)
    {
        if (snap && (pointer.kind == (int)PointerEventKind.Tap || pointer.kind == (int)PointerEventKind.Release
            || pointer.kind == (int)PointerEventKind.ReleaseAway))
            SnapToNearest();
    }

    public void OnInput(POINTER_INFO pointer)
    {
        if (!controlEnabled)
        {
            PassOn(pointer);
            return;
        }
        TapTest(ref pointer);
        if (inputDelegate != null)
            inputDelegate(ref pointer);
        switch ((PointerEventKind)pointer.kind)
        {
            case PointerEventKind.Unchanged:
                if (pointer.down)
                    ScrollByDrag(pointer);
                break;
            case PointerEventKind.Drag:
                if (!pointer.stillTap)
                    ScrollByDrag(pointer);
                break;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
            case PointerEventKind.ReleaseAway:
                OnPointerReleased();
                break;
        }
        if (scrollWheelFactor != 0f)
            EntryWheel(pointer);
        PassOn(pointer);
    }

    // A pointer that moved farther than the list's drag threshold since its press is no tap: its
    // tap becomes a release. Entries test their records against the list's threshold too.
    public void TapTest(ref POINTER_INFO pointer)
    {
        if ((pointer.position - pointer.pressPosition).sqrMagnitude > dragThreshold * dragThreshold)
        {
            pointer.stillTap = false;
            if (pointer.kind == (int)PointerEventKind.Tap)
                pointer.kind = (int)PointerEventKind.Release;
        }
        else
            pointer.stillTap = true;
    }

    // What a disabled entry still does for its list: drags scroll it and releases end the drag.
    public void DisabledEntryInput(POINTER_INFO pointer)
    {
        PointerEventKind kind = (PointerEventKind)pointer.kind;
        if ((kind == PointerEventKind.Unchanged && pointer.down) || (kind == PointerEventKind.Drag && !pointer.stillTap))
            ScrollByDrag(pointer);
        else if (kind == PointerEventKind.Release || kind == PointerEventKind.Tap || kind == PointerEventKind.ReleaseAway)
            OnPointerReleased();
    }

    // Wheel input over the list or an entry scrolls it, unless it comes from the ray source.
    public void EntryWheel(POINTER_INFO pointer)
    {
        if (pointer.moveDelta.z != 0f && pointer.source != (int)PointerSource.Ray)
            ScrollWheel(pointer.moveDelta.z);
    }

    void PassOn(POINTER_INFO pointer) { ControlSupport.PassToHolder(holder, ref pointer); }

    public void ScrollByDrag(POINTER_INFO pointer)
    {
        if (!touchScroll || !controlEnabled)
            return;
        autoScrolling = false;
        if (Mathf.Approximately(pointer.moveDelta.sqrMagnitude, 0f))
        {
            scrollDelta = 0f;
            return;
        }
        dragged = true;
        noTouch = false;
        if (!CanScroll)
            return;
        Plane plane = new Plane(-mover.transform.forward, mover.transform.position);
        float da, db;
        plane.Raycast(pointer.ray, out da);
        plane.Raycast(pointer.previousRay, out db);
        Vector3 a = transform.InverseTransformPoint(pointer.ray.origin + pointer.ray.direction * da);
        Vector3 b = transform.InverseTransformPoint(pointer.previousRay.origin + pointer.previousRay.direction * db);
        Vector3 d = a - b;
        scrollDelta = orientation == ORIENTATION.VERTICAL ? d.y / scrollRange : -d.x / scrollRange;
        float n = scrollPosition + scrollDelta;
        if (n > 1f)
            scrollDelta *= Mathf.Clamp01(1f - (n - 1f) / overscrollAllowance);
        else if (n < 0f)
            scrollDelta *= Mathf.Clamp01(1f + n / overscrollAllowance);
        if (direction == DIRECTION.BtoT_RtoL)
            scrollDelta = -scrollDelta;
        ScrollToPositionInternal(scrollPosition + scrollDelta);
        isScrolling = true;
    }

    public void OnPointerReleased()
    {
        noTouch = true;
        if (dragVelocity != 0f)
            scrollDelta = dragVelocity;
        dragVelocity = 0f;
        if (snap && dragged)
            SnapToNearest();
        dragged = false;
    }

    public void ScrollWheel(float delta)
    {
        if (!CanScroll)
            return;
        if (direction == DIRECTION.BtoT_RtoL)
            delta = -delta;
        ScrollToPosition(Mathf.Clamp01(scrollPosition - delta * scrollWheelFactor / scrollRange));
    }

    public virtual void Update()
    {
        if (newItems.Count > 0)
            PlacePending();
        double now = KitClock.Monotonic;
        frameTime = (float)(now - lastRealTime);
        lastRealTime = now;
        sampleTimer += frameTime;
        if (transform.position != cachedPosition || Quaternion.Dot(transform.rotation, cachedRotation) <= 0.999999f
            || transform.lossyScale != cachedScale)
        {
            cachedPosition = transform.position;
            cachedRotation = transform.rotation;
            cachedScale = transform.lossyScale;
            UpdateClippingRect();
            if (clipWhenMoving)
                ClipItems();
        }
        if (itemTweens.Count > 0)
            ClipItems();

        if (!noTouch && sampleTimer >= velocitySampleInterval)
        {
            dragVelocity = Mathf.Lerp(dragVelocity, scrollDelta, velocityLerpFactor);
            scrollDelta = 0f;
            sampleTimer = sampleTimer % velocitySampleInterval;
        }

        if (isScrolling && noTouch && !autoScrolling)
        {
            scrollDelta -= scrollDelta * scrollDecelCoef;
            if (scrollPosition < 0f)
            {
                scrollPosition -= scrollPosition * (frameTime / SpringTime);
                scrollDelta *= Mathf.Clamp01(1f + scrollPosition / overscrollAllowance);
            }
            else if (scrollPosition > 1f)
            {
                scrollPosition -= (scrollPosition - 1f) * (frameTime / SpringTime);
                scrollDelta *= Mathf.Clamp01(1f - (scrollPosition - 1f) / overscrollAllowance);
            }
            if (Mathf.Abs(scrollDelta) < StopSpeed)
            {
                scrollDelta = 0f;
                if (scrollPosition > -StopSpeed && scrollPosition < StopSpeed)
                    scrollPosition = Mathf.Clamp01(scrollPosition);
            }
            ScrollToPositionInternal(scrollPosition + scrollDelta);
            if (scrollPosition >= 0f && scrollPosition <= 1.001f && scrollDelta == 0f)
                isScrolling = false;
        }
        else if (autoScrolling)
        {
            autoElapsed += frameTime;
            if (autoElapsed < autoDuration)
                scrollPosition = scrollInterpolator(autoElapsed, autoStart, autoDelta, autoDuration);
            else
            {
                autoScrolling = false;
                scrollPosition = autoTarget;
            }
            ScrollToPositionInternal(scrollPosition);
        }
    }

    public void ScrollToIndex(int index, float seconds) { ScrollToIndex(index, seconds, scrollEasingType); }

    public void ScrollToIndex(int index, float seconds, int easing)
    {
        if (index < 0 || index >= items.Count)
            return;
        ScrollToEntry(items[index], seconds, easing);
    }

    public void ScrollToEntry(IUIListObject item, float seconds) { ScrollToEntry(item, seconds, scrollEasingType); }

    public void ScrollToEntry(IUIListObject item, float seconds, int easing)
    {
        scrollTarget = item;
        if (newItems.Count > 0)
            PlacePending();
        autoTarget = CanScroll ? Mathf.Clamp01(PositionOf(item.transform.localPosition)) : 0f;
        scrollInterpolator = YqAnimation.PickEasing(easing);
        autoStart = scrollPosition;
        autoDelta = autoTarget - autoStart;
        autoDuration = seconds;
        autoElapsed = 0f;
        autoScrolling = true;
        scrollDelta = 0f;
        isScrolling = false;
        if (itemEvent != null)
            itemEvent(item);
    }

    // The scroll position that brings an item's local position to the first end.
    float PositionOf(Vector3 p)
    {
        if (orientation == ORIENTATION.VERTICAL)
            return (direction == DIRECTION.TtoB_LtoR ? -p.y : p.y) / scrollRange;
        return (direction == DIRECTION.TtoB_LtoR ? p.x : -p.x) / scrollRange;
    }

    public void SnapToNearest()
    {
        if (items.Count == 0)
            return;
        float predicted, duration;
        if (Mathf.Approximately(scrollDelta, 0f))
        {
            predicted = scrollPosition;
            duration = minSnapDuration;
        }
        else
        {
            predicted = scrollPosition + scrollDelta / scrollDecelCoef;
            float v = Mathf.Abs(scrollDelta);
            float frames = (lowVelocityLog - Mathf.Log10(v)) / Mathf.Log10((v - v * scrollDecelCoef) / v);
            duration = Mathf.Max(minSnapDuration, Time.fixedDeltaTime * frames);
            // Stored settings may give no decay (0) or a full stop (1): the glide then takes the
            // shortest snap time.
            if (float.IsNaN(duration) || float.IsInfinity(duration))
                duration = minSnapDuration;
        }
        if (!CanScroll)
        {
            ScrollToIndex(0, duration);
            return;
        }
        if (predicted >= 1f)
        {
            ScrollToIndex(items.Count - 1, duration);
            return;
        }
        if (predicted <= 0f || float.IsNaN(predicted))
        {
            ScrollToIndex(0, duration);
            return;
        }
        int s = (int)Mathf.Clamp((items.Count - 1) * predicted, 0f, items.Count - 1);
        float best = SnapDistance(s, predicted);
        int step = -1;
        if (s + 1 < items.Count && SnapDistance(s + 1, predicted) < best)
        {
            ++s;
            best = SnapDistance(s, predicted);
            step = 1;
        }
        while (s + step >= 0 && s + step < items.Count)
        {
            float next = SnapDistance(s + step, predicted);
            if (next >= best)
                break;
            best = next;
            s += step;
        }
        ScrollToEntry(items[s], duration, scrollEasingType);
    }

    float SnapDistance(int index, float predicted)
    {
        Vector3 p = items[index].transform.localPosition;
        if (orientation == ORIENTATION.VERTICAL)
            return Mathf.Abs(predicted + (direction == DIRECTION.TtoB_LtoR ? 1f : -1f) * p.y / scrollRange);
        return Mathf.Abs(predicted + (direction == DIRECTION.TtoB_LtoR ? -1f : 1f) * p.x / scrollRange);
    }

    // The glide the last snap or scroll-to started: target and duration.
    public float GlideTarget { get { return autoTarget; } }
    public float GlideDuration { get { return autoDuration; } }
}
