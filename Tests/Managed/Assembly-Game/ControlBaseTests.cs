using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The smallest sprite control: two states, no pointer handling of its own.
    public class PlainSpriteControl : UISpriteControl
    {
        public TextureSequence[] states = { new TextureSequence("one"), new TextureSequence("two") };
        public YqTransitionSet[] sets = { new YqTransitionSet(), new YqTransitionSet() };
        public string[] texts = { null, null };
        public readonly List<POINTER_INFO> hostHeard = new List<POINTER_INFO>();

        public override TextureSequence[] States { get { return states; } set { states = value; } }
        public override YqTransitionSet[] StateTransitionSets { get { return sets; } set { sets = value; } }
        public override string GetStateText(int state) { return texts[state]; }
        public SpriteRoot[][] Layers { get { return stateLayers; } set { stateLayers = value; } }
        public Vector3 HiddenSize { get { return hiddenColliderSize; } }
        public ControlInputDelegate InputHandlers { get { return inputHandler; } }
        public ControlChangedDelegate ChangeHandlers { get { return changeHandler; } }
    }

    public class PlainControl3D : UIControl3D
    {
        public YqTransitionSet[] sets = { new YqTransitionSet() };
        public override YqTransitionSet[] StateTransitionSets { get { return sets; } set { sets = value; } }
        public override YqTransitionSet GetStateTransitions(int state) { return sets[state]; }
        public override string[] StateNameList() { return new[] { "only" }; }
    }

    // A host that writes down the objects registered with it and the records its children forward.
    public class RecordingHost : MonoBehaviour, IUIObject, IControlHost
    {
        public readonly List<string> log = new List<string>();
        public readonly List<POINTER_INFO> heard = new List<POINTER_INFO>();
        public void AddChild(GameObject child) { log.Add("+" + child.name); }
        public void RemoveChild(GameObject child) { log.Add("-" + child.name); }
        public void AddSubject(GameObject subject) { }
        public void RemoveSubject(GameObject subject) { }
        public bool ControlEnabled { get { return true; } set { } }
        public bool ReleasePointersOnDisable { get { return false; } set { } }
        public IUIObject ResolveControl(ref POINTER_INFO pointer) { return this; }
        public IUIObject Holder { get { return null; } set { } }
        public bool AcceptHost(IUIObject candidate) { return false; }
        public bool TakesKeyFocus { get { return false; } }
        public void TakePointer(POINTER_INFO pointer) { heard.Add(pointer); }
        public void SetInputHandler(ControlInputDelegate handler) { }
        public void AddInputHandler(ControlInputDelegate handler) { }
        public void RemoveInputHandler(ControlInputDelegate handler) { }
        public void SetChangeHandler(ControlChangedDelegate handler) { }
        public void AddChangeHandler(ControlChangedDelegate handler) { }
        public void RemoveChangeHandler(ControlChangedDelegate handler) { }
    }

    // The two control bases under the headless camera of one unit per pixel, with a router that
    // carries the block font as the label font.
    [TestFixture]
    public class ControlBaseTests : HeadlessCameraFixture
    {
        Material material;
        UIManager router;

        [SetUp]
        public void MakeRouter()
        {
            EngineProbe.RunFrames(1, 0.01f);
            material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            GameObject go = new GameObject("router");
            made.Add(go);
            router = go.AddComponent<UIManager>();
            router.labelFont = BitmapFontTests.StoredDefinition();
            router.labelFontMaterial = material;
            router.cameras[0].camera = cam;
        }

        [TearDown]
        public void DestroyMaterial() { Object.DestroyImmediate(material); }

        // A started control with a MID_CENTER quad of w x h at the origin and, unless it brings
        // its own, a fitted trigger box.
        PlainSpriteControl Control(string name, float w, float h, bool ownCollider = false)
        {
            return Control<PlainSpriteControl>(name, w, h, ownCollider);
        }

        T Control<T>(string name, float w, float h, bool ownCollider = false) where T : UISpriteControl
        {
            GameObject go = new GameObject(name);
            made.Add(go);
            go.SetActive(false);
            if (ownCollider)
            {
                BoxCollider own = go.AddComponent<BoxCollider>();
                own.size = new Vector3(3, 3, 3);
            }
            T c = go.AddComponent<T>();
            c.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            c.width = w;
            c.height = h;
            go.SetActive(true);
            c.Start();
            c.CreateCollider();
            return c;
        }

        static BoxCollider Box(Component c) { return (BoxCollider)c.GetComponent<Collider>(); }

        [Test]
        public void TheFirstTextMakesOneLabelWithTheRoutersFontAndMaterial()
        {
            PlainSpriteControl c = Control("c", 4, 4);
            c.Text = "";
            Assert.AreEqual(0, c.transform.childCount, "an empty text makes no label");
            Assert.AreEqual("", c.Text);
            c.Text = "AB";
            c.Text = "BA";
            Assert.AreEqual(1, c.transform.childCount);
            Assert.IsNotNull(c.label);
            Assert.AreEqual("BA", c.Text);
            Assert.IsTrue(c.label.fontDefinition == router.labelFont);
            Assert.IsTrue(c.label.GetComponent<Renderer>().sharedMaterial == material);
            Assert.AreSame(c, c.label.parentControl);
            Assert.AreEqual(-0.1f, c.label.offsetZ);
            Assert.IsTrue(c.label.RenderCamera == cam);

            // Without a router the text is kept and one warning says why.
            PlainSpriteControl alone;
            Object.DestroyImmediate(router.gameObject);
            using (LogRecorder log = new LogRecorder())
            {
                alone = Control("alone", 4, 4);
                alone.Text = "AB";
                Assert.AreEqual(1, log.Count(LogType.Warning));
                Assert.IsTrue(log.Contains(SpriteKitNames.LabelWithoutRouterWarning));
            }
            Assert.IsNull(alone.label);
            Assert.AreEqual("AB", alone.Text);
        }

        [Test]
        public void TheColliderCoversTheQuadAndTheLabel()
        {
            PlainSpriteControl c = Control("c", 2, 2);
            BoxCollider box = Box(c);
            Assert.IsTrue(box.isTrigger);
            Assert.AreEqual(new Vector3(2, 2, UISpriteControl.ColliderDepth), box.size);
            c.Text = "ABABAB";
            Vector3 tl = c.label.TopLeft, br = c.label.BottomRight;
            Assert.Less(tl.x, -1f, "the label reaches beyond the quad");
            Assert.AreEqual(br.x - tl.x, box.size.x, 1e-4f);
            Assert.AreEqual(Mathf.Max(1f, tl.y) - Mathf.Min(-1f, br.y), box.size.y, 1e-4f);

            c.LabelInCollider = false;
            Assert.AreEqual(2f, box.size.x, 1e-5f, "the quad alone");
            c.LabelInCollider = true;
            c.Text = "";
            Assert.AreEqual(2f, box.size.x, 1e-5f, "a label without size leaves the quad");
        }

        [Test]
        public void AnOwnColliderIsNeverFittedAndHidingRestoresTheSizeBeforeTheFirstHide()
        {
            PlainSpriteControl own = Control("own", 2, 2, true);
            own.Text = "ABABAB";
            own.FitCollider();
            Assert.AreEqual(new Vector3(3, 3, 3), Box(own).size);

            PlainSpriteControl c = Control("c", 2, 2);
            Vector3 before = Box(c).size;
            c.Hide(true);
            c.Hide(true);
            Assert.AreEqual(Vector3.zero, Box(c).size);
            c.Hide(false);
            Assert.AreEqual(before, Box(c).size);
        }

        // Asked for a collider again, a control fits the box it has: a started push button (which
        // made its box at its start, and was asked once more by Control), a sprite control, a 3-D
        // control; a collider of another kind
        // added after the wake-up is left alone. The engine takes one collider per object, and
        // nothing is logged.
        [Test]
        public void ACreateColliderOnAControlWithABoxFitsThatBox()
        {
            UIPushButton push = Control<UIPushButton>("push", 6, 4);
            PlainSpriteControl sprite = Control("sprite", 2, 2);
            PlainControl3D three = new GameObject("three").AddComponent<PlainControl3D>();
            made.Add(three.gameObject);
            three.CreateCollider();
            Box(three).size = new Vector3(5, 5, 5);
            using (LogRecorder log = new LogRecorder())
            {
                Box(push).size = Vector3.one;
                push.CreateCollider();
                Box(sprite).isTrigger = false;
                sprite.CreateCollider();
                three.CreateCollider();
                Assert.AreEqual(0, log.Count(LogType.Error) + log.Count(LogType.Exception), string.Join("\n", log.lines.ToArray()));
            }
            Assert.AreEqual(1, push.gameObject.GetComponents<Collider>().Length);
            Assert.AreEqual(new Vector3(6, 4, UISpriteControl.ColliderDepth), Box(push).size, "fitted to the quad again");
            Assert.AreEqual(1, sprite.gameObject.GetComponents<Collider>().Length);
            Assert.IsTrue(Box(sprite).isTrigger);
            Assert.AreEqual(1, three.gameObject.GetComponents<Collider>().Length);
            Assert.AreEqual(new Vector3(5, 5, 5), Box(three).size, "a 3-D box only grows");

            PlainSpriteControl later = Control("later", 2, 2);
            Object.DestroyImmediate(later.GetComponent<Collider>());
            later.gameObject.AddComponent<SphereCollider>().radius = 7f;
            using (LogRecorder log = new LogRecorder())
            {
                later.CreateCollider();
                Assert.AreEqual(0, log.Count(LogType.Error) + log.Count(LogType.Exception));
            }
            Assert.AreEqual(1, later.gameObject.GetComponents<Collider>().Length);
            Assert.AreEqual(7f, ((SphereCollider)later.GetComponent<Collider>()).radius);
        }

        [Test]
        public void CopyingFollowsTheFlagBits()
        {
            StaticSprite plain = StaticSprite.Create("plain", Vector3.zero);
            made.Add(plain.gameObject);
            plain.width = 7;
            plain.height = 5;
            PlainSpriteControl c = Control("c", 2, 2);
            c.CopySelected(plain, ControlCopyFlags.All & ~ControlCopyFlags.Appearance);
            Assert.AreEqual(2f, c.width, "a plain sprite without bit 0 gives nothing");
            c.CopySelected(plain, ControlCopyFlags.Appearance | ControlCopyFlags.Data);
            Assert.AreEqual(7f, c.width);
            Assert.AreEqual(5f, c.height);

            PlainSpriteControl from = Control("from", 2, 2);
            from.Text = "AB";
            from.Data = "data";
            from.releasePointersOnDisable = true;
            from.draggable = true;
            from.DragDepth = 4f;
            ControlInputDelegate input = delegate(ref POINTER_INFO p) { };
            from.SetInputHandler(input);
            // bit, then what a copy under it shows on the destination
            var table = new[]
            {
                new { bit = ControlCopyFlags.Data, check = (System.Func<PlainSpriteControl, bool>)(d => (string)d.Data == "data") },
                new { bit = ControlCopyFlags.Settings, check = (System.Func<PlainSpriteControl, bool>)(d => d.releasePointersOnDisable) },
                new { bit = ControlCopyFlags.DragDrop, check = (System.Func<PlainSpriteControl, bool>)(d => d.draggable && d.DragDepth == 4f) },
                new { bit = ControlCopyFlags.Invocation, check = (System.Func<PlainSpriteControl, bool>)(d => d.InputHandlers == input) },
                new { bit = ControlCopyFlags.Label, check = (System.Func<PlainSpriteControl, bool>)(d => d.label != null && d.Text == "AB") },
            };
            foreach (var row in table)
            {
                PlainSpriteControl to = Control("to " + row.bit, 2, 2);
                to.CopySelected(from, ControlCopyFlags.All & ~row.bit & ~ControlCopyFlags.Appearance & ~ControlCopyFlags.State);
                Assert.IsFalse(row.check(to), row.bit + " is not copied without its bit");
                to.CopySelected(from, row.bit);
                Assert.IsTrue(row.check(to), row.bit + " is copied under its bit");
                to.CopySelected(from, row.bit);
                Assert.LessOrEqual(to.transform.childCount, 1, "never a second label");
            }
        }

        [Test]
        public void OuterBoundsSkipHiddenLayers()
        {
            PlainSpriteControl c = Control("c", 2, 2);
            StaticSprite near = StaticSprite.Create("near", new Vector3(3, 0, 0));
            StaticSprite far = StaticSprite.Create("far", new Vector3(10, 0, 0));
            made.Add(near.gameObject);
            made.Add(far.gameObject);
            foreach (StaticSprite s in new[] { near, far })
            {
                s.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
                s.width = 2;
                s.height = 2;
                s.Start();
                s.SetSize(2, 2);
            }
            c.Layers = new SpriteRoot[][] { new SpriteRoot[] { near }, new SpriteRoot[] { far } };
            far.Hide(true);
            c.ComputeOuterBounds();
            Assert.AreEqual(4f, c.OuterBottomRight.x, 1e-4f, "the shown layer counts");
            Assert.AreEqual(-1f, c.OuterTopLeft.x, 1e-4f);
            far.Hide(false);
            c.ComputeOuterBounds();
            Assert.AreEqual(11f, c.OuterBottomRight.x, 1e-4f);
        }

        [Test]
        public void HostsAreAdoptedTwoDeepAndSeeTheirChildrensRecords()
        {
            GameObject outer = new GameObject("outer");
            made.Add(outer);
            RecordingHost far = outer.AddComponent<RecordingHost>();
            GameObject inner = new GameObject("inner");
            inner.transform.parent = outer.transform;
            RecordingHost near = inner.AddComponent<RecordingHost>();
            PlainSpriteControl c = Control("c", 2, 2);
            c.transform.parent = inner.transform;
            c.Text = "AB";
            Assert.IsFalse(c.AcceptHost(far), "a nearer host stands between");
            Assert.IsNull(c.Holder);
            Assert.IsTrue(c.AcceptHost(near));
            Assert.AreSame(near, c.Holder);
            CollectionAssert.AreEqual(new[] { "+" + SpriteKitNames.LabelObject }, near.log);

            GameObject go = new GameObject("object");
            go.transform.parent = inner.transform;
            PlainControl3D three = go.AddComponent<PlainControl3D>();
            Assert.IsTrue(three.AcceptHost(near), "the 3-D base finds its host the same way");

            POINTER_INFO p = new POINTER_INFO();
            p.kind = (int)PointerEventKind.Tap;
            c.TakePointer(p);
            Assert.AreEqual(1, near.heard.Count);
            Assert.IsTrue(near.heard[0].viaChild);
        }

        [Test]
        public void HandlerListsAreSetAddedAndRemovedFromTheEnd()
        {
            PlainSpriteControl c = Control("c", 2, 2);
            var calls = new List<string>();
            ControlChangedDelegate a = x => calls.Add("a"), b = x => calls.Add("b");
            c.SetChangeHandler(a);
            c.AddChangeHandler(b);
            c.AddChangeHandler(a);
            c.RemoveChangeHandler(a);
            c.ChangeHandlers(c);
            CollectionAssert.AreEqual(new[] { "a", "b" }, calls, "the last occurrence goes");
            c.RemoveChangeHandler(x => { });
            c.SetChangeHandler(null);
            Assert.IsNull(c.ChangeHandlers);
        }

        [Test]
        public void ThreeDBoxOnlyGrowsAndAnOwnColliderStaysUntouched()
        {
            GameObject go = new GameObject("three");
            made.Add(go);
            PlainControl3D c = go.AddComponent<PlainControl3D>();
            c.CreateCollider();
            BoxCollider box = Box(c);
            box.size = new Vector3(40, 2, 1);
            c.labelInCollider = true;
            c.Text = "AB";
            Vector3 tl = c.label.TopLeft, br = c.label.BottomRight;
            Assert.AreEqual(40f, box.size.x, 1e-4f, "a narrower label leaves the width");
            Assert.AreEqual(Mathf.Max(1f, tl.y) - Mathf.Min(-1f, br.y), box.size.y, 1e-4f, "a taller one grows it");
            Vector3 once = box.size;
            c.FitCollider();
            Assert.AreEqual(once, box.size, "fitting again changes nothing");

            GameObject owned = new GameObject("owned");
            made.Add(owned);
            owned.AddComponent<SphereCollider>().radius = 2f;
            PlainControl3D keeps = owned.AddComponent<PlainControl3D>();
            keeps.CreateCollider();
            keeps.labelInCollider = true;
            keeps.Text = "ABABAB";
            Assert.AreEqual(1, owned.GetComponents<Collider>().Length);
            Assert.AreEqual(2f, ((SphereCollider)owned.GetComponent<Collider>()).radius);
        }

        [Test]
        public void UnsetDragSettingsTakeTheRoutersDefaultsOrItsOwnWithoutOne()
        {
            router.defaultDragDepth = 3f;
            router.defaultReturnDuration = 0.5f;
            PlainSpriteControl c = Control("c", 2, 2);
            Assert.AreEqual(3f, c.DragDepth);
            Assert.AreEqual(0.5f, c.ReturnDuration);
            Assert.AreEqual(22, c.ReturnEasing);

            GameObject go = new GameObject("configured");
            made.Add(go);
            PlainControl3D set = go.AddComponent<PlainControl3D>();
            set.dragDepth = 7f;
            set.Start();
            Assert.AreEqual(7f, set.DragDepth, "a configured depth stays");

            Object.DestroyImmediate(router.gameObject);
            PlainSpriteControl alone = Control("alone", 2, 2);
            Assert.AreEqual(1f, alone.DragDepth, "no NaN without a router");
            Assert.AreEqual(22, alone.ReturnEasing);
            Assert.AreEqual(1f, alone.ReturnDuration);
        }

        [Test]
        public void AStateWithoutATextLeavesTheLabelAlone()
        {
            PlainSpriteControl c = Control("c", 2, 2);
            c.ApplyStateText(0);
            Assert.IsNull(c.label, "null is no text");
            c.texts[1] = "AB";
            c.ApplyStateText(1);
            Assert.AreEqual("AB", c.Text);
            c.texts[0] = SpriteKitNames.KeepCurrentLabel;
            c.ApplyStateText(0);
            Assert.AreEqual("AB", c.Text);
            Assert.AreEqual("one", c.StateNames()[0]);
            Assert.AreEqual("AB", c.GetStateInfo(1).stateLabel);
            Assert.Throws<System.IndexOutOfRangeException>(() => c.GetStateInfo(2));
        }
    }
}

