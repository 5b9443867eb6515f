using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // A list whose momentum a test can set, as a release would.
    public class CoastingList : UIListView
    {
        public void Coast(float perFrame)
        {
            scrollDelta = perFrame;
            isScrolling = true;
        }
    }

    // Scrolling lists of toggle entries without a pointer: layout along either axis in either
    // order, the derived lengths, the items and the selection, removal glides, clipping, and the
    // scroll position's motion stepped over real frames.
    [TestFixture]
    public class ListViewTests : HeadlessCameraFixture
    {
        UIManager router;
        int changes;

        [SetUp]
        public void MakeRouter()
        {
            EngineProbe.RunFrames(1, 0.01f);
            GameObject go = new GameObject("router");
            made.Add(go);
            router = go.AddComponent<UIManager>();
            router.cameras[0].camera = cam;
            changes = 0;
        }

        T List<T>(UIListView.ORIENTATION orientation, Vector2 area) where T : UIListView
        {
            GameObject go = new GameObject("list");
            made.Add(go);
            go.SetActive(false);
            T list = go.AddComponent<T>();
            list.orientation = orientation;
            list.viewableArea = area;
            list.itemSpacing = 0.1f;
            list.renderCamera = cam;
            go.SetActive(true);
            list.Start();
            list.AddChangeHandler(c => ++changes);
            return list;
        }

        UIListView List(UIListView.ORIENTATION orientation, Vector2 area) { return List<UIListView>(orientation, area); }

        UIToggleButton Entry(float w, float h, string name = "entry")
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            go.SetActive(false);
            UIToggleButton e = go.AddComponent<UIToggleButton>();
            e.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            e.width = w;
            e.height = h;
            go.SetActive(true);
            e.Start();
            return e;
        }

        static float Along(UIListView list, IUIListObject item)
        {
            Vector3 p = item.transform.localPosition;
            return list.orientation == UIListView.ORIENTATION.VERTICAL ? p.y : p.x;
        }

        static float Across(UIListView list, IUIListObject item)
        {
            Vector3 p = item.transform.localPosition;
            return list.orientation == UIListView.ORIENTATION.VERTICAL ? p.x : p.y;
        }

        // Three entries 1 long and 2 wide in an area 2 long and 4 wide, spacing 0.1.
        [TestCase(UIListView.ORIENTATION.VERTICAL, UIListView.DIRECTION.TtoB_LtoR, true, UIListView.ALIGNMENT.CENTER, 0.4f, -1.1f, 0f, 3.3f)]
        [TestCase(UIListView.ORIENTATION.VERTICAL, UIListView.DIRECTION.TtoB_LtoR, false, UIListView.ALIGNMENT.LEFT_TOP, 0.5f, -1.1f, -1f, 3.2f)]
        [TestCase(UIListView.ORIENTATION.VERTICAL, UIListView.DIRECTION.BtoT_RtoL, true, UIListView.ALIGNMENT.RIGHT_BOTTOM, -0.4f, 1.1f, 1f, 3.3f)]
        [TestCase(UIListView.ORIENTATION.HORIZONTAL, UIListView.DIRECTION.TtoB_LtoR, true, UIListView.ALIGNMENT.LEFT_TOP, -0.4f, 1.1f, 1f, 3.3f)]
        [TestCase(UIListView.ORIENTATION.HORIZONTAL, UIListView.DIRECTION.BtoT_RtoL, false, UIListView.ALIGNMENT.RIGHT_BOTTOM, 0.5f, -1.1f, -1f, 3.2f)]
        [TestCase(UIListView.ORIENTATION.HORIZONTAL, UIListView.DIRECTION.TtoB_LtoR, true, UIListView.ALIGNMENT.CENTER, -0.4f, 1.1f, 0f, 3.3f)]
        public void ItemsAreLaidOutAlongTheAxis(UIListView.ORIENTATION orientation, UIListView.DIRECTION direction, bool ends,
            UIListView.ALIGNMENT alignment, float first, float step, float cross, float extent)
        {
            bool vertical = orientation == UIListView.ORIENTATION.VERTICAL;
            GameObject go = new GameObject("list");
            made.Add(go);
            go.SetActive(false);
            UIListView list = go.AddComponent<UIListView>();
            list.orientation = orientation;
            list.direction = direction;
            list.alignment = alignment;
            list.spacingAtEnds = ends;
            list.itemSpacing = 0.1f;
            list.viewableArea = vertical ? new Vector2(4, 2) : new Vector2(2, 4);
            list.renderCamera = cam;
            go.SetActive(true);
            for (int i = 0; i < 3; ++i)
                list.AddItem(vertical ? Entry(2, 1) : Entry(1, 2));
            float[] incremental = new float[3];
            for (int i = 0; i < 3; ++i)
            {
                incremental[i] = Along(list, list.GetItem(i));
                Assert.AreEqual(first + i * step, incremental[i], 1e-4f, "item " + i);
                Assert.AreEqual(cross, Across(list, list.GetItem(i)), 1e-4f);
            }
            Assert.AreEqual(extent, list.ContentExtent, 1e-4f);
            // The end gap is counted once: the last item stops one spacing from the far edge.
            Assert.AreEqual(extent + (ends ? 0.1f : 0f) - 2f, list.ScrollRange, 1e-4f);
            Assert.AreEqual(0.5f * 2f / list.ScrollRange, list.OverscrollAllowance, 1e-4f);
            list.RelayoutItems();
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(incremental[i], Along(list, list.GetItem(i)), 1e-4f, "a full pass agrees");
            Assert.AreEqual(extent, list.ContentExtent, 1e-4f);
        }

        [Test]
        public void AtTheLastEndTheLastItemStopsOneSpacingFromTheEdge()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 2));
            list.direction = UIListView.DIRECTION.TtoB_LtoR;
            for (int i = 0; i < 3; ++i)
                list.AddItem(Entry(2, 1));
            list.ScrollToPosition(1f);
            Assert.AreEqual(1.4f, list.ScrollRange, 1e-4f);
            float bottom = list.Mover.transform.localPosition.y + Along(list, list.GetItem(2)) - 0.5f;
            Assert.AreEqual(-1f + 0.1f, bottom, 1e-4f);
        }

        [TestCase(7, new[] { "a", "b", "c" })]
        [TestCase(-3, new[] { "c", "a", "b" })]
        [TestCase(1, new[] { "a", "c", "b" })]
        public void InsertionClampsItsPosition(int at, string[] order)
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 10));
            list.AddItem(Entry(2, 1, "a"));
            list.AddItem(Entry(2, 1, "b"));
            list.InsertItem(Entry(2, 1, "c"), at);
            for (int i = 0; i < 3; ++i)
            {
                Assert.AreEqual(order[i], list.GetItem(i).gameObject.name);
                Assert.AreEqual(i, list.GetItem(i).Index);
            }
            Assert.Greater(Along(list, list.GetItem(0)), Along(list, list.GetItem(1)), "top to bottom in list order");
            Assert.IsNull(list.GetItem(3));
            Assert.IsNull(list.GetItem(-1));
        }

        [Test]
        public void SelectionRaisesTheChangeOnlyWhenItChanges()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 10));
            UIToggleButton a = Entry(2, 1), b = Entry(2, 1);
            list.AddItem(a);
            list.AddItem(b);
            list.SelectIndex(-1);
            Assert.AreEqual(0, changes, "nothing was selected");
            list.SelectIndex(1);
            Assert.AreEqual(1, changes);
            Assert.IsTrue(b.selected);
            Assert.AreEqual((int)UIPushButton.ButtonState.Active, b.State);
            list.SelectedItem = b;
            Assert.AreEqual(1, changes, "the same item again");
            list.SelectIndex(-1);
            Assert.AreEqual(2, changes);
            Assert.IsNull(list.SelectedItem);
            Assert.IsFalse(b.selected);
            list.SelectedItem = a;
            list.SelectedItem = null;
            Assert.AreEqual(3, changes, "clearing through the setter raises nothing");
            Assert.IsFalse(a.selected);
            list.SelectIndex(0);
            changes = 0;
            list.RemoveItem(0, false);
            Assert.IsNull(list.SelectedItem);
            Assert.AreEqual(0, changes);
            Assert.IsFalse(a.gameObject.activeSelf, "a kept item is detached and inactive");
            Assert.IsNull(a.transform.parent);
            Assert.AreEqual(1, list.Count);
            Assert.AreEqual(0, b.Index);
        }

        [Test]
        public void PrefabEntriesWithoutAPrefabCloneTheFirstWithTheirOwnText()
        {
            UIToggleButton prefab = Entry(2, 1, "prefab");
            prefab.gameObject.SetActive(false);
            GameObject go = new GameObject("list");
            made.Add(go);
            go.SetActive(false);
            UIListView list = go.AddComponent<UIListView>();
            list.orientation = UIListView.ORIENTATION.VERTICAL;
            list.viewableArea = new Vector2(4, 10);
            list.renderCamera = cam;
            list.prefabItems = new[]
            {
                new PrefabListItem { item = prefab.gameObject, text = "" },
                new PrefabListItem { item = null, text = "B" }
            };
            go.SetActive(true);
            list.Start();
            Assert.AreEqual(2, list.Count);
            Assert.AreNotSame(prefab, list.GetItem(1));
            Assert.AreEqual("B", list.GetItem(1).Text);
            Assert.IsTrue(string.IsNullOrEmpty(list.GetItem(0).Text), "an empty text sets none");
            foreach (UIToggleButton made in list.Mover.GetComponentsInChildren<UIToggleButton>(true))
                this.made.Add(made.gameObject);
        }

        [Test]
        public void PixelUnitsScaleAllThreeLengthsAlike()
        {
            GameObject go = new GameObject("list");
            made.Add(go);
            go.SetActive(false);
            UIListView list = go.AddComponent<UIListView>();
            list.orientation = UIListView.ORIENTATION.VERTICAL;
            list.unitsInPixels = true;
            list.viewableArea = new Vector2(40, 20);
            list.itemSpacing = 2;
            list.extraEndSpacing = 3;
            list.spacingAtEnds = false;
            list.renderCamera = cam;
            go.SetActive(true);
            list.Start();
            // The fixture camera shows 48 units over its pixel height.
            float perPixel = 48f / cam.pixelHeight;
            Assert.AreEqual(40 * perPixel, list.ViewableAreaActual.x, 1e-4f);
            Assert.AreEqual(20 * perPixel, list.ViewableAreaActual.y, 1e-4f);
            list.AddItem(Entry(1, 1));
            list.AddItem(Entry(1, 1));
            // Two items, one gap, extra space at both ends.
            Assert.AreEqual(2f + 2 * perPixel, list.ContentExtent, 1e-4f);
            Assert.AreEqual(2f + 2 * perPixel + 6 * perPixel - 20 * perPixel, list.ScrollRange, 1e-4f);
        }

        [Test]
        public void AnInactiveListDeactivatesWhatItTakes()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 10));
            list.gameObject.SetActive(false);
            UIToggleButton e = Entry(2, 1);
            list.AddItem(e);
            Assert.AreEqual(1, list.Count);
            Assert.IsFalse(e.gameObject.activeSelf);
        }

        [Test]
        public void AnimatedRemovalGlidesOnlyLaterItemsAndLocksInputMeanwhile()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 10));
            UIToggleButton[] e = { Entry(2, 1), Entry(2, 1), Entry(2, 1), Entry(2, 1) };
            foreach (UIToggleButton x in e)
                list.AddItem(x);
            float[] before = new float[4];
            for (int i = 0; i < 4; ++i)
                before[i] = Along(list, e[i]);
            list.RemoveItem(1, true, true);
            Assert.IsTrue(list.Gliding);
            Assert.IsTrue(router.InputLocked);
            Assert.AreEqual(before[0], Along(list, e[0]), 1e-4f, "an earlier item stays");
            Assert.AreEqual(before[2], Along(list, e[2]), 1e-4f, "a later item starts where it was");
            EngineProbe.RunFrames(40, 0.05f);
            Assert.IsFalse(list.Gliding);
            Assert.IsFalse(router.InputLocked);
            Assert.AreEqual(before[1], Along(list, e[2]), 1e-4f);
            Assert.AreEqual(before[2], Along(list, e[3]), 1e-4f);

            // Removing the last item never glides.
            list.RemoveItem(list.Count - 1, true, true);
            Assert.IsFalse(list.Gliding);
            Assert.IsFalse(router.InputLocked);
        }

        [Test]
        public void ClearingWithDestroyReleasesEveryItemsMesh()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 10));
            UIToggleButton a = Entry(2, 1), b = Entry(2, 1);
            list.AddItem(a);
            list.AddItem(b);
            MeshFilter fa = a.GetComponent<MeshFilter>();
            Assert.IsTrue(fa != null && fa.sharedMesh != null);
            Mesh mesh = fa.sharedMesh;
            list.ClearList(true);
            Assert.AreEqual(0, list.Count);
            EngineProbe.RunFrames(1, 0.01f);
            Assert.IsTrue(mesh == null, "the generated mesh is destroyed with the item");
            Assert.IsTrue(a == null && b == null);
        }

        // Ten items of 1 in a three-item area, scrolled: the shown run is contiguous, nothing
        // outside it is shown, and a position where nothing reaches the area keeps the last run.
        [Test]
        public void ClippingShowsOnlyTheItemsInTheArea()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 3.3f));
            UIToggleButton[] e = new UIToggleButton[10];
            for (int i = 0; i < 10; ++i)
                list.AddItem(e[i] = Entry(2, 1));
            for (float p = 0f; p <= 1.0001f; p += 0.125f)
            {
                list.ScrollToPosition(p);
                Assert.Greater(list.ShownCount, 0);
                int first = list.ShownItem(0).Index;
                for (int k = 0; k < list.ShownCount; ++k)
                    Assert.AreEqual(first + k, list.ShownItem(k).Index, "contiguous");
                for (int i = 0; i < 10; ++i)
                {
                    bool shown = i >= first && i < first + list.ShownCount;
                    Assert.AreEqual(shown, e[i].gameObject.activeSelf, "item " + i + " at " + p);
                }
                Assert.LessOrEqual(list.ShownCount, 4);
            }
            int[] kept = new int[list.ShownCount];
            for (int k = 0; k < kept.Length; ++k)
                kept[k] = list.ShownItem(k).Index;
            list.ScrollToPosition(3f);
            Assert.AreEqual(kept.Length, list.ShownCount);
            for (int k = 0; k < kept.Length; ++k)
                Assert.AreEqual(kept[k], list.ShownItem(k).Index);
        }

        // Ten entries of 20 x 10 in a 20 x 30 area at the surface's centre, scrolled by 5: the
        // first and fourth entries are cut in half at the area's edges, the sides end at its
        // width, and nothing is drawn outside it.
        [Test]
        public void ClippedEntriesDrawNothingOutsideTheArea()
        {
            Material material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            Texture white = GraphicsProbe.NewPaintedTexture(1, 1, new byte[] { 255, 255, 255, 255 });
            material.mainTexture = white;
            try
            {
                GameObject go = new GameObject("list");
                made.Add(go);
                go.SetActive(false);
                UIListView list = go.AddComponent<UIListView>();
                list.orientation = UIListView.ORIENTATION.VERTICAL;
                list.viewableArea = new Vector2(20, 30);
                list.spacingAtEnds = false;
                list.renderCamera = cam;
                go.SetActive(true);
                UIToggleButton[] e = new UIToggleButton[10];
                for (int i = 0; i < 10; ++i)
                {
                    e[i] = Entry(20, 10);
                    e[i].GetComponent<Renderer>().sharedMaterial = material;
                    list.AddItem(e[i]);
                }
                Assert.AreEqual(70f, list.ScrollRange, 1e-4f);
                list.ScrollToPosition(5f / 70f);
                GraphicsProbe.RenderFrame();
                foreach (int[] p in new[] { new[] { 32, 24 }, new[] { 32, 24 + 14 }, new[] { 32, 24 - 14 }, new[] { 32 - 9, 24 }, new[] { 32 + 9, 24 } })
                    SpritePixelTests.AssertPixel(new Color32(255, 255, 255, 255), p[0], p[1]);
                foreach (int[] p in new[] { new[] { 32, 24 + 16 }, new[] { 32, 24 - 16 }, new[] { 32 - 11, 24 }, new[] { 32 + 11, 24 } })
                    SpritePixelTests.AssertPixel(SpritePixelTests.kBlack, p[0], p[1]);
                Assert.AreEqual(4, list.ShownCount);
                Assert.IsTrue(e[0].Clipped && e[3].Clipped, "the edge entries are cut");
                for (int i = 4; i < 10; ++i)
                    Assert.IsFalse(e[i].gameObject.activeSelf, "entry " + i + " is off and costs nothing");
            }
            finally
            {
                Object.DestroyImmediate(material);
                Object.DestroyImmediate(white);
            }
        }

        [Test]
        public void AnItemTallerThanTheAreaIsShownAloneAndClipped()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 2));
            UIToggleButton tall = Entry(2, 5), next = Entry(2, 1);
            list.AddItem(tall);
            list.AddItem(next);
            list.ScrollToPosition(0f);
            Assert.AreEqual(1, list.ShownCount);
            Assert.AreSame(tall, list.ShownItem(0));
            Assert.IsTrue(tall.Clipped);
            Assert.IsFalse(next.gameObject.activeSelf);
        }

        // Content that fits does not scroll: no request moves it, and nothing in its state turns
        // into a number that is not finite.
        [Test]
        public void ContentThatFitsNeverScrolls()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 10));
            list.AddItem(Entry(2, 1));
            list.AddItem(Entry(2, 1));
            Assert.LessOrEqual(list.ScrollRange, 0f);
            list.ScrollWheel(1f);
            list.ScrollToIndex(1, 0f);
            list.SnapToNearest();
            EngineProbe.RunFrames(3, 0.02f);
            Assert.AreEqual(0f, list.ScrollPosition);
            Assert.AreEqual(Vector3.zero, list.Mover.transform.localPosition);
            Assert.IsFalse(float.IsNaN(list.GlideTarget) || float.IsInfinity(list.GlideTarget));
        }

        // Momentum 0.01 per frame with the default decay predicts +0.25; the glide lasts about
        // 112.8 fixed steps, or the shortest snap time when that is longer.
        [TestCase(0.04f, 0.01f, 0.25f, 112.8f)]
        [TestCase(0f, 0.01f, float.NaN, float.NaN)]
        [TestCase(1f, 0.01f, float.NaN, float.NaN)]
        public void ASnapPredictsWhereTheMomentumStops(float decel, float momentum, float gain, float steps)
        {
            CoastingList list = List<CoastingList>(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 2));
            list.spacingAtEnds = false;
            list.itemSpacing = 0f;
            list.minSnapDuration = 0.1f;
            list.scrollDecelCoef = decel;
            list.UpdateCamera();
            for (int i = 0; i < 21; ++i)
                list.AddItem(Entry(2, 1));
            Assert.AreEqual(19f, list.ScrollRange, 1e-4f);
            list.ScrollToPosition(0.3f);
            list.Coast(momentum);
            list.SnapToNearest();
            Assert.IsTrue(list.AutoScrolling);
            Assert.IsFalse(float.IsNaN(list.GlideDuration) || float.IsInfinity(list.GlideDuration));
            if (float.IsNaN(steps))
            {
                Assert.AreEqual(0.1f, list.GlideDuration, 1e-5f, "no finite decay: the shortest glide");
                return;
            }
            // Item i stands (i - 0.5) / 19 from the first end: the glide goes to the one nearest
            // to where the momentum stops.
            int nearest = Mathf.RoundToInt((0.3f + gain) * 19f + 0.5f);
            Assert.AreEqual((nearest - 0.5f) / 19f, list.GlideTarget, 1e-4f);
            Assert.AreEqual(Mathf.Max(0.1f, steps * Time.fixedDeltaTime), list.GlideDuration, 0.1f * Time.fixedDeltaTime);
        }

        [Test]
        public void ScrollToIndexGlidesToItsTargetAndIgnoresTheCount()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 2));
            for (int i = 0; i < 10; ++i)
                list.AddItem(Entry(2, 1));
            List<IUIListObject> events = new List<IUIListObject>();
            list.AddItemEvent(item => events.Add(item));
            list.ScrollToIndex(list.Count, 0.5f);
            Assert.IsFalse(list.AutoScrolling);
            Assert.AreEqual(0, events.Count);
            list.ScrollToIndex(4, 0.5f);
            Assert.AreEqual(1, events.Count);
            Assert.AreSame(list.GetItem(4), list.ScrollTarget);
            float target = list.GlideTarget;
            Assert.AreEqual(-Along(list, list.GetItem(4)) / list.ScrollRange, target, 1e-5f);
            EngineProbe.RunFrames(5, 0.05f);
            Assert.IsTrue(list.AutoScrolling);
            Assert.Less(list.ScrollPosition, target);
            Assert.Greater(list.ScrollPosition, 0f);
            EngineProbe.RunFrames(6, 0.05f);
            Assert.IsFalse(list.AutoScrolling);
            Assert.AreEqual(target, list.ScrollPosition, 1e-6f);
        }

        [Test]
        public void MomentumCoastsAndSpringsBackFromPastTheEnd()
        {
            CoastingList list = List<CoastingList>(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 2));
            for (int i = 0; i < 10; ++i)
                list.AddItem(Entry(2, 1));
            list.ScrollToPosition(1.2f);
            list.Coast(0f);
            EngineProbe.RunFrames(1, 0.0332f);
            float step = list.FrameTime;
            Assert.AreEqual(0.0332f, step, 1e-4f);
            Assert.AreEqual(1.2f - 0.2f * step / 0.166f, list.ScrollPosition, 1e-4f);
            EngineProbe.RunFrames(200, 0.0332f);
            Assert.IsFalse(list.IsScrolling);
            Assert.LessOrEqual(list.ScrollPosition, 1.001f);
        }

        UIListEntryGroup Group(string name, Transform parent)
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            go.transform.parent = parent;
            go.transform.localPosition = Vector3.zero;
            return go.AddComponent<UIListEntryGroup>();
        }

        UIToggleButton ChildEntry(Transform parent, Vector3 at, float w, float h)
        {
            UIToggleButton e = Entry(w, h, "child");
            e.transform.parent = parent;
            e.transform.localPosition = at;
            return e;
        }

        // The extent always holds the group's origin, and a control under a nearer host stays out.
        [Test]
        public void AGroupMeasuresItsChildrenAroundItsOrigin()
        {
            UIListEntryGroup group = Group("group", null);
            UIToggleButton near = ChildEntry(group.transform, new Vector3(3, -2, 0), 2, 2);
            UIListEntryGroup inner = Group("inner", group.transform);
            UIToggleButton deep = ChildEntry(inner.transform, new Vector3(-20, 20, 0), 2, 2);
            group.Start();
            Assert.AreEqual(new[] { (SpriteRoot)near }, group.childSprites.ToArray());
            Assert.AreSame(group, near.Holder);
            Assert.AreNotSame(group, deep.Holder);
            group.ComputeExtents();
            Assert.AreEqual(new Vector2(0, 0), group.TopLeftEdge(), "left and top at the origin");
            Assert.AreEqual(4f, group.BottomRightEdge().x, 1e-4f);
            Assert.AreEqual(-3f, group.BottomRightEdge().y, 1e-4f);
            group.SetClippingRect(new Rect3D(new Rect(0, -10, 3, 10)));
            Assert.IsTrue(near.Clipped);
            group.Clipped = false;
            Assert.IsFalse(near.Clipped);
            Assert.AreSame(near, group.FindSprite("child"));
        }

        // A custom collider 2 wide at x 1: trimming keeps its own centre as the reference.
        [TestCase(true, 0.5f, 0.5f, 1f)]
        [TestCase(false, 0.5f, 1.5f, 1f)]
        [TestCase(true, 1f, 1f, 2f)]
        public void TrimmingMovesACustomColliderFromItsOwnCentre(bool right, float kept, float centre, float size)
        {
            GameObject go = new GameObject("custom");
            made.Add(go);
            go.SetActive(false);
            BoxCollider box = go.AddComponent<BoxCollider>();
            box.center = new Vector3(1, 0, 0);
            box.size = new Vector3(2, 2, 0.001f);
            UIToggleButton e = go.AddComponent<UIToggleButton>();
            e.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            e.width = 2;
            e.height = 2;
            go.SetActive(true);
            e.Start();
            if (right)
                e.TrimRight(kept);
            else
                e.TrimLeft(kept);
            Assert.AreEqual(centre, box.center.x, 1e-5f);
            Assert.AreEqual(size, box.size.x, 1e-5f);
            e.Untrim();
            Assert.AreEqual(new Vector3(1, 0, 0), box.center);
            Assert.AreEqual(new Vector3(2, 2, 0.001f), box.size);
        }

        [Test]
        public void ACoupledSliderFollowsTheListAndLeadsIt()
        {
            GameObject sliderObject = new GameObject("slider");
            made.Add(sliderObject);
            sliderObject.SetActive(false);
            UIValueSlider slider = sliderObject.AddComponent<UIValueSlider>();
            slider.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            slider.width = 100;
            slider.height = 10;
            slider.knobDimensions = new Vector2(4, 4);
            sliderObject.SetActive(true);
            slider.Start();
            GameObject go = new GameObject("list");
            made.Add(go);
            go.SetActive(false);
            UIListView list = go.AddComponent<UIListView>();
            list.orientation = UIListView.ORIENTATION.VERTICAL;
            list.viewableArea = new Vector2(4, 2);
            list.renderCamera = cam;
            list.slider = slider;
            go.SetActive(true);
            list.Start();
            for (int i = 0; i < 10; ++i)
                list.AddItem(Entry(2, 1));
            list.ScrollToPosition(0.25f);
            Assert.AreEqual(0.25f, slider.Value, 1e-5f);
            slider.Value = 0.75f;
            Assert.AreEqual(0.75f, list.ScrollPosition, 1e-5f);
            Assert.AreEqual(0.75f * list.ScrollRange, list.Mover.transform.localPosition.y, 1e-4f);
        }

        // An animated append glides the list to its last end over the position glide's time.
        [Test]
        public void AnAnimatedAppendGlidesToTheEnd()
        {
            UIListView list = List(UIListView.ORIENTATION.VERTICAL, new Vector2(4, 2));
            for (int i = 0; i < 10; ++i)
                list.AddItem(Entry(2, 1));
            list.ScrollToPosition(0f);
            list.InsertItem(Entry(2, 1), list.Count, true);
            Assert.IsTrue(list.Gliding);
            EngineProbe.RunFrames(5, 0.05f);
            Assert.Greater(list.ScrollPosition, 0f);
            Assert.Less(list.ScrollPosition, 1f);
            EngineProbe.RunFrames(10, 0.05f);
            Assert.IsFalse(list.Gliding);
            Assert.AreEqual(1f, list.ScrollPosition, 1e-4f);
            Assert.AreEqual(list.ScrollRange, list.Mover.transform.localPosition.y, 1e-3f);
            Assert.IsFalse(router.InputLocked, "a glide to the end takes no lock");
        }
    }
}
