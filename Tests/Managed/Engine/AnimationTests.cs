using System;
using System.Collections.Generic;
using System.Text;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // The scripts' animation API over the engine's curves, clips and Animation components.
    [TestFixture]
    public class AnimationTests : MadeObjectsFixture
    {
        static void Raises<T>(string message, TestDelegate call) where T : Exception
        {
            T raised = Assert.Throws<T>(call);
            if (message != null)
                Assert.AreEqual(message, raised.Message);
        }

        [Test]
        public void CurvesEvaluateAsTheEngineDoes()
        {
            AnimationCurve curve = AnimationCurve.CreateLinear(0f, 0f, 2f, 4f);
            Assert.AreEqual(2, curve.length);
            Assert.AreEqual(0f, curve[0].inTangent);
            Assert.AreEqual(2f, curve[0].outTangent);
            Assert.AreEqual(2f, curve[1].inTangent);
            Assert.AreEqual(0f, curve[1].outTangent);
            Assert.AreEqual(2f, curve.Evaluate(1f), 1e-5f);
            // Clamped at both ends by default.
            Assert.AreEqual(0f, curve.Evaluate(-1f), 1e-5f);
            Assert.AreEqual(4f, curve.Evaluate(5f), 1e-5f);
            Assert.AreEqual(WrapMode.ClampForever, curve.preWrapMode);

            AnimationCurve ease = AnimationCurve.CreateEaseInOut(0f, 0f, 1f, 1f);
            Assert.AreEqual(0.5f, ease.Evaluate(0.5f), 1e-5f);
            Assert.Less(ease.Evaluate(0.1f), 0.1f);
        }

        [Test]
        public void WrapModesReadBackAsTheCurveUsesThem()
        {
            AnimationCurve curve = AnimationCurve.CreateLinear(0f, 0f, 1f, 1f);
            var cases = new[] {
                new { set = WrapMode.Loop, read = WrapMode.Loop },
                new { set = WrapMode.PingPong, read = WrapMode.PingPong },
                new { set = WrapMode.Once, read = WrapMode.ClampForever },
                new { set = WrapMode.Default, read = WrapMode.ClampForever },
            };
            foreach (var entry in cases)
            {
                curve.postWrapMode = entry.set;
                Assert.AreEqual(entry.read, curve.postWrapMode, entry.set.ToString());
            }
            curve.postWrapMode = WrapMode.Loop;
            Assert.AreEqual(0.25f, curve.Evaluate(1.25f), 1e-4f);
            curve.postWrapMode = WrapMode.PingPong;
            Assert.AreEqual(0.75f, curve.Evaluate(1.25f), 1e-4f);
        }

        [Test]
        public void KeysAreSortedCopiedAndEditedInTimeOrder()
        {
            AnimationCurve curve = new AnimationCurve();
            Assert.IsNotNull(curve.keys);
            Assert.AreEqual(0, curve.keys.Length);

            curve.keys = new[] { new Keyframe(2f, 20f), new Keyframe(1f, 10f), new Keyframe(0f, 0f) };
            Keyframe[] keys = curve.keys;
            Assert.AreEqual(new[] { 0f, 1f, 2f }, new[] { keys[0].time, keys[1].time, keys[2].time });
            keys[0].value = 99f;
            Assert.AreEqual(0f, curve[0].value, "keys is a copy");

            Assert.AreEqual(-1, curve.AddKey(new Keyframe(1f, 55f)), "a key at an existing time");
            Assert.AreEqual(3, curve.length);
            Assert.AreEqual(10f, curve[1].value);
            Assert.AreEqual(3, curve.AddKey(new Keyframe(3f, 30f)));
            Assert.AreEqual(1, curve.AddKey(0.5f, 5f));

            // Moving the first key past the last re-inserts it at the end.
            Assert.AreEqual(4, curve.MoveKey(0, new Keyframe(4f, 40f)));
            Assert.AreEqual(4f, curve[4].time);
            curve.RemoveKey(4);
            Assert.AreEqual(4, curve.length);
            curve.SmoothTangents(1, 0f);
        }

        [Test]
        public void IndexChecksComeInTheirOrder()
        {
            AnimationCurve curve = AnimationCurve.CreateLinear(0f, 0f, 1f, 1f);
            Raises<IndexOutOfRangeException>(null, () => { Keyframe k = curve[2]; });
            Raises<IndexOutOfRangeException>(null, () => curve.RemoveKey(-1));
            Raises<IndexOutOfRangeException>(null, () => curve.MoveKey(5, new Keyframe(0f, 0f)));
            Raises<IndexOutOfRangeException>(null, () => curve.SmoothTangents(2, 0f));

            // A curve whose native record is gone: a negative index is still an index error, any
            // other call a null reference.
            typeof(AnimationCurve).GetField("m_Ptr", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)
                .SetValue(curve, IntPtr.Zero);
            Raises<IndexOutOfRangeException>(null, () => curve.RemoveKey(-1));
            Raises<NullReferenceException>(null, () => curve.RemoveKey(0));
            Raises<NullReferenceException>(null, () => curve.Evaluate(0f));
        }

        [Test]
        public void StringToHashIsTheStandardCrc32OfTheUtf8Bytes()
        {
            Assert.AreEqual(0, Animator.StringToHash(null));
            Assert.AreEqual(0, Animator.StringToHash(""));
            foreach (string name in new[] { "Base Layer.Run", "a", "Grüße", "食料品" })
                Assert.AreEqual(Crc32(Encoding.UTF8.GetBytes(name)), Animator.StringToHash(name), name);
            Assert.AreEqual(unchecked((int)0xCBF43926u), Animator.StringToHash("123456789"));
        }

        static int Crc32(byte[] bytes)
        {
            uint crc = 0xFFFFFFFFu;
            foreach (byte b in bytes)
            {
                crc ^= b;
                for (int i = 0; i < 8; i++)
                    crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
            }
            return unchecked((int)~crc);
        }

        AnimationClip MakeClip(string name, float endValue)
        {
            AnimationClip clip = new AnimationClip();
            clip.name = name;
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0f, 0f, 1f, endValue));
            return clip;
        }

        [Test]
        public void ClipsReportTheirRangeAndCurves()
        {
            AnimationClip empty = new AnimationClip();
            Assert.AreEqual(1f, empty.length);
            Assert.AreEqual(0f, empty.startTime);
            Assert.AreEqual(1f, empty.stopTime);
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0.5f, 0f, 2f, 1f));
            Assert.AreEqual(0.5f, clip.startTime);
            Assert.AreEqual(2f, clip.length);
            clip.wrapMode = WrapMode.Loop;
            Assert.AreEqual(WrapMode.Loop, clip.wrapMode);
            Raises<NullReferenceException>("(null)", () => clip.SetCurve("", null, "localPosition.x", null));
            Raises<NullReferenceException>("(null)", () => clip.AddEvent(null));
            clip.ClearCurves();
            Assert.AreEqual(1f, clip.length);
            Object.DestroyImmediate(clip);
            Raises<NullReferenceException>(null, () => { float l = clip.length; });
            Object.DestroyImmediate(empty);
        }

        [Test]
        public void StatesHaveOneHandleThatTurnsNullWhenTheStateGoes()
        {
            GameObject go = Keep(new GameObject("Animated"));
            Animation animation = go.AddComponent<Animation>();
            AnimationClip walk = MakeClip("walk", 10f);
            AnimationClip run = MakeClip("run", 20f);
            animation.AddClip(walk, "walk");
            animation.AddClip(run, "run");
            Assert.AreEqual(2, animation.GetClipCount());

            AnimationState state = animation["walk"];
            Assert.IsTrue(state);
            Assert.AreSame(state, animation.GetState("walk"));
            var seen = new List<AnimationState>();
            foreach (AnimationState each in animation)
                seen.Add(each);
            Assert.AreEqual(2, seen.Count);
            Assert.AreSame(state, seen[0]);
            Assert.AreSame(walk, state.clip);
            Assert.AreSame(run, animation.GetClip("run"));
            Assert.IsNull(animation["missing"]);
            Assert.IsNull(animation.GetClip("missing"));

            Raises<OrvelException>("Animation State out of bounds!", () => animation.GetStateAtIndex(2));
            Raises<OrvelException>("Animation State out of bounds!", () => animation.GetStateAtIndex(-1));
            System.Collections.IEnumerator fresh = animation.GetEnumerator();
            Raises<OrvelException>("Animation State out of bounds!", () => { object current = fresh.Current; });

            animation.RemoveClip("walk");
            Assert.IsTrue(state == null, "the kept handle equals null");
            Assert.IsFalse(state);
            Assert.IsTrue(state.Equals(null));
            Assert.AreEqual(0, state.GetHashCode());
            Raises<NullReferenceException>(null, () => state.speed = 2f);
            Object.DestroyImmediate(walk);
            Object.DestroyImmediate(run);
        }

        [Test]
        public void PlayingSamplingAndCullingThroughTheComponent()
        {
            GameObject go = Keep(new GameObject("Player"));
            Animation animation = go.AddComponent<Animation>();
            Assert.IsFalse(animation.Play(), "no default clip");
            AnimationClip clip = MakeClip("slide", 10f);
            animation.AddClip(clip, "slide");
            animation.clip = clip;
            Assert.AreSame(clip, animation.clip);

            Assert.IsTrue(animation.Play("slide"));
            Assert.IsTrue(animation.isPlaying);
            Assert.IsTrue(animation.IsPlaying("slide"));
            animation["slide"].normalizedTime = 0.5f;
            animation.Sample();
            Assert.AreEqual(5f, go.transform.localPosition.x, 1e-4f);
            animation.Stop();
            Assert.IsFalse(animation.isPlaying);

            AnimationState queued = animation.PlayQueued("slide");
            Assert.IsTrue(queued);
            Assert.AreNotSame(animation["slide"], queued, "a queued clone");

            animation.cullingType = AnimationCullingType.BasedOnClipBounds;
            Assert.IsFalse(animation.animateOnlyIfVisible);
            animation.localBounds = new Bounds(Vector3.one, Vector3.one);
            Assert.AreEqual(AnimationCullingType.BasedOnUserBounds, animation.cullingType);
            Assert.AreEqual(Vector3.one, animation.localBounds.center);
            animation.animateOnlyIfVisible = false;
            Assert.AreEqual(AnimationCullingType.AlwaysAnimate, animation.cullingType);
            Assert.AreEqual(Vector3.zero, animation.localBounds.extents);

            animation.clip = null;
            Assert.IsNull(animation.clip);
            Object.DestroyImmediate(clip);
        }
    
        [Test]
        public void ScriptFloatAndBoolFieldsAreAnimatedOnTheScriptOfTheCurve()
        {
            GameObject go = Keep(new GameObject("Animated script"));
            AnimatedFields first = go.AddComponent<AnimatedFields>();
            OtherAnimatedFields other = go.AddComponent<OtherAnimatedFields>();
            AnimatedFields second = go.AddComponent<AnimatedFields>();
            Animation animation = go.AddComponent<Animation>();

            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(AnimatedFields), "speed", AnimationCurve.CreateLinear(0f, 0f, 1f, 10f));
            clip.SetCurve("", typeof(AnimatedFields), "lit", AnimationCurve.CreateLinear(0f, 0f, 1f, 1f));
            // Strings and fields of other types are not animated; a missing field binds nothing.
            clip.SetCurve("", typeof(AnimatedFields), "label", AnimationCurve.CreateLinear(0f, 0f, 1f, 1f));
            clip.SetCurve("", typeof(AnimatedFields), "count", AnimationCurve.CreateLinear(0f, 0f, 1f, 1f));
            clip.SetCurve("", typeof(AnimatedFields), "missing", AnimationCurve.CreateLinear(0f, 0f, 1f, 1f));
            animation.AddClip(clip, "fields");
            Assert.IsTrue(animation.Play("fields"));

            first.lit = true;
            animation["fields"].normalizedTime = 0f;
            animation.Sample();
            Assert.AreEqual(0f, first.speed, 1e-4f);
            Assert.IsFalse(first.lit, "a bool field is true only away from 0");
            animation["fields"].normalizedTime = 0.75f;
            animation.Sample();
            Assert.AreEqual(7.5f, first.speed, 1e-4f);
            Assert.IsTrue(first.lit);
            Assert.AreEqual("kept", first.label);
            Assert.AreEqual(3, first.count);
            // The curve names the script: another script with a field of the same name is left
            // alone, and so is the second behaviour of the same script.
            Assert.AreEqual(-1f, other.speed);
            Assert.AreEqual(-1f, second.speed);

            // Sampling a clip onto the game object binds the same way.
            first.speed = 0f;
            go.SampleAnimation(clip, 0.5f);
            Assert.AreEqual(5f, first.speed, 1e-4f);
            Assert.AreEqual(-1f, other.speed);
            Object.DestroyImmediate(clip);
        }
}
}

namespace OrvelEngineTests
{
    public class AnimatedFields : MonoBehaviour
    {
        public float speed = -1f;
        public bool lit;
        public string label = "kept";
        public int count = 3;
    }

    public class OtherAnimatedFields : MonoBehaviour
    {
        public float speed = -1f;
    }
}
