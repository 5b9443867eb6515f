using OrvelEngine;

// The list's layout and clipping: items placed one after another along the axis inside the mover,
// the content length, scroll range and over-scroll allowance kept up to date, glides of existing
// items after an animated insertion or removal, the glide to the end, and after every scroll or
// layout change the choice of the items shown, clipped at the viewing area's edges, or hidden.
// The clipping pass starts from an estimate of the scroll position and walks only the items near
// the viewing area.
public partial class UIListView
{
    bool Vertical { get { return orientation == ORIENTATION.VERTICAL; } }
    bool Forward { get { return direction == DIRECTION.TtoB_LtoR; } }
    float ViewLength { get { return Vertical ? viewableAreaActual.y : viewableAreaActual.x; } }

    static float LengthOf(IUIListObject item, bool vertical)
    {
        Vector2 tl = item.TopLeftEdge(), br = item.BottomRightEdge();
        return vertical ? tl.y - br.y : br.x - tl.x;
    }

    float CrossOffset(IUIListObject item)
    {
        Vector2 tl = item.TopLeftEdge(), br = item.BottomRightEdge();
        float w = viewableAreaActual.x, h = viewableAreaActual.y;
        switch (alignment)
        {
            case ALIGNMENT.LEFT_TOP:
                return Vertical ? -w / 2f - tl.x : h / 2f - tl.y;
            case ALIGNMENT.RIGHT_BOTTOM:
                return Vertical ? w / 2f - br.x : -h / 2f - br.y;
            default:
                return 0f;
        }
    }

    Vector3 Place(float along, float cross)
    {
        return Vertical ? new Vector3(cross, along, 0f) : new Vector3(along, cross, 0f);
    }

    public void RelayoutItems() { LayOut(true); }
    public void RepositionItems() { LayOut(false); }

    void LayOut(bool measure)
    {
        if (itemTweens.Count > 0)
        {
            YqAnimation[] running = itemTweens.ToArray();
            itemTweens.Clear();
            for (int i = 0; i < running.Length; ++i)
            {
                running[i].endDelegate = null;
                running[i].End();
            }
            scrollTween = null;
            if (blockInputWhileEasing && UIManager.Exists)
                UIManager.instance.UnlockInput();
        }
        contentExtent = 0f;
        float spacing = itemSpacingActual;
        float pad = (spacingAtEnds ? spacing : 0f) + extraEndSpacingActual;
        float w = viewableAreaActual.x, h = viewableAreaActual.y;
        float cursor = Vertical ? (Forward ? h / 2f - pad : -h / 2f + pad) : (Forward ? -w / 2f + pad : w / 2f - pad);
        YqInterpolator easing = YqAnimation.PickEasing(positionEasingType);
        for (int i = 0; i < items.Count; ++i)
        {
            IUIListObject item = items[i];
            if (measure)
            {
                item.ComputeExtents();
                item.UpdateCollider();
            }
            Vector2 tl = item.TopLeftEdge(), br = item.BottomRightEdge();
            float length = LengthOf(item, Vertical);
            float along;
            if (Vertical)
                along = Forward ? cursor - tl.y : cursor - br.y;
            else
                along = Forward ? cursor - tl.x : cursor - br.x;
            Vector3 target = Place(along, CrossOffset(item));
            if (animateLayout && !newItems.Contains(item))
            {
                YqAnimation glide = YqAnimPosition.RunTo(item.gameObject, YqAnimation.VALUE_MODE.Absolute, target, easing,
                    positionEaseDuration, positionEaseDelay, null, OnItemTweenDone);
                itemTweens.Add(glide);
            }
            else
                item.transform.localPosition = target;
            contentExtent += length + spacing;
            bool growsDown = Vertical ? Forward : !Forward;
            cursor += growsDown ? -(length + spacing) : length + spacing;
            item.Index = i;
        }
        if (!spacingAtEnds && items.Count > 0)
            contentExtent -= spacing;
        UpdateContentExtent(0f);
        ClipItems();
        if (itemTweens.Count > 0 && blockInputWhileEasing && UIManager.Exists)
            UIManager.instance.LockInput();
        animateLayout = false;
    }

