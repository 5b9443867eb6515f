using System;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The value tweens on real frames stepped by 1/15 s.
    [TestFixture]
    public class TweenValueKindTests : TweenFixture
    {
        static readonly YqInterpolator Linear = YqAnimation.Linear;
        const YqAnimation.VALUE_MODE Relative = YqAnimation.VALUE_MODE.Relative;
        const YqAnimation.VALUE_MODE Absolute = YqAnimation.VALUE_MODE.Absolute;
        const YqAnimation.VALUE_MODE Explicit = YqAnimation.VALUE_MODE.Explicit;

        // Frames of 1/16 s: the stepped time adds up exactly.
        static void Sixteenths(int count) { EngineProbe.RunFrames(count, 0.0625f); }

        [Test]
        public void RunToMovesLinearlyAndEndsExactlyWithAMessageAfterEachWrite()
        {
            GameObject go = Make("mover");
            TweenMessageCounter counter = go.AddComponent<TweenMessageCounter>();
            var calls = new TweenCalls();
            YqAnimPosition.RunTo(go, Absolute, new Vector3(1, 2, 3), Linear, 1f, 0f, null, calls.onEnd);
            Sixteenths(8);
            AssertNear(new Vector3(0.5f, 1f, 1.5f), go.transform.localPosition, 1e-5f, "half-way at 0.5 s");
            Assert.AreEqual(8, counter.positions);
            Sixteenths(8);
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(1f, go.transform.localPosition.x, "exactly");
            Assert.AreEqual(2f, go.transform.localPosition.y, "exactly");
            Assert.AreEqual(3f, go.transform.localPosition.z, "exactly");
            Assert.AreEqual(16, counter.positions, "one message per write, the last after the end value");
            Assert.AreEqual(0, counter.rotations + counter.scales);
        }

        [Test]
        public void ADelayTakesTheStartWhereTheObjectIsWhenItEnds()
        {
            GameObject go = Make("delayed");
            YqAnimPosition.RunTo(go, Absolute, new Vector3(10, 0, 0), Linear, 1f, 0.3f, null, null);
            go.transform.localPosition = new Vector3(4, 0, 0);   // moved by someone else during the delay
            Frames(4);
            Assert.AreEqual(4f, go.transform.localPosition.x, "still waiting");
            Frames(1);
            // The pass starts from 4 and keeps the change the call asked for (+10).
            Assert.AreEqual(4f + 10f * (5f / 15f - 0.3f), go.transform.localPosition.x, 1e-4f);
            Frames(15);
            Assert.AreEqual(14f, go.transform.localPosition.x, 1e-4f);
            GameObject rel = Make("relative");
            YqAnimPosition a = YqAnimPosition.RunTo(rel, Relative, new Vector3(0, 2, 0), Linear, 1f, 0.3f, null, null);
            rel.transform.localPosition = new Vector3(0, 5, 0);
            Frames(20);
            Assert.AreEqual(7f, rel.transform.localPosition.y, 1e-4f, "the offset is added to the position at the delay's end");
            Assert.AreEqual(new Vector3(0, 7, 0), a.EndValue);
        }

        [Test]
        public void ExplicitWithoutDelayJumpsToTheStartAfterTheStartDelegate()
        {
            GameObject go = Make("jump");
            TweenMessageCounter counter = go.AddComponent<TweenMessageCounter>();
            Vector3 seenAtStart = new Vector3(-1, -1, -1);
            YqAnimPosition.Run(go, Explicit, new Vector3(5, 5, 5), new Vector3(6, 6, 6), Linear, 1f, 0f,
                               a => seenAtStart = go.transform.localPosition, null);
            Assert.AreEqual(Vector3.zero, seenAtStart, "the start delegate runs before the jump");
            Assert.AreEqual(new Vector3(5, 5, 5), go.transform.localPosition);
            Assert.AreEqual(0, counter.positions, "no message for the immediate start");
        }

        [Test]
        public void RelativeScaleMultipliesAndRelativeLoopsKeepGoing()
        {
            GameObject go = Make("scaled");
            TweenMessageCounter counter = go.AddComponent<TweenMessageCounter>();
            go.transform.localScale = new Vector3(1, 3, 5);
            YqAnimScale.RunTo(go, Relative, new Vector3(2, 2, 1), Linear, 0.5f, 0f, null, null);
            Frames(10);
            Assert.AreEqual(new Vector3(2, 6, 5), go.transform.localScale);
            Assert.Greater(counter.scales, 0);

            // A looping relative move goes on by its offset every pass; with repeatFromStart it replays.
            GameObject walker = Make("walker");
            YqAnimPosition walk = YqAnimPosition.RunTo(walker, Relative, new Vector3(1, 0, 0), Linear, -1f, 0f, null, null);
            walk.PingPong = false;
            GameObject replay = Make("replay");
            YqAnimPosition again = YqAnimPosition.RunTo(replay, Relative, new Vector3(1, 0, 0), Linear, -1f, 0f, null, null);
            again.PingPong = false;
            again.RepeatFromStart = true;
            EngineProbe.RunFrames(50, 0.05f);   // 2.5 s
            Assert.AreEqual(2.5f, walker.transform.localPosition.x, 1e-3f);
            Assert.AreEqual(0.5f, replay.transform.localPosition.x, 1e-3f);
        }

        [Test]
        public void EulerAndQuaternionRotationsReachTheirAngles()
        {
            GameObject quat = Make("quaternion");
            TweenMessageCounter counter = quat.AddComponent<TweenMessageCounter>();
            YqAnimRotationQuat.RunTo(quat, Relative, new Vector3(0, 90, 0), Linear, 0.5f, 0f, null, null);
            GameObject euler = Make("euler");
            YqAnimRotationEuler.RunTo(euler, Absolute, new Vector3(0, 0, 45), Linear, 0.5f, 0f, null, null);
            Frames(4);
            Assert.Greater(quat.transform.localEulerAngles.y, 30f);
            Assert.Less(quat.transform.localEulerAngles.y, 60f);
            Frames(6);
            Quaternion expected = Quaternion.Euler(0, 90, 0);
            Assert.Greater(Math.Abs(Quaternion.Dot(expected, quat.transform.localRotation)), 0.99999f);
            Assert.AreEqual(45f, euler.transform.localEulerAngles.z, 1e-3f);
            Assert.Greater(counter.rotations, 0);
        }

        [Test]
        public void SpriteColoursBlendEveryChannelAndTheAlphaKindKeepsRgb()
        {
            QuadProbeSprite full = MakeSprite(new Color(0, 0, 0, 1));
            YqAnimSpriteColor.RunTo(full, Absolute, new Color(1, 0.5f, 0, 0), Linear, 1f, 0f, null, null);
            QuadProbeSprite red = MakeSprite(new Color(1, 0, 0, 1));
            var calls = new TweenCalls();
            YqAnimSpriteColorB.Run(red, Explicit, new Color(0, 0, 0, 1), new Color(1, 1, 1, 0), Linear, 1f, 0f, null, calls.onEnd);
            EngineProbe.RunFrames(10, 0.05f);
            Color half = full.color;
            Assert.AreEqual(0.5f, half.r, 1e-4f);
            Assert.AreEqual(0.25f, half.g, 1e-4f);
            Assert.AreEqual(0.5f, half.a, 1e-4f);
            Color fading = red.color;
            Assert.AreEqual(1f, fading.r, "red throughout");
            Assert.AreEqual(0f, fading.g + fading.b);
            Assert.AreEqual(0.5f, fading.a, 1e-4f);
            EngineProbe.RunFrames(11, 0.05f);
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(new Color(1, 0, 0, 0), red.color);
            Assert.AreEqual(new Color(1, 0.5f, 0, 0), full.color);
        }

        [Test]
        public void MaterialColourAndAudioVolumeAndPitch()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context for a material");
            Material material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            try
            {
                material.color = Color.black;
                YqAnimMaterialColor.RunTo(material, Absolute, Color.white, Linear, 0.5f, 0f, null, null);
                AudioSource source = Make("speaker").AddComponent<AudioSource>();
                source.volume = 1f;
                source.pitch = 1f;
                YqAnimAudioVolume.RunTo(source, Absolute, 0f, Linear, 1f, 0f, null, null);
                var calls = new TweenCalls();
                YqAnimAudioPitch pitch = YqAnimAudioPitch.RunTo(source, Relative, 1f, Linear, 1f, 0f, null, calls.onEnd);
                EngineProbe.RunFrames(5, 0.05f);
                Assert.AreEqual(0.5f, material.color.g, 1e-4f);
                Assert.AreEqual(0.75f, source.volume, 1e-4f);
                Assert.AreEqual(1.25f, source.pitch, 1e-4f);
                pitch.End();
                Assert.AreEqual(1, calls.ends);
                Assert.AreEqual(2f, source.pitch, 1e-5f, "ended early at the end value");
                Assert.AreEqual(0.75f, source.volume, 1e-4f, "the volume is untouched");
            }
            finally
            {
                Object.DestroyImmediate(material);
            }
        }

        [Test]
        public void ScreenMoveRestartTakesTheCurrentScreenPosition()
        {
            GameObject go = Make("anchored");
            ScreenAnchoring anchoring = go.AddComponent<ScreenAnchoring>();
            anchoring.screenPos = new Vector3(10, 10, 1);
            var calls = new TweenCalls();
            YqAnimScreenMove move = YqAnimScreenMove.RunTo(go, Relative, new Vector3(20, 0, 0), Linear, 0.5f, 0f, null, calls.onEnd);
            Frames(10);
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(30f, anchoring.screenPos.x, 1e-4f);
            anchoring.screenPos = new Vector3(50, 10, 1);
            move.Restart();
            Frames(10);
            Assert.AreEqual(70f, anchoring.screenPos.x, 1e-4f, "restarted from where it stood");

            GameObject bare = Make("not anchored");
            using (var log = new LogRecorder())
            {
                YqAnimScreenMove none = YqAnimScreenMove.RunTo(bare, Absolute, Vector3.one, Linear, 1f, 0f, null, null);
                Assert.IsFalse(none.Running);
                Assert.IsTrue(log.Contains(YqAnimScreenMove.MissingAnchoringError + "not anchored"));
            }
        }

        [Test]
        public void MissingSubjectsStartNothingForEveryKind()
        {
            var calls = new TweenCalls();
            GameObject gone = new GameObject("gone");
            Object.DestroyImmediate(gone);
            var started = new YqAnimation[] {
                YqAnimPosition.RunTo(gone, Absolute, Vector3.one, Linear, 1f, 0f, calls.onStart, calls.onEnd),
                YqAnimPosition.Run(null, Explicit, Vector3.zero, Vector3.one, Linear, 1f, 0f, calls.onStart, calls.onEnd),
                YqAnimScale.Run(gone, Explicit, Vector3.zero, Vector3.one, Linear, 1f, 0f, calls.onStart, calls.onEnd),
                YqAnimRotationQuat.Run(null, Explicit, Vector3.zero, Vector3.one, Linear, 1f, 0f, calls.onStart, calls.onEnd),
                YqAnimSpriteColor.RunTo(null, Absolute, Color.red, Linear, 1f, 0f, calls.onStart, calls.onEnd),
                YqAnimSpriteColorB.Run(null, Explicit, Color.red, Color.red, Linear, 1f, 0f, calls.onStart, calls.onEnd),
                YqAnimMaterialColor.RunTo(null, Absolute, Color.red, Linear, 1f, 0f, calls.onStart, calls.onEnd),
                YqAnimAudioVolume.RunTo(null, Absolute, 1f, Linear, 1f, 0f, calls.onStart, calls.onEnd),
                YqAnimAudioPitch.Run(null, Explicit, 1f, 2f, Linear, 1f, 0f, calls.onStart, calls.onEnd),
            };
            foreach (YqAnimation a in started)
            {
                Assert.IsNotNull(a, "the starter still gives its tween");
                Assert.IsFalse(a.Running, a.GetType().Name);
            }
            Frames(2);
            Assert.AreEqual(0, calls.starts + calls.ends, "no delegate");
        }

        [Test]
        public void AColourTweenWhoseSpriteIsDestroyedEndsOnce()
        {
            QuadProbeSprite sprite = MakeSprite(Color.white);
            var calls = new TweenCalls();
            YqAnimSpriteColor.RunTo(sprite, Absolute, Color.black, Linear, -1f, 0f, null, calls.onEnd);
            Frames(2);
            Object.DestroyImmediate(sprite);
            Frames(4);
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
        }
    }
}
