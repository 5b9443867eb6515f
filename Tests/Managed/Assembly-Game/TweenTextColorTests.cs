using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // The text sprite's two colour kinds on real frames: the colour the text keeps and the vertex
    // colours of its mesh follow the tween.
    [TestFixture]
    public class TweenTextColorTests : TweenFixture
    {
        static readonly YqInterpolator Linear = YqAnimation.Linear;
        const YqAnimation.VALUE_MODE Relative = YqAnimation.VALUE_MODE.Relative;
        const YqAnimation.VALUE_MODE Absolute = YqAnimation.VALUE_MODE.Absolute;
        const YqAnimation.VALUE_MODE Explicit = YqAnimation.VALUE_MODE.Explicit;

        SpriteText MakeText(Color color)
        {
            SpriteText t = BlockFont.NewText(made);
            t.Text = "AB";
            t.SetColor(color);
            return t;
        }

        static void AssertColor(Color expected, Color actual, string what)
        {
            Assert.AreEqual(expected.r, actual.r, 1e-4f, what + " r");
            Assert.AreEqual(expected.g, actual.g, 1e-4f, what + " g");
            Assert.AreEqual(expected.b, actual.b, 1e-4f, what + " b");
            Assert.AreEqual(expected.a, actual.a, 1e-4f, what + " a");
        }

        [Test]
        public void TextColoursBlendEveryChannelAndTheAlphaKindKeepsRgb()
        {
            SpriteText full = MakeText(new Color(0, 0, 0, 1));
            var fullCalls = new TweenCalls();
            YqAnimTextColor blend = YqAnimTextColor.RunTo(full, Absolute, new Color(1, 0.5f, 0, 0), Linear, 1f, 0f, null, fullCalls.onEnd);
            SpriteText red = MakeText(new Color(1, 0, 0, 1));
            var calls = new TweenCalls();
            YqAnimTextColorB fade = YqAnimTextColorB.Run(red, Explicit, new Color(0, 0, 0, 1), new Color(1, 1, 1, 0), Linear, 1f, 0f, null, calls.onEnd);
            Assert.AreEqual(YqAnimation.ANIM_TYPE.TextColor, blend.Kind);
            Assert.AreEqual(YqAnimation.ANIM_TYPE.TextColorB, fade.Kind);
            Assert.AreSame(full, blend.GetSubject());
            EngineProbe.RunFrames(10, 0.05f);
            AssertColor(new Color(0.5f, 0.25f, 0f, 0.5f), full.color, "half-way");
            AssertColor(full.color, full.QuadColors[0], "the mesh follows");
            AssertColor(new Color(1f, 0f, 0f, 0.5f), red.color, "red throughout, half faded");
            AssertColor(red.color, red.QuadColors[7], "the second glyph's vertices");
            EngineProbe.RunFrames(11, 0.05f);
            Assert.AreEqual(1, calls.ends);
            Assert.AreEqual(1, fullCalls.ends);
            Assert.AreEqual(new Color(1, 0, 0, 0), red.color);
            Assert.AreEqual(new Color(1, 0.5f, 0, 0), full.color);
        }

        [Test]
        public void RelativeFadeAndStoppingByTheTextNotItsObject()
        {
            SpriteText t = MakeText(new Color(0.2f, 0.4f, 0.6f, 1f));
            YqAnimTextColorB fade = YqAnimTextColorB.RunTo(t, Relative, new Color(1, 1, 1, -0.5f), Linear, 1f, 0f, null, null);
            var calls = new TweenCalls();
            YqAnimTextColor blend = YqAnimTextColor.RunTo(t, Relative, new Color(0.1f, 0.1f, 0.1f, 0f), Linear, 1f, 0f, null, calls.onEnd);
            AssertColor(new Color(0.2f, 0.4f, 0.6f, 0.5f), fade.EndValue, "the fade moves only the alpha, by the offset");
            AssertColor(new Color(0.3f, 0.5f, 0.7f, 1f), blend.EndValue, "the blend adds its offset");
            Frames(3);
            YqAnimationRunner.instance.StopAll(t.gameObject);
            Assert.AreEqual(2, YqAnimationRunner.RunningCount, "a text's tweens are not matched by its game object");
            YqAnimationRunner.instance.EndAllFor(t);
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
            Assert.AreEqual(1, calls.ends);
            Color now = t.color;
            Assert.IsTrue(now == fade.EndValue || now == blend.EndValue, "ended: the text holds an end value");
        }

        [Test]
        public void TransitionElementsFindTheTextOnTheirObject()
        {
            var settings = new YqTweenSettings(null);
            settings.mode = Explicit;
            settings.colorA = new Color(1, 1, 1, 1);
            settings.colorB = new Color(0, 0, 1, 0);
            settings.duration = 0.5f;
            SpriteText t = MakeText(Color.white);
            var withText = (YqAnimTextColor)YqAnimationRunner.GetAnimation(YqAnimation.ANIM_TYPE.TextColor);
            Assert.IsTrue(withText.StartFromSettings(t.gameObject, settings));
            Assert.AreSame(t, withText.GetSubject());
            var without = (YqAnimTextColorB)YqAnimationRunner.GetAnimation(YqAnimation.ANIM_TYPE.TextColorB);
            Assert.IsFalse(without.StartFromSettings(Make("no text"), settings));
            Assert.IsFalse(without.Running);
            Frames(10);
            Assert.AreEqual(new Color(0, 0, 1, 0), t.color);
        }

        [Test]
        public void MissingOrDestroyedTextsStartNothingAndEndOnce()
        {
            var calls = new TweenCalls();
            YqAnimation[] none = {
                YqAnimTextColor.RunTo(null, Absolute, Color.red, Linear, 1f, 0f, calls.onStart, calls.onEnd),
                YqAnimTextColorB.Run(null, Explicit, Color.red, Color.red, Linear, 1f, 0f, calls.onStart, calls.onEnd),
            };
            foreach (YqAnimation a in none)
                Assert.IsFalse(a.Running, a.GetType().Name);
            SpriteText t = MakeText(Color.white);
            YqAnimTextColor.RunTo(t, Absolute, Color.black, Linear, -1f, 0f, null, calls.onEnd);
            Frames(2);
            Object.DestroyImmediate(t);
            Frames(4);
            Assert.AreEqual(0, calls.starts);
            Assert.AreEqual(1, calls.ends, "a looping tween whose text is gone ends once");
            Assert.AreEqual(0, YqAnimationRunner.RunningCount);
        }
    }
}
