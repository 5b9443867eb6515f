using System;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // The managed GUI classes that need no frame: events, contents, the utility, skins, styles
    // and the texture rectangles.
    [TestFixture]
    public class GUIEventTests
    {
        [Test]
        public void KeyDescriptionsBecomeKeyDownEvents()
        {
            var cases = new[]
            {
                new { text = "a", keyCode = (int)'a', character = 'a', modifiers = EventModifiers.None },
                new { text = "#a", keyCode = (int)'a', character = '\0', modifiers = EventModifiers.Shift },
                new { text = "A", keyCode = (int)'a', character = 'a', modifiers = EventModifiers.None },
                new { text = "return", keyCode = 13, character = '\n', modifiers = EventModifiers.None },
                new { text = "up", keyCode = 273, character = '\0', modifiers = EventModifiers.FunctionKey },
                new { text = "&^%#left", keyCode = 276, character = '\0',
                      modifiers = EventModifiers.Alt | EventModifiers.Control | EventModifiers.Command | EventModifiers.Shift | EventModifiers.FunctionKey },
                new { text = "[enter]", keyCode = 271, character = '\n', modifiers = EventModifiers.None },
                new { text = "[equals]", keyCode = 272, character = '=', modifiers = EventModifiers.None },
                new { text = "f12", keyCode = 293, character = '\0', modifiers = EventModifiers.FunctionKey },
                new { text = "space", keyCode = 32, character = ' ', modifiers = EventModifiers.None },
                new { text = "Escape", keyCode = (int)KeyCode.Escape, character = '\0', modifiers = EventModifiers.None },
                new { text = "", keyCode = 0, character = '\0', modifiers = EventModifiers.None },
            };
            foreach (var c in cases)
            {
                Event e = Event.KeyboardEvent(c.text);
                Assert.AreEqual(EventType.KeyDown, e.rawType, c.text);
                Assert.AreEqual(c.keyCode, (int)e.keyCode, c.text);
                Assert.AreEqual(c.character, e.character, c.text);
                Assert.AreEqual(c.modifiers, e.modifiers, c.text);
            }
            Assert.AreEqual(0, (int)Event.KeyboardEvent(null).keyCode);
        }

        [Test]
        public void TheKeyNameTableHas49DistinctNamesOfTheirLengths()
        {
            int[] lengths = { 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 8, 7, 2, 4, 4, 5, 6, 4, 3, 4, 7, 6, 9, 9, 6, 3,
                2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 5, 6, 5 };
            Assert.AreEqual(49, GUINames.KeyNames.Length);
            Assert.AreEqual(49, GUINames.Keys.Length);
            for (int i = 0; i < 49; i++)
                Assert.AreEqual(lengths[i], GUINames.KeyNames[i].Length, GUINames.KeyNames[i]);
            Assert.AreEqual(49, new System.Collections.Generic.HashSet<string>(GUINames.KeyNames).Count);
            Assert.AreEqual(20, GUINames.StyleSlots.Length);
            Assert.AreEqual(7, GUINames.HintTexts.Length);
        }

        [Test]
        public void ADescriptionNamingNoKeyIsLogged()
        {
            using (LogRecorder log = new LogRecorder())
            {
                Event e = Event.KeyboardEvent("^nosuchkey");
                Assert.AreEqual(0, (int)e.keyCode);
                Assert.AreEqual(EventModifiers.Control, e.modifiers);
                Assert.AreEqual(1, log.Count("Unable to find key name that matches 'nosuchkey'"));
            }
        }

        [Test]
        public void ModifierPropertiesTouchOneBitEach()
        {
            Event e = new Event();
            e.shift = true;
            e.numeric = true;
            Assert.AreEqual(EventModifiers.Shift | EventModifiers.Numeric, e.modifiers);
            e.numeric = false;
            Assert.AreEqual(EventModifiers.Shift, e.modifiers);
            Assert.IsFalse(e.capsLock);
        }

        [Test]
        public void EqualityAndHash()
        {
            Event a = Event.KeyboardEvent("a");
            Event b = Event.KeyboardEvent("a");
            b.character = 'x';
            Assert.IsTrue(a.Equals(b));
            Assert.AreEqual(a.GetHashCode(), b.GetHashCode());
            Assert.IsFalse(a.Equals(Event.KeyboardEvent("#a")));
            Event r1 = new Event(), r2 = new Event();
            r1.type = EventType.Repaint;
            r2.type = EventType.Repaint;
            Assert.IsFalse(r1.Equals(r2));
            Assert.IsTrue(r1.Equals(r1));
            Assert.IsFalse(r1.Equals(null));
            Event m1 = new Event(), m2 = new Event();
            // Outside a pass a mouse down reads as ignored (no clip area holds the mouse); a drag does not.
            m1.type = m2.type = EventType.MouseDrag;
            m1.mousePosition = m2.mousePosition = new Vector2(3f, 4f);
            Assert.IsTrue(m1.Equals(m2));
            m2.mousePosition = new Vector2(3f, 5f);
            Assert.IsFalse(m1.Equals(m2));
        }

        [Test]
        public void CopiesOwnTheirRecordAndNullCopiesAreRefused()
        {
            Event a = Event.KeyboardEvent("#b");
            a.commandName = "Copy";
            Event copy = new Event(a);
            a.commandName = "Paste";
            Assert.AreEqual("Copy", copy.commandName);
            Assert.AreEqual(EventModifiers.Shift, copy.modifiers);
            Assert.Throws<ArgumentException>(() => new Event(null));
            Assert.AreEqual("", new Event().commandName);
        }
    }

    [TestFixture]
    public class GUIContentAndUtilityTests
    {
        [Test]
        public void TemporaryContentsAreSharedPerKind()
        {
            GUIContent a = GUIContent.Temp("a");
            GUIContent b = GUIContent.Temp("b");
            Assert.AreSame(a, b);
            Assert.AreEqual("b", a.text);
            Texture2D image = new Texture2D(2, 2);
            GUIContent i = GUIContent.Temp(image);
            Assert.AreNotSame(a, i);
            Assert.IsNull(GUIContent.Temp("c").image);
            Assert.AreEqual(0, new GUIContent("").GetHashCode());
            Assert.AreEqual(0, new GUIContent((string)null).GetHashCode());
            Assert.AreEqual("", GUIContent.none.text);
            Assert.IsNull(GUIContent.none.image);
            Assert.AreEqual(3, GUIContent.Temp(new[] { "x", "y", "z" }).Length);
            OrvelEngine.Object.DestroyImmediate(image);
        }

        class Base { }
        class Derived : Base { }

        [Test]
        public void StateObjectsAreKeptPerControl()
        {
            object first = GUIUtility.GetStateObject(typeof(Derived), 424242);
            Assert.AreSame(first, GUIUtility.GetStateObject(typeof(Derived), 424242));
            Assert.AreSame(first, GUIUtility.QueryStateObject(typeof(Base), 424242));
            Assert.IsNull(GUIUtility.QueryStateObject(typeof(string), 424242));
            Assert.Throws<System.Collections.Generic.KeyNotFoundException>(() => GUIUtility.QueryStateObject(typeof(Base), 424243));
        }

        [Test]
        public void ExitGUIIsTheSilentWayOut()
        {
            Assert.Throws<ExitGUIException>(() => GUIUtility.ExitGUI());
            Assert.IsTrue(GUIUtility.EndGUIFromException(new ExitGUIException()));
            Assert.IsTrue(GUIUtility.EndGUIFromException(new Exception("wrapped", new ExitGUIException())));
            Assert.IsFalse(GUIUtility.EndGUIFromException(new Exception("plain", new InvalidOperationException())));
            Assert.IsFalse(GUIUtility.EndGUIFromException(null));
        }

        [Test]
        public void GUICallsOutsideOnGUIAreRefused()
        {
            Assert.Throws<ArgumentException>(() => GUIUtility.CheckOnGUI());
            Assert.Throws<ArgumentException>(() => { GUISkin s = GUI.skin; });
            Assert.Throws<ArgumentException>(() => GUI.Box(new Rect(0, 0, 1, 1), "x", GUIStyle.none));
        }

        [Test]
        public void ScaledTextureRectangles()
        {
            Rect position = new Rect(0, 0, 100, 100);
            Rect screen, source;
            Assert.IsTrue(GUI.CalculateScaledTextureRects(position, ScaleMode.StretchToFill, 2f, out screen, out source));
            Assert.AreEqual(new Rect(0, 0, 100, 100), screen);
            Assert.AreEqual(new Rect(0, 0, 1, 1), source);
            Assert.IsTrue(GUI.CalculateScaledTextureRects(position, ScaleMode.ScaleAndCrop, 2f, out screen, out source));
            Assert.AreEqual(new Rect(0.25f, 0, 0.5f, 1), source);
            Assert.IsTrue(GUI.CalculateScaledTextureRects(position, ScaleMode.ScaleToFit, 2f, out screen, out source));
            Assert.AreEqual(new Rect(0, 25, 100, 50), screen);
            Assert.IsTrue(GUI.CalculateScaledTextureRects(position, ScaleMode.ScaleToFit, 1f, out screen, out source));
            Assert.AreEqual(position, screen);
            Assert.IsFalse(GUI.CalculateScaledTextureRects(position, (ScaleMode)3, 1f, out screen, out source));
        }

        [Test]
        public void DrawTextureOutsideARepaintDoesNothing()
        {
            Event previous = Event.current;
            Event layout = new Event();
            layout.type = EventType.Layout;
            Event.current = layout;
            try
            {
                using (LogRecorder log = new LogRecorder())
                {
                    GUI.DrawTexture(new Rect(0, 0, 10, 10), null);
                    Assert.AreEqual(0, log.Entries.Count);
                }
            }
            finally
            {
                if (previous != null)
                    Event.current = previous;
            }
        }

        [Test]
        public void TheCursorShowsInTheFirstHalfOfEachPeriod()
        {
            Color cursor = new Color(1f, 0f, 0f, 1f);
            Assert.AreEqual(cursor, GUIStyle.Internal_CursorColorAt(0f, 10f, 0f, cursor));
            Assert.AreEqual(cursor, GUIStyle.Internal_CursorColorAt(0.5f, 10.2f, 10f, cursor));
            Assert.AreEqual(new Color(0f, 0f, 0f, 0f), GUIStyle.Internal_CursorColorAt(0.5f, 10.3f, 10f, cursor));
            Assert.AreEqual(cursor, GUIStyle.Internal_CursorColorAt(0.5f, 10.55f, 10f, cursor));
        }
    }

    [TestFixture]
    public class GUISkinAndStyleTests
    {
        [Test]
        public void StylesAreFoundByNameCaseIgnored()
        {
            GUISkin skin = GUISkin.MakeInCode();
            GUIStyle mine = new GUIStyle();
            mine.name = "Mine";
            skin.customStyles = new[] { mine, null };
            Assert.AreSame(skin.box, skin.FindStyle("BOX"));
            Assert.AreSame(mine, skin.FindStyle("mine"));
            Assert.IsNull(skin.FindStyle("nothing"));
            GUIStyle renamed = new GUIStyle();
            renamed.name = "Special";
            skin.box = renamed;
            Assert.AreEqual("box", renamed.name);
            Assert.IsNull(skin.FindStyle("Special"));
        }

        [Test]
        public void AMissingStyleWarnsAndGivesTheRedErrorStyle()
        {
            GUISkin skin = GUISkin.MakeInCode();
            using (LogRecorder log = new LogRecorder())
            {
                GUIStyle found = skin.GetStyle("nothing");
                Assert.AreSame(GUISkin.error, found);
                Assert.AreEqual(1, log.Entries.Count);
                Assert.AreEqual(LogType.Warning, log.Entries[0].type);
            }
            Assert.AreEqual(new Color(1f, 0f, 0f, 1f), GUISkin.error.normal.textColor);
            Assert.IsTrue(GUISkin.error.stretchHeight);
        }

        [Test]
        public void ACustomStyleNamedLikeASlotKeepsTheFirstWithOneWarning()
        {
            GUISkin skin = GUISkin.MakeInCode();
            GUIStyle clash = new GUIStyle();
            clash.name = "Button";
            GUIStyle twice = new GUIStyle();
            twice.name = "twice";
            GUIStyle again = new GUIStyle();
            again.name = "TWICE";
            using (LogRecorder log = new LogRecorder())
            {
                skin.customStyles = new[] { clash, twice, again };
                Assert.AreEqual(2, log.Entries.Count);
            }
            Assert.AreSame(skin.button, skin.FindStyle("button"));
            Assert.AreSame(twice, skin.FindStyle("Twice"));
        }

        [Test]
        public void SettingsDefaults()
        {
            GUISettings settings = new GUISettings();
            Assert.AreEqual(2f, settings.cursorFlashSpeed);
            settings.cursorFlashSpeed = 0f;
            Assert.AreEqual(0f, settings.cursorFlashSpeed);
            Assert.AreEqual(new Color(0.5f, 0.5f, 1f, 1f), settings.selectionColor);
            using (LogRecorder log = new LogRecorder())
            {
                GUISkin skin = GUISkin.MakeInCode();
                skin.FindStyle("box");
                Assert.AreEqual(0, log.Entries.Count);
            }
        }

        [Test]
        public void StyleWrappersAreCachedAndOffsetsCopied()
        {
            GUIStyle style = new GUIStyle();
            Assert.AreSame(style.normal, style.normal);
            Assert.AreNotSame(style.normal, new GUIStyle().normal);
            RectOffset source = new RectOffset(1, 2, 3, 4);
            style.margin = source;
            source.left = 9;
            Assert.AreEqual(1, style.margin.left);
            Assert.AreSame(style.margin, style.margin);
            style.fixedHeight = 20f;
            style.wordWrap = true;
            Assert.IsFalse(style.isHeightDependentOnWidth);
            style.fixedHeight = 0f;
            Assert.IsTrue(style.isHeightDependentOnWidth);
            style.imagePosition = ImagePosition.ImageOnly;
            Assert.IsFalse(style.isHeightDependentOnWidth);
            GUIStyleState standalone = new GUIStyleState();
            Assert.AreEqual(new Color(0f, 0f, 0f, 1f), standalone.textColor);
            Assert.IsNull(standalone.background);
        }

        [Test]
        public void StateAndOffsetIndicesOutOfRangeAreRefused()
        {
            GUIStyle style = new GUIStyle();
            var getState = typeof(GUIStyle).GetMethod("GetStyleStatePtr", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            var getOffset = typeof(GUIStyle).GetMethod("GetRectOffsetPtr", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
            foreach (int index in new[] { -1, 8 })
            {
                var thrown = Assert.Throws<System.Reflection.TargetInvocationException>(() => getState.Invoke(style, new object[] { index }));
                Assert.IsInstanceOf<ArgumentException>(thrown.InnerException);
            }
            var offsetThrown = Assert.Throws<System.Reflection.TargetInvocationException>(() => getOffset.Invoke(style, new object[] { 4 }));
            Assert.IsInstanceOf<ArgumentException>(offsetThrown.InnerException);
            Assert.AreNotEqual(IntPtr.Zero, getState.Invoke(style, new object[] { 7 }));
        }
    }
}