namespace GameTests
{
    // The ray pointer pressed by code: an override of 1 is one press, read as a press in one poll
    // and a release in the next.
    [TestFixture]
    public class RayReaderTests : HeadlessCameraFixture
    {
        [Test]
        public void AnOverrideOfOnePressesOnceAndReleasesInTheNextPoll()
        {
            GameObject go = new GameObject("router");
            made.Add(go);
            go.SetActive(false);
            UIManager router = go.AddComponent<UIManager>();
            router.pointerMode = UIManager.PointerMode.Ray;
            router.rayButtonName = "";
            router.logNonControlHits = false;
            router.rayCamera = cam;
            go.SetActive(true);
            var kinds = new List<PointerEventKind>();
            router.AddRayListener(p => kinds.Add((PointerEventKind)p.kind));
            EngineProbe.RunFrames(1, 0.02f);
            kinds.Clear();
            router.RayButtonOverride = 1;
            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(0, router.RayButtonOverride, "a read of 1 sets it back");
            EngineProbe.RunFrames(2, 0.02f);
            CollectionAssert.AreEqual(new[] { PointerEventKind.Press, PointerEventKind.Tap, PointerEventKind.Unchanged }, kinds);
            Assert.IsFalse(router.DidPointerHitUi(-1), "the ray hit no control");
        }
    }

