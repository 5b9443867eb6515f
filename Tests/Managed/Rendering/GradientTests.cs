using System;
using System.Reflection;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Gradients own a native gradient of at most eight colour and eight alpha keys, stored as
    // bytes and 16-bit times.
    [TestFixture]
    public class GradientTests
    {
        static readonly FieldInfo s_Pointer = typeof(Gradient).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance);
        static readonly MethodInfo s_Cleanup = typeof(Gradient).GetMethod("Cleanup", BindingFlags.NonPublic | BindingFlags.Instance);

        static void Near(Color expected, Color actual)
        {
            const float tolerance = 0.5f / 255f;
            Assert.IsTrue(Math.Abs(expected.r - actual.r) <= tolerance && Math.Abs(expected.g - actual.g) <= tolerance &&
                Math.Abs(expected.b - actual.b) <= tolerance && Math.Abs(expected.a - actual.a) <= tolerance,
                "expected " + expected + ", got " + actual);
        }

        static GradientColorKey[] ColorKeys(int count)
        {
            GradientColorKey[] keys = new GradientColorKey[count];
            for (int i = 0; i < count; ++i)
                keys[i] = new GradientColorKey(new Color(i / 10f, 0f, 1f - i / 10f, 0.3f), i / (float)Math.Max(count - 1, 1));
            return keys;
        }

        static GradientAlphaKey[] AlphaKeys(int count)
        {
            GradientAlphaKey[] keys = new GradientAlphaKey[count];
            for (int i = 0; i < count; ++i)
                keys[i] = new GradientAlphaKey(1f - i / 10f, i / (float)Math.Max(count - 1, 1));
            return keys;
        }

        [Test]
        public void ANewGradientIsWhiteAndOpaqueFromZeroToOne()
        {
            Gradient gradient = new Gradient();
            GradientColorKey[] colors = gradient.colorKeys;
            Assert.AreEqual(2, colors.Length);
            Near(Color.white, colors[0].color);
            Near(Color.white, colors[1].color);
            Assert.AreEqual(0f, colors[0].time);
            Assert.AreEqual(1f, colors[1].time);
            GradientAlphaKey[] alphas = gradient.alphaKeys;
            Assert.AreEqual(2, alphas.Length);
            Assert.AreEqual(1f, alphas[0].alpha);
            Assert.AreEqual(1f, alphas[1].time);
            Near(Color.white, gradient.Evaluate(0.5f));
        }

        // A colour key's alpha is not stored: it reads back as 1, never as 255.
        [Test]
        public void ColourKeysReadBackAsBytesWithOpaqueAlpha()
        {
            Gradient gradient = new Gradient();
            gradient.colorKeys = new[] { new GradientColorKey(new Color(1f, 0f, 0f, 1f), 0f),
                new GradientColorKey(new Color(0.2f, 0.6f, 0.4f, 0f), 0.25f) };
            GradientColorKey[] keys = gradient.colorKeys;
            Assert.AreEqual(2, keys.Length);
            Near(new Color(1f, 0f, 0f, 1f), keys[0].color);
            Near(new Color(51f / 255f, 153f / 255f, 102f / 255f, 1f), keys[1].color);
            Assert.AreEqual(16384f / 65535f, keys[1].time, 1e-7f);
        }

        [TestCase(-1f, 0f)]
        [TestCase(0f, 0f)]
        [TestCase(2f, 1f)]
        [TestCase(1f, 1f)]
        [TestCase(0.5f, 0.5f)]
        public void EvaluateClampsTheTime(float time, float at)
        {
            Gradient gradient = new Gradient();
            gradient.SetKeys(new[] { new GradientColorKey(Color.red, 0f), new GradientColorKey(Color.blue, 1f) },
                new[] { new GradientAlphaKey(1f, 0f), new GradientAlphaKey(0f, 1f) });
            Color expected = new Color(1f - at, 0f, at, 1f - at);
            Color actual = gradient.Evaluate(time);
            Assert.IsTrue(Math.Abs(expected.r - actual.r) <= 2f / 255f && Math.Abs(expected.b - actual.b) <= 2f / 255f &&
                Math.Abs(expected.a - actual.a) <= 2f / 255f, "at " + time + ": " + actual);
        }

        // Each way of setting keys, with too many or a null array: the logged refusal, nothing changed.
        [TestCase("colorKeys", 9, 0, "Max number of color keys is 8 (given 9)")]
        [TestCase("colorKeys", -1, 0, "SetKeys: Invalid input ColorKey array")]
        [TestCase("alphaKeys", 0, 9, "Max number of alpha keys is 8 (given 9)")]
        [TestCase("alphaKeys", 0, -1, "SetKeys: Invalid input AlphaKey array")]
        [TestCase("SetKeys", 12, 2, "Max number of color keys is 8 (given 12)")]
        [TestCase("SetKeys", 3, 9, "Max number of alpha keys is 8 (given 9)")]
        [TestCase("SetKeys", 3, -1, "SetKeys: Invalid input AlphaKey array")]
        [TestCase("SetKeys", -1, 3, "SetKeys: Invalid input ColorKey array")]
        public void RefusedKeysChangeNothing(string setter, int colorCount, int alphaCount, string message)
        {
            Gradient gradient = new Gradient();
            gradient.SetKeys(ColorKeys(3), AlphaKeys(4));
            GradientColorKey[] colorsBefore = gradient.colorKeys;
            GradientAlphaKey[] alphasBefore = gradient.alphaKeys;
            GradientColorKey[] colors = colorCount < 0 ? null : ColorKeys(colorCount);
            GradientAlphaKey[] alphas = alphaCount < 0 ? null : AlphaKeys(alphaCount);
            using (LogRecorder log = new LogRecorder())
            {
                if (setter == "colorKeys")
                    gradient.colorKeys = colors;
                else if (setter == "alphaKeys")
                    gradient.alphaKeys = alphas;
                else
                    gradient.SetKeys(colors, alphas);
                Assert.IsTrue(log.Has(message, LogType.Error), "missing: " + message);
            }
            Assert.AreEqual(colorsBefore, gradient.colorKeys);
            Assert.AreEqual(alphasBefore, gradient.alphaKeys);
        }

        [Test]
        public void EightKeysOfEachKindAreTaken()
        {
            Gradient gradient = new Gradient();
            gradient.SetKeys(ColorKeys(8), AlphaKeys(8));
            Assert.AreEqual(8, gradient.colorKeys.Length);
            Assert.AreEqual(8, gradient.alphaKeys.Length);
            Near(new Color(179f / 255f, 0f, 77f / 255f, 1f), gradient.colorKeys[7].color);
            Assert.AreEqual(0.3f, gradient.alphaKeys[7].alpha, 0.5f / 255f);
            gradient.colorKeys = ColorKeys(3);
            Assert.AreEqual(3, gradient.colorKeys.Length);
            Assert.AreEqual(8, gradient.alphaKeys.Length);
        }

        // As the finaliser does: from a thread other than the main one.
        static void CleanupOnAnotherThread(Gradient gradient)
        {
            Thread thread = new Thread(() => s_Cleanup.Invoke(gradient, null));
            thread.Start();
            thread.Join();
        }

        // Cleanup takes the pointer once and hands the native gradient to the main thread's
        // release queue; it frees nothing that Init did not make.
        [Test]
        public void CleanupFreesOnlyWhatInitMadeOnceThroughTheMainThread()
        {
            EngineProbe.RunFrames(1, 0.02f);
            int pending = EngineProbe.PendingMainThreadReleases();
            Gradient gradient = new Gradient();
            Assert.AreNotEqual(IntPtr.Zero, (IntPtr)s_Pointer.GetValue(gradient));
            CleanupOnAnotherThread(gradient);
            CleanupOnAnotherThread(gradient);
            Assert.AreEqual(IntPtr.Zero, (IntPtr)s_Pointer.GetValue(gradient));
            Assert.AreEqual(pending + 1, EngineProbe.PendingMainThreadReleases());
            Assert.Throws<NullReferenceException>(() => gradient.Evaluate(0f));
            Assert.Throws<NullReferenceException>(() => { GradientColorKey[] unused = gradient.colorKeys; });

            Gradient foreign = new Gradient();
            IntPtr own = (IntPtr)s_Pointer.GetValue(foreign);
            s_Pointer.SetValue(foreign, new IntPtr(0x1000));
            CleanupOnAnotherThread(foreign);
            Assert.AreEqual(IntPtr.Zero, (IntPtr)s_Pointer.GetValue(foreign));
            Assert.AreEqual(pending + 1, EngineProbe.PendingMainThreadReleases());
            s_Pointer.SetValue(foreign, own);

            EngineProbe.RunFrames(1, 0.02f);
            Assert.AreEqual(0, EngineProbe.PendingMainThreadReleases());
        }
    }
}
