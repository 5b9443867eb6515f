using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Value controls made the way a scene makes them: woken with their settings, then started.
    public abstract class ValueControlFixture : HeadlessCameraFixture
    {
        protected Material material;

        [SetUp]
        public void MakeMaterial()
        {
            // The first frame makes the engine's frame managers, which the sprites' updater needs.
            EngineProbe.RunFrames(1, 0.01f);
            material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            Assert.IsTrue(material != null, "the sprite shader compiles");
        }

        [TearDown]
        public void DestroyMaterial() { Object.DestroyImmediate(material); }

        protected T Make<T>(string name, float w, float h, System.Action<T> settings = null, Transform parent = null)
            where T : UISpriteControl
        {
            GameObject go = new GameObject(name);
            if (parent == null)
                made.Add(go);
            else
                go.transform.parent = parent;
            go.SetActive(false);
            T c = go.AddComponent<T>();
            c.anchor = SpriteRoot.ANCHOR_POINT.MID_CENTER;
            c.width = w;
            c.height = h;
            if (settings != null)
                settings(c);
            go.SetActive(true);
            c.SetSizeAndMaterial(w, h, material);
            c.Start();
            return c;
        }

        // A record of that kind whose ray runs along +z through the world point.
        protected static POINTER_INFO Record(PointerEventKind kind, Vector3 at)
        {
            POINTER_INFO p = new POINTER_INFO();
            p.source = (int)PointerSource.Touch;
            p.kind = (int)kind;
            p.ray = new Ray(new Vector3(at.x, at.y, -10f), Vector3.forward);
            p.previousRay = p.ray;
            return p;
        }

        protected static SpriteFrameRecord Texel(float u, float v)
        {
            SpriteFrameRecord r = new SpriteFrameRecord();
            r.texRect = new Rect(u, v, 0.5f, 0.5f);
            return r;
        }
    }

    // The fill bar over the checker atlas: a 32 x 8 bar at the origin (pixels 16..47 by 20..27)
    // whose filled part shows the green texel and whose empty part shows the blue one.
    [TestFixture]
    public class FillBarTests : ValueControlFixture
    {
        static readonly Color32 kGreen = new Color32(0, 255, 0, 255);
        static readonly Color32 kBlue = new Color32(0, 0, 255, 255);
        static readonly Color32 kBlack = new Color32(0, 0, 0, 255);
        Texture atlas;

        [SetUp]
        public void MakeAtlas()
        {
            atlas = GraphicsProbe.NewCheckerTexture();
            material.mainTexture = atlas;
        }

        [TearDown]
        public void DestroyAtlas() { Object.DestroyImmediate(atlas); }

        UIFillBar Bar(SpriteRoot[] fillLayers = null, SpriteRoot[] emptyLayers = null)
        {
            return Make<UIFillBar>("bar", 32, 8, b =>
            {
                b.stateAnimations[0].frameRecords = new[] { Texel(0.5f, 0f) };
                b.stateAnimations[1].frameRecords = new[] { Texel(0f, 0.5f) };
                if (fillLayers != null)
                    b.fillLayerSprites = fillLayers;
                if (emptyLayers != null)
                    b.emptyLayerSprites = emptyLayers;
            });
        }

        // value set, stored value, the first column of the empty part (48: none)
        [TestCase(0.25f, 0.25f, 24)]
        [TestCase(0.75f, 0.75f, 40)]
        [TestCase(-3f, 0f, 16)]
        [TestCase(7f, 1f, 48)]
        [TestCase(float.NaN, 0f, 16)]
        public void TheFilledPartEndsWhereTheEmptyPartStarts(float set, float stored, int split)
        {
            UIFillBar bar = Bar();
            bar.Value = set;
            Assert.AreEqual(stored, bar.Value);
            GraphicsProbe.RenderFrame();
            for (int x = 16; x < 48; x += 2)
                SpritePixelTests.AssertPixel(x < split ? kGreen : kBlue, x, 24);
            SpritePixelTests.AssertPixel(split > 47 ? kGreen : kBlue, 47, 24);
            SpritePixelTests.AssertPixel(kBlack, 15, 24);
            SpritePixelTests.AssertPixel(kBlack, 48, 24);
        }

        [Test]
        public void LayersFollowTheirCutAndAnEmptyEntryIsReportedOnce()
        {
            StateSprite filled = StateSprite.Create("filled layer", Vector3.zero);
            StateSprite empty = StateSprite.Create("empty layer", Vector3.zero);
            made.Add(filled.gameObject);
            made.Add(empty.gameObject);
            filled.SetSizeAndMaterial(32, 8, material);
            empty.SetSizeAndMaterial(32, 8, material);
            UIFillBar bar;
            using (LogRecorder log = new LogRecorder())
            {
                bar = Bar(new SpriteRoot[] { null, filled }, new SpriteRoot[] { empty });
                Assert.AreEqual(1, log.Count(LogType.Error));
                Assert.IsTrue(log.Contains("bar"), "the error names the bar");
            }
            bar.Value = 0.25f;
            // The layers' quads: the filled one keeps its left quarter, the empty one its right
            // three quarters with no right-hand cut.
            Assert.AreEqual(-16f, filled.TopLeftVertex.x, 1e-4f);
            Assert.AreEqual(-8f, filled.BottomRightVertex.x, 1e-4f);
            Assert.AreEqual(-8f, empty.TopLeftVertex.x, 1e-4f);
            Assert.AreEqual(16f, empty.BottomRightVertex.x, 1e-4f);
        }

        [Test]
        public void HidingHidesBothPartsAndASecondStartMakesNothingNew()
        {
            UIFillBar bar = Bar();
            StateSpriteAlt part = bar.emptyPartSprite;
            Assert.IsNotNull(part);
            bar.Start();
            Assert.AreSame(part, bar.emptyPartSprite);
            Assert.AreEqual(1, bar.transform.childCount);
            bar.Value = 0.5f;
            bar.Hide(true);
            Assert.IsTrue(part.IsHidden);
            GraphicsProbe.RenderFrame();
            SpritePixelTests.AssertPixel(kBlack, 20, 24);
            SpritePixelTests.AssertPixel(kBlack, 44, 24);
            bar.Hide(false);
            GraphicsProbe.RenderFrame();
            SpritePixelTests.AssertPixel(kGreen, 20, 24);
            SpritePixelTests.AssertPixel(kBlue, 44, 24);
        }

        [Test]
        public void PointerRecordsReachNeitherTheHandlersNorTheHost()
        {
            UIFillBar bar = Bar();
            RecordingHost host = new GameObject("host").AddComponent<RecordingHost>();
            made.Add(host.gameObject);
            bar.Holder = host;
            CollectionAssert.Contains(host.log, "+bar" + SpriteKitNames.EmptyPartSuffix, "the empty part is drawn with the host");
            int heard = 0;
            bar.AddInputHandler((ref POINTER_INFO p) => ++heard);
            bar.TakePointer(Record(PointerEventKind.Press, Vector3.zero));
            bar.TakePointer(Record(PointerEventKind.Tap, Vector3.zero));
            Assert.AreEqual(0, heard);
            CollectionAssert.IsEmpty(host.heard);
        }
    }

    // The slider and its thumb without the router: values, geometry, the thumb's drag steps on
    // records given to it, and bars too narrow to travel.
    [TestFixture]
    public class SliderTests : ValueControlFixture
    {
        readonly List<float> changes = new List<float>();

        UIValueSlider Slider(float w, float inset, float initial = 0f)
        {
            changes.Clear();
            return Make<UIValueSlider>("slider", w, 10, s =>
            {
                s.knobEndInset = inset;
                s.initialValue = initial;
                s.knobDimensions = new Vector2(4, 4);
                s.AddChangeHandler(c => changes.Add(((UIValueSlider)c).Value));
            });
        }

        [TestCase(0f)]
        [TestCase(0.3f)]
        public void StartRaisesTheChangeOnceWithTheInitialValue(float initial)
        {
            UIValueSlider s = Slider(100, 0, initial);
            CollectionAssert.AreEqual(new[] { initial }, changes);
            Assert.AreEqual(initial, s.knob.GetValue(), 1e-5f, "the thumb placed at it");
            s.Value = initial;
            Assert.AreEqual(1, changes.Count, "the same value again raises nothing");
        }

        [Test]
        public void TheInsetShortensTheTrackAndAResizeKeepsTheFraction()
        {
            UIValueSlider s = Slider(100, 10);
            Assert.AreEqual(0.1f, s.fillStart, 1e-6f);
            Assert.AreEqual(0.8f, s.fillRange, 1e-6f);
            UISliderThumb thumb = s.knob;
            Assert.AreEqual(new Vector3(-40, 0, 0), thumb.startPosition);
            s.Value = 0.5f;
            Assert.AreEqual(40f, thumb.transform.localPosition.x - thumb.startPosition.x, 1e-4f);
            // The bar is cut at half its width: its quad ends at the middle.
            Assert.AreEqual(0f, s.BottomRightVertex.x, 1e-4f);
            s.SetSize(200, 10);
            Assert.AreEqual(-90f, thumb.startPosition.x, 1e-4f);
            Assert.AreEqual(180f, thumb.trackLength, 1e-4f);
            Assert.AreEqual(0.5f, thumb.GetValue(), 1e-5f);
            Assert.AreEqual(0f, thumb.transform.localPosition.x, 1e-4f);
        }

        [Test]
        public void APressOnTheBarSetsItsPointAndTheThumbTakesTheDrag()
        {
            UIValueSlider s = Slider(100, 10);
            POINTER_INFO press = Record(PointerEventKind.Press, new Vector3(20, 0, 0));
            s.TakePointer(press);
            Assert.AreEqual(0.75f, s.Value, 1e-5f, "(20 - -40) / 80");
            Assert.AreEqual(20f, s.knob.transform.localPosition.x, 1e-4f);
            Assert.AreEqual((int)UIPushButton.ButtonState.Active, s.knob.State, "the press reached the thumb");
            s.knob.TakePointer(Record(PointerEventKind.Drag, new Vector3(0, 0, 0)));
            Assert.AreEqual(0f, s.knob.transform.localPosition.x, 1e-4f);
            Assert.AreEqual(0.5f, s.Value, 1e-5f, "the value is the thumb's fraction");
            Assert.AreEqual(0.5f, changes[changes.Count - 1], 1e-5f);
            // Left and right of the travel.
            s.TakePointer(Record(PointerEventKind.Press, new Vector3(-48, 0, 0)));
            Assert.AreEqual(0f, s.Value);
            s.TakePointer(Record(PointerEventKind.Press, new Vector3(48, 0, 0)));
            Assert.AreEqual(1f, s.Value);
        }

        // width, inset: bars whose thumb cannot travel
        [TestCase(0f, 0f)]
        [TestCase(0f, 10f)]
        [TestCase(100f, 50f)]
        [TestCase(100f, 80f)]
        public void ABarWithoutTravelStoresAndPassesNoNaN(float w, float inset)
        {
            UIValueSlider s = Slider(w, inset);
            Assert.That(s.fillStart, Is.InRange(0f, 0.5f));
            Assert.AreEqual(1f - 2f * s.fillStart, s.fillRange, 1e-6f);
            Assert.AreEqual(0f, s.knob.trackLength);
            s.TakePointer(Record(PointerEventKind.Press, new Vector3(30, 0, 0)));
            s.knob.TakePointer(Record(PointerEventKind.Drag, new Vector3(35, 0, 0)));
            Assert.AreEqual(0f, s.Value);
            Assert.AreEqual(0f, s.knob.GetValue());
            s.Value = float.NaN;
            foreach (float v in changes)
                Assert.IsFalse(float.IsNaN(v), "a handler got NaN");
            Assert.IsFalse(float.IsNaN(s.Value));
        }

        // A thumb of 2 x 2 on a track of 10 from x 0, under a parent at the origin.
        UISliderThumb Thumb(bool ownCollider = false)
        {
            GameObject parent = new GameObject("track");
            made.Add(parent);
            return Make<UISliderThumb>("thumb", 2, 2, t =>
            {
                if (ownCollider)
                    t.gameObject.AddComponent<BoxCollider>().size = new Vector3(3, 3, 3);
                t.trackLength = 10;
                t.colliderScale = new Vector2(1, 1);
            }, parent.transform);
        }

        [Test]
        public void TheDragIsClampedAndComesBackOnlyWithinHalfAThumbOfTheEnd()
        {
            UISliderThumb t = Thumb();
            Assert.AreEqual(1f, t.HalfWidth, 1e-5f);
            t.TakePointer(Record(PointerEventKind.Press, Vector3.zero));
            // pointer x, thumb x after the step
            float[,] steps = { { 4, 4 }, { 15, 10 }, { 12, 10 }, { 10.5f, 9.5f }, { -20, 0 }, { -0.5f, 0.5f } };
            for (int i = 0; i < steps.GetLength(0); ++i)
            {
                t.TakePointer(Record(PointerEventKind.Drag, new Vector3(steps[i, 0], 0, 0)));
                Assert.AreEqual(steps[i, 1], t.transform.localPosition.x, 1e-4f, "step " + i);
            }
            t.SetValue(1.5f);
            Assert.AreEqual(1.5f, t.GetValue(), 1e-5f, "not clamped");
            Assert.AreEqual(15f, t.transform.localPosition.x, 1e-4f);
        }

        [Test]
        public void OnlyAFittedBoxIsScaledAndNeverTwice()
        {
            UISliderThumb t = Thumb();
            BoxCollider box = (BoxCollider)t.GetComponent<Collider>();
            Assert.AreEqual(new Vector3(2, 2, 0.001f), box.size);
            t.colliderScale = new Vector2(0.5f, 3f);
            t.FitCollider();
            t.FitCollider();
            Assert.AreEqual(new Vector3(1, 6, 0.001f), box.size);
            Assert.AreEqual(0.5f, t.HalfWidth, 1e-5f);

            UISliderThumb own = Thumb(true);
            own.colliderScale = new Vector2(2f, 2f);
            own.FitCollider();
            own.FitCollider();
            Assert.AreEqual(new Vector3(3, 3, 3), ((BoxCollider)own.GetComponent<Collider>()).size);
        }
    }

    // Something in a radio group that is not a button, and that never leaves it.
    public class BareRadioMember : MonoBehaviour, IRadioMember
    {
        public bool Value { get { return true; } set { } }
    }

    [TestFixture]
    public class RadioAndCycleTests : ValueControlFixture
    {
        readonly List<string> changed = new List<string>();

        UIRadioButton Radio(string name, int number, bool on = false, Transform parent = null)
        {
            UIRadioButton r = Make<UIRadioButton>(name, 4, 4, b =>
            {
                b.groupByParent = parent != null;
                b.groupNumber = number;
                b.initialValue = on;
            }, parent);
            r.AddChangeHandler(c => changed.Add(c.name));
            return r;
        }

        [SetUp]
        public void Clear() { changed.Clear(); }

        [Test]
        public void SwitchingOneOnSwitchesTheOthersOffInTheirOrder()
        {
            UIRadioButton a = Radio("A", 9001, true), b = Radio("B", 9001), c = Radio("C", 9001);
            Assert.AreSame(a.Group, c.Group);
            b.Value = true;
            CollectionAssert.AreEqual(new[] { "A", "B" }, changed, "A's change, then B's; C stays silent");
            Assert.AreEqual(new[] { false, true, false }, new[] { a.Value, b.Value, c.Value });
            Assert.AreEqual(UIRadioButton.Off, a.State);
            Assert.AreEqual(UIRadioButton.On, b.State);
            Assert.AreSame(b, UIRadioGroup.FindSelected(9001));
            changed.Clear();
            b.Value = true;
            CollectionAssert.IsEmpty(changed, "already on");
            Assert.IsNull(UIRadioGroup.FindSelected(9002), "no such group");
        }

        [Test]
        public void ButtonsUnderOneParentShareAGroupWhateverTheirNumbers()
        {
            GameObject parent = new GameObject("tabs");
            made.Add(parent);
            UIRadioButton a = Radio("A", 1, true, parent.transform), b = Radio("B", 2, false, parent.transform);
            Assert.AreSame(a.Group, b.Group);
            b.Value = true;
            Assert.IsFalse(a.Value);
            Assert.AreSame(b, UIRadioGroup.FindSelected(parent));
        }

        [Test]
        public void DestroyedMembersLeaveAndAnEmptyGroupLeavesTheRegistry()
        {
            UIRadioButton a = Radio("A", 9003, true), b = Radio("B", 9003);
            UIRadioGroup group = a.Group;
            BareRadioMember bare = new GameObject("bare").AddComponent<BareRadioMember>();
            group.Join(bare);
            Object.DestroyImmediate(bare.gameObject);
            Object.DestroyImmediate(a.gameObject);
            CollectionAssert.AreEqual(new IRadioMember[] { b }, group.buttons, "the button left, the bare member was pruned");
            b.Value = true;
            CollectionAssert.AreEqual(new[] { "B" }, changed);
            Object.DestroyImmediate(b.gameObject);
            CollectionAssert.DoesNotContain(UIRadioGroup.groups, group);
            // A scene made again with the same number starts a fresh group.
            UIRadioButton again = Radio("again", 9003);
            Assert.AreNotSame(group, again.Group);
            CollectionAssert.AreEqual(new IRadioMember[] { again }, again.Group.buttons);
        }

        [Test]
        public void AChangeWhileInactiveIsRaisedAtOnceAndShownOnEnable()
        {
            UIRadioButton a = Radio("A", 9004);
            a.gameObject.SetActive(false);
            a.Value = true;
            CollectionAssert.AreEqual(new[] { "A" }, changed);
            Assert.AreEqual(UIRadioButton.On, a.State, "the state is known");
            Assert.AreEqual(UIRadioButton.Off, a.AppliedLayerColumn, "but not shown");
            a.gameObject.SetActive(true);
            Assert.AreEqual(UIRadioButton.On, a.AppliedLayerColumn, "shown on enable");
            Assert.AreEqual(1, changed.Count, "enabling shows it without raising it again");
        }

        [Test]
        public void DisablingShowsTheDisabledStateAndEnablingReturns()
        {
            UIRadioButton a = Radio("A", 9005, true);
            a.ControlEnabled = false;
            Assert.AreEqual(UIRadioButton.Disabled, a.State);
            Assert.AreSame(a.stateTransitions[UIRadioButton.Disabled].transitions[0], a.CurrentTransition, "from on");
            a.ControlEnabled = true;
            Assert.AreEqual(UIRadioButton.On, a.State);
            Assert.AreSame(a.stateTransitions[UIRadioButton.On].transitions[1], a.CurrentTransition, "from disabled");
        }

        // ---- Cycle buttons ----

        UICycleButton Cycle(int states, System.Action<UICycleButton> settings = null)
        {
            UICycleButton c = Make<UICycleButton>("cycle", 4, 4, b =>
            {
                var list = new List<TextureSequence>();
                for (int i = 0; i < states - 1; ++i)
                    list.Add(new TextureSequence("S" + i));
                if (states > 0)
                    list.Add(new TextureSequence(SpriteKitNames.StateDisabled));
                b.stateAnimations = list.ToArray();
                var sets = new List<YqTransitionSet>();
                for (int i = 0; i < states; ++i)
                    sets.Add(RadioStates.Set("into " + i));
                b.stateTransitions = sets.ToArray();
                if (settings != null)
                    settings(b);
            });
            c.AddChangeHandler(x => changed.Add(((UICycleButton)x).CurrentStateIndex.ToString()));
            return c;
        }

        [Test]
        public void ActivationsWrapPastTheDisabledState()
        {
            UICycleButton c = Cycle(4);
            var seen = new List<int>();
            for (int i = 0; i < 4; ++i)
                seen.Add(c.AdvanceState());
            CollectionAssert.AreEqual(new[] { 1, 2, 0, 1 }, seen);
            CollectionAssert.AreEqual(new[] { "1", "2", "0", "1" }, changed, "one change each");
            Assert.AreEqual("S1", c.CurrentStateName);
        }

        // states in the list, index set, state after it
        [TestCase(4, 5, 2)]
        [TestCase(4, -1, 2)]
        [TestCase(4, -7, 2)]
        [TestCase(1, 3, 0)]
        [TestCase(0, 3, 0)]
        public void SetCycleStateWrapsIntoTheCyclingStates(int states, int index, int expected)
        {
            UICycleButton c = Cycle(states);
            c.SetCycleState(index);
            Assert.AreEqual(expected, c.CurrentStateIndex);
            c.AdvanceState();
            Assert.That(c.CurrentStateIndex, Is.InRange(0, System.Math.Max(0, states - 2)));
        }

        [Test]
        public void AnInactiveChangeAndAnEnablingEachRaiseOnce()
        {
            UICycleButton c = Cycle(4);
            c.gameObject.SetActive(false);
            c.AdvanceState();
            CollectionAssert.AreEqual(new[] { "1" }, changed, "raised at once");
            c.gameObject.SetActive(true);
            Assert.AreEqual(1, changed.Count, "the replay on enable raises nothing");
            Assert.AreSame(c.stateTransitions[1].transitions[0], c.CurrentTransition, "its look followed");
            c.ControlEnabled = false;
            Assert.AreSame(c.stateTransitions[3].transitions[0], c.CurrentTransition, "the disabled state's entry");
            Assert.AreEqual(1, c.CurrentStateIndex, "kept while disabled");
            c.ControlEnabled = true;
            CollectionAssert.AreEqual(new[] { "1", "1" }, changed);
        }

        [Test]
        public void LayersShowPressAndHoverColumnsUnlessFeedbackIsOff()
        {
            foreach (bool quiet in new[] { false, true })
            {
                StateSprite layer = StateSprite.Create("layer", Vector3.zero);
                made.Add(layer.gameObject);
                layer.states = new[] { new TextureSequence("S0"), new TextureSequence(SpriteKitNames.StateOver),
                                       new TextureSequence(SpriteKitNames.StateActive) };
                UICycleButton c = Cycle(3, b => { b.layers = new SpriteRoot[] { layer }; b.noHoverFeedback = quiet; });
                c.TakePointer(Record(PointerEventKind.Press, Vector3.zero));
                Assert.AreEqual(quiet ? 0 : 5, c.AppliedLayerColumn, quiet ? "quiet" : "pressed: n + 2");
                c.TakePointer(Record(PointerEventKind.Hover, Vector3.zero));
                Assert.AreEqual(quiet ? 0 : 4, c.AppliedLayerColumn, quiet ? "quiet" : "over: n + 1");
                c.TakePointer(Record(PointerEventKind.Tap, Vector3.zero));
                Assert.AreEqual(1, c.CurrentStateIndex, "the tap advanced it");
                Assert.AreEqual(1, c.AppliedLayerColumn, "a lifted finger shows the state's column");
                Assert.IsTrue(layer.IsHidden, "the layer has no state S1");
                made.Remove(c.gameObject);
                Object.DestroyImmediate(c.gameObject);
            }
        }
    }

    // The editing tool's state-list edits and script selection; the hooks that draw them are inert
    // while playing.
    [TestFixture]
    public class StateListEditTests : ValueControlFixture
    {
        class Picker : IInvokeTargetPicker
        {
            public MonoBehaviour chosen;
            public MonoBehaviour PickTarget(MonoBehaviour current, ref string method)
            {
                method = "Picked";
                return chosen;
            }
        }

        [Test]
        public void AStateIsAddedBeforeTheDisabledOneWithItsTransitionAndLabel()
        {
            UICycleButton c = Make<UICycleButton>("cycle", 4, 4);
            c.labelPerState[3] = "last label";
            c.AddState();
            CollectionAssert.AreEqual(new[] { SpriteKitNames.StateFirst, SpriteKitNames.NewStatePrefix + "1", SpriteKitNames.StateDisabled },
                c.StateNames());
            Assert.AreEqual(3, c.stateTransitions.Length);
            Assert.AreEqual(SpriteKitNames.IntoFirstState, c.stateTransitions[1].transitions[0].name);
            Assert.AreEqual(SpriteKitNames.IntoDisabled, c.stateTransitions[2].transitions[0].name);
            CollectionAssert.AreEqual(new[] { SpriteKitNames.KeepCurrentLabel, SpriteKitNames.KeepCurrentLabel,
                                              SpriteKitNames.KeepCurrentLabel, SpriteKitNames.KeepCurrentLabel, "last label" },
                c.labelPerState);

            UIObjectCycleButton o = new GameObject("object cycle").AddComponent<UIObjectCycleButton>();
            made.Add(o.gameObject);
            o.AddState();
            o.AddState();
            CollectionAssert.AreEqual(new[] { SpriteKitNames.StateFirst, SpriteKitNames.NewStatePrefix + "1",
                                              SpriteKitNames.NewStatePrefix + "2", SpriteKitNames.StateDisabled }, o.stateNames);
            Assert.AreEqual(6, o.labelPerState.Length);
        }

        // states, selected, initial state before: names left, initial state after
        [TestCase(new[] { "a", "b", "c", "off" }, 1, 3, new[] { "a", "c", "off" }, 0)]
        [TestCase(new[] { "a", "b", "c", "off" }, 3, 2, new[] { "a", "b", "c", "off" }, 2)]
        [TestCase(new[] { "a", "off" }, 0, 1, new[] { "a", "off" }, 1)]
        [TestCase(new[] { "a", "b", "off" }, 0, 5, new[] { "b", "off" }, 1)]
        public void RemovingKeepsTheDisabledStateAndTwoStatesAndWrapsTheFirst(string[] names, int selected, int initial,
                                                                             string[] left, int initialAfter)
        {
            UIObjectCycleButton o = new GameObject("object cycle").AddComponent<UIObjectCycleButton>();
            made.Add(o.gameObject);
            o.stateNames = names;
            o.stateTransitions = new YqTransitionSet[names.Length];
            for (int i = 0; i < names.Length; ++i)
                o.stateTransitions[i] = RadioStates.Set("into " + names[i]);
            o.labelPerState = (string[])names.Clone();
            o.initialState = initial;
            o.RemoveState(selected);
            CollectionAssert.AreEqual(left, o.stateNames);
            CollectionAssert.AreEqual(left, o.labelPerState);
            Assert.AreEqual(left.Length, o.stateTransitions.Length);
            Assert.AreEqual("into " + left[left.Length - 1], o.stateTransitions[left.Length - 1].transitions[0].name);
            Assert.AreEqual(initialAfter, o.initialState);
        }

        [Test]
        public void TheHooksAreInertInPlayAndTheSelectorSetsTargetAndMethod()
        {
            Assume.That(Application.isPlaying, "the tests run in play");
            UICycleButton c = Make<UICycleButton>("cycle", 4, 4);
            Assert.IsNull(c.InspectorStateHeader(0, true));
            Assert.IsNull(c.InspectorStateFooter(0));
            Assert.AreEqual(2, c.stateAnimations.Length);

            MonoBehaviour target = null;
            string method = "Old";
            Picker picker = new Picker { chosen = c };
            StateListEdits.PickInvokeTarget(picker, ref target, ref method);
            Assert.AreSame(c, target);
            Assert.AreEqual("Picked", method);
            StateListEdits.PickInvokeTarget("not a selector", ref target, ref method);
            Assert.AreSame(c, target, "anything else picks nothing");
            c.InspectorStatePicker(0, picker);
            Assert.IsNull(c.invokeTarget, "inert in play");
            UIPushButton push = Make<UIPushButton>("push", 4, 4);
            push.InspectorStatePicker(0, picker);
            Assert.IsNull(push.invokeTarget, "the push button's selector is inert in play too");
            UIObjectButton objectButton = new GameObject("object button").AddComponent<UIObjectButton>();
            made.Add(objectButton.gameObject);
            objectButton.InspectorStatePicker(0, picker);
            Assert.IsNull(objectButton.invokeTarget);
        }
    }
}
