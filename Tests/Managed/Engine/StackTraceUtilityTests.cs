using System;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Formatting and cleaning of managed stack traces.
    [TestFixture]
    public class StackTraceUtilityTests
    {
        [TearDown]
        public void ClearProjectFolder()
        {
            StackTraceUtility.SetProjectFolder("");
        }

        [Test]
        public void PostprocessOfNullIsEmpty()
        {
            Assert.AreEqual("", StackTraceUtility.PostprocessStacktrace(null, true));
            Assert.AreEqual("", StackTraceUtility.PostprocessStacktrace(null, false));
        }

        // (input, strip, expected)
        static readonly object[] s_Rewrites =
        {
            new object[] { "  at Game.Player.Jump (System.Int32 height) [0x0001c] in /project/Scripts/Player.cs:42 \n", false,
                "Game.Player.Jump (System.Int32 height) (at Scripts/Player.cs:42)\n" },
            new object[] { "at Game.Player.Jump () [0x00001] in C:\\project\\Scripts\\Player.cs:7", false,
                "Game.Player.Jump () (at C:/project/Scripts/Player.cs:7)\n" },
            new object[] { "at Game.Menu.Open () [0x00000] in /usr/src/orvel/Game/Menu.cs:3\n\n\n", true,
                "Game.Menu.Open () (at Game/Menu.cs:3)\n" },
            // The engine frame right before script code keeps its name but not its location.
            new object[] { "at OrvelEngine.Debug.Log (System.Object message) [0x00000] in /usr/src/orvel/Debug.cs:20\n" +
                "at Game.Player.Jump () [0x00001] in /project/Scripts/Player.cs:42\n", true,
                "OrvelEngine.Debug.Log (System.Object message)\nGame.Player.Jump () (at Scripts/Player.cs:42)\n" },
            // Of several inner runtime frames only the last is kept.
            new object[] { "at System.Number.Parse (System.String s) [0x00020] in <8a3f>:0\n" +
                "at System.Int32.Parse (System.String s) [0x00019] in <8a3f>:0\n" +
                "at Game.Score.Load () [0x00004] in /project/Score.cs:9\n", true,
                "System.Int32.Parse (System.String s)\nGame.Score.Load () (at Score.cs:9)\n" },
            // Without stripping the same trace keeps every frame with its location.
            new object[] { "at System.Int32.Parse (System.String s) [0x00019] in <8a3f>:0\n" +
                "at Game.Score.Load () [0x00004] in /project/Score.cs:9\n", false,
                "System.Int32.Parse (System.String s) (at <8a3f>:0)\nGame.Score.Load () (at Score.cs:9)\n" },
            new object[] { "at (wrapper managed-to-native) OrvelEngine.Object:CompareBaseObjectsInternal (OrvelEngine.Object,OrvelEngine.Object)\n" +
                "at Game.Score.Load () [0x00004] in /project/Score.cs:9\n", false,
                "Game.Score.Load () (at Score.cs:9)\n" },
            // The engine's own frames below the script code end the trace.
            new object[] { "at Game.Score.Load () [0x00004] in /project/Score.cs:9\n" +
                "at OrvelEngine.SetupCoroutine.InvokeMember (System.Object behaviour, System.String name, System.Object variable) [0x00010] in /usr/src/orvel/Coroutines.cs:17\n" +
                "at Game.Never.Shown () [0x00000] in /project/Never.cs:1\n", true,
                "Game.Score.Load () (at Score.cs:9)\n" },
            new object[] { "at Game.Score.Load () [0x00004] in /project/Score.cs:9\n" +
                "--- End of stack trace from previous location where exception was thrown ---\n" +
                "at Game.Score.Start () [0x00000] in /project/Score.cs:3\n", false,
                "Game.Score.Load () (at Score.cs:9)\nGame.Score.Start () (at Score.cs:3)\n" },
        };

        [Test]
        public void PostprocessRewritesRuntimeFrames()
        {
            StackTraceUtility.SetProjectFolder("/project/");
            for (int row = 0; row < s_Rewrites.Length; ++row)
            {
                object[] rewrite = (object[])s_Rewrites[row];
                string result = StackTraceUtility.PostprocessStacktrace((string)rewrite[0], (bool)rewrite[1]);
                Assert.AreEqual((string)rewrite[2], result, "row " + row);
            }
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void ThrowInner()
        {
            throw new InvalidOperationException("inner problem");
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void ThrowOuter()
        {
            try
            {
                ThrowInner();
            }
            catch (Exception e)
            {
                throw new ApplicationException("outer problem", e);
            }
        }

        [Test]
        public void InnerExceptionsComeFirst()
        {
            Exception caught = null;
            try
            {
                ThrowOuter();
            }
            catch (Exception e)
            {
                caught = e;
            }
            string message;
            string trace;
            StackTraceUtility.ExtractStringFromExceptionInternal(caught, out message, out trace);
            Assert.AreEqual("InvalidOperationException: inner problem", message);

            int inner = trace.IndexOf("ThrowInner");
            int rethrow = trace.IndexOf("Rethrow as ApplicationException: outer problem");
            int outer = trace.IndexOf("ThrowOuter", rethrow + 1);
            int current = trace.IndexOf(":InnerExceptionsComeFirst()");
            Assert.That(inner >= 0 && rethrow > inner && outer > rethrow && current > outer, trace);

            string joined = StackTraceUtility.ExtractStringFromException(caught);
            Assert.That(joined.StartsWith(message + "\n"), joined);
        }

        [Test]
        public void ABlankMessageLeavesTheTypeName()
        {
            string message;
            string trace;
            StackTraceUtility.ExtractStringFromExceptionInternal(new FormatException(" \t "), out message, out trace);
            Assert.AreEqual("FormatException", message);
        }

        [Test]
        public void OnlyExceptionsCanBeExtracted()
        {
            string message;
            string trace;
            Assert.Throws<ArgumentException>(() => StackTraceUtility.ExtractStringFromExceptionInternal(null, out message, out trace));
            Assert.Throws<ArgumentException>(() => StackTraceUtility.ExtractStringFromExceptionInternal("text", out message, out trace));
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static string TraceFrom(int first, string second)
        {
            return StackTraceUtility.ExtractStackTrace();
        }

        [Test]
        public void FormattedFramesCarryTheirLocationWithoutTheProjectFolder()
        {
            string file = new System.Diagnostics.StackTrace(0, true).GetFrame(0).GetFileName();
            Assert.IsNotNull(file, "the test assembly is built with debug symbols");
            StackTraceUtility.SetProjectFolder(Path.GetDirectoryName(file) + "/");

            string first = TraceFrom(1, "a").Split('\n')[0];
            StringAssert.StartsWith("OrvelEngineTests.StackTraceUtilityTests:TraceFrom(Int32, String) (at StackTraceUtilityTests.cs:", first);
            StringAssert.EndsWith(")", first);
            string line = first.Substring(first.LastIndexOf(':') + 1).TrimEnd(')');
            Assert.Greater(int.Parse(line), 0);
        }
    }
}
