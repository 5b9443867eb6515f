using System;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Displays over the shell's display manager: a connected screen's surface size and buffers,
    // resolution requests, and handles that name no connected display.
    [TestFixture]
    public class DisplayTests
    {
        static readonly FieldInfo s_Handle = typeof(Display).GetField("nativeDisplay", BindingFlags.NonPublic | BindingFlags.Instance);

        static Display DisplayOf(IntPtr screen)
        {
            foreach (Display display in Display.displays)
                if ((IntPtr)s_Handle.GetValue(display) == screen)
                    return display;
            return null;
        }

        [Test]
        public void AConnectedScreenShowsItsSurfacesSizeAndBuffers()
        {
            IntPtr screen = RenderingProbe.ConnectScreen(1280, 720);
            Assert.AreNotEqual(IntPtr.Zero, screen);
            try
            {
                Display display = DisplayOf(screen);
                Assert.IsNotNull(display, "the display list holds the new screen");
                Assert.AreEqual(1280, display.systemWidth);
                Assert.AreEqual(720, display.systemHeight);
                Assert.AreEqual(1280, display.renderingWidth);
                Assert.AreEqual(720, display.renderingHeight);
                IntPtr color = display.colorBuffer.GetNativeRenderBufferPtr();
                IntPtr depth = display.depthBuffer.GetNativeRenderBufferPtr();
                Assert.AreNotEqual(IntPtr.Zero, color);
                Assert.AreEqual(RenderingProbe.ScreenColorBuffer(screen), color);
                Assert.AreEqual(RenderingProbe.ScreenDepthBuffer(screen), depth);

                display.SetRenderingResolution(640, 360);
                Assert.AreEqual(640f, RenderingProbe.RequestedRenderingWidth(screen));
                using (LogRecorder log = new LogRecorder())
                {
                    display.SetRenderingResolution(0, 360);
                    display.SetRenderingResolution(320, -1);
                    Assert.AreEqual(2, log.Entries.Count);
                }
                Assert.AreEqual(640f, RenderingProbe.RequestedRenderingWidth(screen));
            }
            finally
            {
                RenderingProbe.DisconnectScreen(screen);
            }
        }

        [Test]
        public void HandlesOfNoConnectedDisplayAnswerZerosAndLog()
        {
            IntPtr screen = RenderingProbe.ConnectScreen(800, 600);
            Display stale = DisplayOf(screen);
            Assert.IsNotNull(stale);
            Assert.AreEqual(800, stale.systemWidth);
            RenderingProbe.DisconnectScreen(screen);
            Assert.IsNull(DisplayOf(screen), "the list no longer holds the screen");

            Display placeholder = (Display)Activator.CreateInstance(typeof(Display), true);
            Display stranger = (Display)Activator.CreateInstance(typeof(Display), true);
            s_Handle.SetValue(stranger, new IntPtr(0x7f00dead));
            foreach (Display display in new[] { stale, placeholder, stranger })
                using (LogRecorder log = new LogRecorder())
                {
                    Assert.AreEqual(0, display.systemWidth);
                    Assert.AreEqual(0, display.renderingHeight);
                    Assert.AreEqual(IntPtr.Zero, display.colorBuffer.GetNativeRenderBufferPtr());
                    display.SetRenderingResolution(100, 100);
                    Assert.AreEqual(4, log.Entries.Count);
                    StringAssert.EndsWith("is not a connected display", log.Entries[0].condition);
                }
        }
    }
}