    public void PositionNewItems()
    {
        float added = 0f;
        float spacing = itemSpacingActual;
        float extra = extraEndSpacingActual;
        float s0 = spacingAtEnds ? spacing : 0f;
        float w = viewableAreaActual.x, h = viewableAreaActual.y;
        for (int n = 0; n < newItems.Count; ++n)
        {
            if (newItems[n] == null)
                continue;
            int i = newItems[n].Index;
            if (i < 0 || i >= items.Count)
                continue;
            IUIListObject item = items[i];
            item.ComputeExtents();
            item.UpdateCollider();
            Vector2 tl = item.TopLeftEdge(), br = item.BottomRightEdge();
            float along;
            if (i > 0)
            {
                IUIListObject q = items[i - 1];
                Vector3 pq = q.transform.localPosition;
                Vector2 tlq = q.TopLeftEdge(), brq = q.BottomRightEdge();
                if (Vertical)
                    along = Forward ? pq.y + brq.y - spacing - tl.y : pq.y + tlq.y + spacing - br.y;
                else
                    along = Forward ? pq.x + brq.x + spacing - tl.x : pq.x + tlq.x - spacing - br.x;
            }
            else if (Vertical)
                along = Forward ? h / 2f - tl.y - s0 - extra : -h / 2f - br.y + s0 + extra;
            else
                along = Forward ? -w / 2f - tl.x + s0 + extra : w / 2f - br.x - s0 - extra;
            item.transform.localPosition = Place(along, CrossOffset(item));
            added += LengthOf(item, Vertical) + (i > 0 ? spacing : 0f);
        }
        // With gaps at the ends the content holds one gap per item.
        if (spacingAtEnds && newItems.Count > 0 && items.Count > 0 && newItems.Contains(items[0]))
            added += spacing;
        newItems.Clear();
        UpdateContentExtent(added);
        ClipItems();
    }

    // The space around the content beyond what contentExtent holds: the gap before the first
    // item (contentExtent already counts one gap per item) and the extra space at both ends.
    float EndSpace { get { return (spacingAtEnds ? itemSpacingActual : 0f) + 2f * extraEndSpacingActual; } }

    public void UpdateContentExtent(float added)
    {
        float old = scrollRange;
        contentExtent += added;
        scrollRange = contentExtent + EndSpace - ViewLength;
        float p;
        if (scrollRange > 0f)
        {
            overscrollAllowance = ViewLength / scrollRange * 0.5f;
            p = old > 0f ? old * scrollPosition / scrollRange : Mathf.Clamp01(scrollPosition);
        }
        else
        {
            // Everything fits: nothing scrolls and the content stays at its first end.
            overscrollAllowance = 0f;
            p = 0f;
        }
        if (easeToEnd && p < 1f && scrollRange > 0f)
        {
            YqAnimPosition tween = YqAnimPosition.RunTo(gameObject, YqAnimation.VALUE_MODE.Relative, Vector3.zero,
                GlideToEnd, positionEaseDuration, positionEaseDelay, null, OnItemTweenDone);
            tween.Data = new Vector2(p, 1f - p);
            scrollTween = tween;
            itemTweens.Add(tween);
        }
        else
            ScrollToPositionInternal(Mathf.Clamp01(p));
        easeToEnd = false;
    }

    float GlideToEnd(float t, float start, float delta, float d)
    {
        YqAnimation tween = scrollTween;
        if (tween != null && tween.Data is Vector2)
        {
            Vector2 span = (Vector2)tween.Data;
            // Easing curves such as the exponential ones stop just short of their end: the glide
            // lands on the end itself.
            if (t >= d)
            {
                scrollTween = null;
                ScrollToPositionInternal(span.x + span.y);
            }
            else
                ScrollToPositionInternal(YqAnimation.PickEasing(positionEasingType)(t, span.x, span.y, d));
        }
        return start;
    }