    // The mouse pointer read by code: a wheel turned over a resting mouse is no movement, and the
    // turn (the wheel axis times the frame's real time) rides in the record's depth.
    [TestFixture]
    public class MouseReaderTests : HeadlessCameraFixture
    {
        [Test]
        public void AWheelTurnWithoutMovementIsUnchangedWithTheTurnInDepth()
        {
            GameObject go = new GameObject("router");
            made.Add(go);
            go.SetActive(false);
            UIManager router = go.AddComponent<UIManager>();
            router.pointerMode = UIManager.PointerMode.Mouse;
            router.logNonControlHits = false;
            router.cameras = new InputCameraEntry[] { new InputCameraEntry { camera = cam } };
            go.SetActive(true);
            var records = new List<POINTER_INFO>();
            router.AddPointerListener(p => records.Add(p));
            EngineProbe.SetMousePosition(10f, 10f);
            EngineProbe.RunFrames(2, 0.02f);
            records.Clear();
            EngineProbe.SetMouseDelta(0f, 0f, 3f);
            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(1, records.Count);
            Assert.AreEqual(PointerEventKind.Unchanged, (PointerEventKind)records[0].kind);
            // The wheel axis reads 0.1 per unit turned, over a frame of 0.02 s of real time.
            Assert.AreEqual(0.3f * 0.02f, records[0].moveDelta.z, 1e-5f);
            Assert.AreEqual(0f, records[0].moveDelta.x);
            Assert.AreEqual(0f, records[0].moveDelta.y);
        }
    }
}
