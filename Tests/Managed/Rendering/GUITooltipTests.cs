using System.Reflection;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The GUI's mouse tooltip, which only GUI subclasses read.
    public class TooltipReader : GUI
    {
        public static string Mouse { get { return mouseTooltip; } }
    }

    // The stored tooltips as scripts read them during a GUI pass: a text, or null when the stored
    // one is empty; an empty tooltip does not fall back to an older one.
    [TestFixture]
    public class GUITooltipTests : GUIFrameFixture
    {
        static string StoredTooltip()
        {
            MethodInfo get = typeof(GUI).GetMethod("Internal_GetTooltip", BindingFlags.NonPublic | BindingFlags.Static);
            return (string)get.Invoke(null, null);
        }

        [Test]
        public void AnEmptyTooltipReadsAsNull()
        {
            var read = new System.Collections.Generic.List<string>();
            GUIDrawer.Draw = () =>
            {
                if (Event.current.type != EventType.Repaint)
                    return;
                GUI.tooltip = "hint";
                read.Add(TooltipReader.Mouse);
                read.Add(StoredTooltip());
                GUI.tooltip = "";
                read.Add(TooltipReader.Mouse);
                read.Add(StoredTooltip());
                read.Add(GUI.tooltip);
            };
            Frame();
            Assert.AreEqual(new[] { "hint", "hint", null, null, "" }, read.ToArray());
        }
    }
}