    protected void OnItemTweenDone(YqAnimation tween)
    {
        if (tween == scrollTween && tween.Data is Vector2)
        {
            Vector2 span = (Vector2)tween.Data;
            scrollTween = null;
            ScrollToPositionInternal(span.x + span.y);
        }
        itemTweens.Remove(tween);
        if (itemTweens.Count == 0 && blockInputWhileEasing && UIManager.Exists)
            UIManager.instance.UnlockInput();
    }

    public bool Gliding { get { return itemTweens.Count > 0; } }

    // ---- Clipping ----

    float Trailing(IUIListObject item)
    {
        Vector3 p = item.transform.localPosition;
        if (Vertical)
            return Forward ? p.y + item.BottomRightEdge().y : p.y + item.TopLeftEdge().y;
        return Forward ? p.x + item.BottomRightEdge().x : p.x + item.TopLeftEdge().x;
    }

    bool BeyondNear(float trailing, float near)
    {
        return Vertical ? (Forward ? trailing > near : trailing < near) : (Forward ? trailing < near : trailing > near);
    }

    bool InsideFar(float trailing, float far)
    {
        return Vertical ? (Forward ? trailing > far : trailing < far) : (Forward ? trailing < far : trailing > far);
    }

    static void Show(IUIListObject item)
    {
        if (!item.gameObject.activeInHierarchy)
            item.gameObject.SetActive(true);
        item.Hide(false);
    }

    static void HideItem(IUIListObject item)
    {
        item.Hide(true);
        if (!item.IsHidden())
            item.gameObject.SetActive(false);
    }

    public void ClipItems()
    {
        if (mover == null || items.Count == 0 || !clipContents || !gameObject.activeInHierarchy)
            return;
        Vector3 m = mover.transform.localPosition;
        float w = viewableAreaActual.x, h = viewableAreaActual.y;
        float top = h / 2f - m.y, bottom = -h / 2f - m.y, left = -w / 2f - m.x, right = w / 2f - m.x;
        float near = Vertical ? (Forward ? top : bottom) : (Forward ? left : right);
        float far = Vertical ? (Forward ? bottom : top) : (Forward ? right : left);

        int s = (int)((items.Count - 1) * Mathf.Clamp01(scrollPosition));
        int first = -1;
        if (BeyondNear(Trailing(items[s]), near))
        {
            while (s < items.Count && BeyondNear(Trailing(items[s]), near))
                ++s;
            first = s < items.Count ? s : -1;
        }
        else
        {
            while (s >= 0 && !BeyondNear(Trailing(items[s]), near))
                --s;
            first = s + 1;
        }
        if (first < 0)
            return;

        IUIListObject firstItem = items[first];
        shownScratch.Add(firstItem);
        Show(firstItem);
        firstItem.SetClippingRect(clippingRect);
        if (InsideFar(Trailing(firstItem), far))
        {
            for (int i = first + 1; i < items.Count; ++i)
            {
                IUIListObject item = items[i];
                Show(item);
                shownScratch.Add(item);
                if (InsideFar(Trailing(item), far))
                    item.Clipped = false;
                else
                {
                    item.SetClippingRect(clippingRect);
                    break;
                }
            }
        }

        int f = shownScratch[0].Index, l = shownScratch[shownScratch.Count - 1].Index;
        if (shownItems.Count > 0)
        {
            if (l < shownItems[0].Index || shownItems[shownItems.Count - 1].Index < f)
            {
                for (int i = 0; i < shownItems.Count; ++i)
                    HideItem(shownItems[i]);
            }
            else
            {
                for (int i = 0; i < shownItems.Count && shownItems[i].Index < f; ++i)
                    HideItem(shownItems[i]);
                for (int i = shownItems.Count - 1; i >= 0 && shownItems[i].Index > l; --i)
                    HideItem(shownItems[i]);
            }
        }
        System.Collections.Generic.List<IUIListObject> swap = shownItems;
        shownItems = shownScratch;
        shownScratch = swap;
        shownScratch.Clear();
    }
}
