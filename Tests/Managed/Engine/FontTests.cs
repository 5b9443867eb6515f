using System;
using System.Reflection;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    [TestFixture]
    public class FontTests
    {
        // The runner has no graphics device: its capabilities keep the unprobed texture limit of
        // 256, under which no dynamic font texture can grow. The tests give it a device's limit.
        int m_PreviousMaxTextureSize;

        [SetUp]
        public void GiveTheDeviceLimit()
        {
            // Glyph textures are uploaded as they fill: the fonts need a device.
            Assert.IsTrue(GraphicsProbe.StartHeadlessDevice(), "the headless device");
            m_PreviousMaxTextureSize = EngineProbe.SetMaxTextureSize(4096);
        }

        [TearDown]
        public void RestoreTheDeviceLimit()
        {
            EngineProbe.SetMaxTextureSize(m_PreviousMaxTextureSize);
        }

        // The engine's call after an outermost rebuild, made directly to check the stored order.
        static void RunRebuildCallbacks(Font font)
        {
            typeof(Font).GetMethod("InvokeFontTextureRebuildCallback_Internal", BindingFlags.Instance | BindingFlags.NonPublic)
                .Invoke(font, null);
        }

        static CharacterInfo Glyph(int code, float advance)
        {
            CharacterInfo info = new CharacterInfo();
            info.index = code;
            info.uv = new Rect(0.25f, 0.5f, 0.125f, 0.25f);
            info.vert = new Rect(1f, -2f, 8f, -10f);
            info.width = advance;
            info.flipped = code == 'B';
            return info;
        }

        [Test]
        public void ConstructorsMakeAStaticFontNamedByTheArgument()
        {
            Font unnamed = new Font();
            Font named = new Font("Label Font");
            Assert.AreEqual("", unnamed.name);
            Assert.AreEqual("Label Font", named.name);
            Assert.AreNotEqual(0, unnamed.GetInstanceID());
            Assert.AreNotEqual(unnamed.GetInstanceID(), named.GetInstanceID());
            Assert.AreEqual(0, unnamed.characterInfo.Length);
            Assert.IsNull(unnamed.material);
            named.material = null;
            Assert.IsNull(named.material);
            Assert.IsFalse(unnamed.HasCharacter('A'));
            CharacterInfo info;
            Assert.IsFalse(unnamed.GetCharacterInfo('A', out info));
            Object.DestroyImmediate(unnamed);
            Object.DestroyImmediate(named);
        }

        [Test]
        public void CharacterInfoRoundTripsAndAnswersGlyphQueries()
        {
            Font font = new Font();
            font.characterInfo = new CharacterInfo[] { Glyph('A', 9f), Glyph('B', 11f) };
            CharacterInfo[] back = font.characterInfo;
            Assert.AreEqual(2, back.Length);
            Assert.AreEqual((int)'B', back[1].index);
            Assert.AreEqual(new Rect(0.25f, 0.5f, 0.125f, 0.25f), back[1].uv);
            Assert.AreEqual(new Rect(1f, -2f, 8f, -10f), back[1].vert);
            Assert.AreEqual(11f, back[1].width);
            Assert.IsTrue(back[1].flipped);
            Assert.IsFalse(back[0].flipped);

            Assert.IsTrue(font.HasCharacter('A'));
            Assert.IsFalse(font.HasCharacter('C'));
            CharacterInfo info = new CharacterInfo();
            Assert.IsTrue(font.GetCharacterInfo('B', out info, 0, FontStyle.Normal));
            Assert.AreEqual((int)'B', info.index);
            Assert.AreEqual(11f, info.width);
            Assert.AreEqual(new Rect(1f, -2f, 8f, -10f), info.vert);
            Assert.IsTrue(info.flipped);

            font.characterInfo = new CharacterInfo[0];
            Assert.AreEqual(0, font.characterInfo.Length);
            Assert.IsFalse(font.HasCharacter('A'));
            Object.DestroyImmediate(font);
        }

        [Test]
        public void FontNamesRoundTripWithNullsAsEmptyStrings()
        {
            Font font = new Font();
            EngineProbe.MakeDynamicFont(font, 16);
            CollectionAssert.AreEqual(new string[] { "Orvel Probe Sans" }, font.fontNames);
            font.fontNames = new string[] { "Arial", null, "Courier New" };
            CollectionAssert.AreEqual(new string[] { "Arial", "", "Courier New" }, font.fontNames);
            font.fontNames = null;
            Assert.AreEqual(0, font.fontNames.Length);
            Object.DestroyImmediate(font);
        }

        [Test]
        public void AStaticFontRefusesFontNames()
        {
            Font font = new Font();
            using (LogRecorder log = new LogRecorder())
            {
                font.fontNames = new string[] { "Arial" };
                Assert.IsTrue(log.Entries.Exists(e => e.type == LogType.Error &&
                    e.condition.Contains("Font.names can only be set for dynamic fonts.")));
            }
            Assert.AreEqual(0, font.fontNames.Length);
            Object.DestroyImmediate(font);
        }

        [Test]
        public void CallbacksRunInOrderAndRemovalTakesTheLastOccurrence()
        {
            Font font = new Font();
            string calls = "";
            Font.FontTextureRebuildCallback a = () => calls += "A";
            Font.FontTextureRebuildCallback b = () => calls += "B";
            Font.FontTextureRebuildCallback never = () => calls += "N";

            font.m_TextureRebuildCallback -= never;
            Assert.IsNull(font.textureRebuildCallback);
            RunRebuildCallbacks(font);
            Assert.AreEqual("", calls);

            font.m_TextureRebuildCallback += a;
            font.m_TextureRebuildCallback += b;
            font.m_TextureRebuildCallback += a;
            RunRebuildCallbacks(font);
            Assert.AreEqual("ABA", calls);

            calls = "";
            font.m_TextureRebuildCallback -= a;
            font.m_TextureRebuildCallback -= never;
            RunRebuildCallbacks(font);
            Assert.AreEqual("AB", calls);

            font.m_TextureRebuildCallback -= a;
            font.m_TextureRebuildCallback -= b;
            Assert.IsNull(font.textureRebuildCallback);

            font.textureRebuildCallback = b;
            Assert.AreSame(b, font.textureRebuildCallback);
            font.textureRebuildCallback = null;
            Assert.IsNull(font.textureRebuildCallback);
            Object.DestroyImmediate(font);
        }

        [Test]
        public void AStaticFontNeverCallsBack()
        {
            foreach (Font font in new Font[] { new Font(), new Font("Static") })
            {
                font.characterInfo = new CharacterInfo[] { Glyph('A', 9f) };
                int calls = 0;
                font.m_TextureRebuildCallback += () => ++calls;
                font.RequestCharactersInTexture("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 400);
                font.RequestCharactersInTexture("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 200, FontStyle.Bold);
                Assert.AreEqual(0, calls, font.name);
                Assert.AreEqual(1, font.characterInfo.Length, "a static font's table is not rebuilt");
                Object.DestroyImmediate(font);
            }
        }

        const string kPrintable =
            " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

        [Test]
        public void ADynamicFontCallsBackOncePerRebuild()
        {
            Font font = new Font();
            EngineProbe.MakeDynamicFont(font, 16);
            int calls = 0;
            font.m_TextureRebuildCallback += () => ++calls;

            CharacterInfo info;
            Assert.IsFalse(font.GetCharacterInfo('Q', out info, 16, FontStyle.Normal));
            font.RequestCharactersInTexture("QRS", 16);
            Assert.IsTrue(font.GetCharacterInfo('Q', out info, 16, FontStyle.Normal));
            Assert.AreEqual((int)'Q', info.index);
            Assert.AreEqual(16, info.size);
            Assert.Greater(info.width, 0f);
            Assert.AreEqual(0, calls, "glyphs that fit need no rebuild");

            // Every printable glyph at a large size cannot fit the first texture: one rebuild, one call.
            font.RequestCharactersInTexture(kPrintable, 120);
            Assert.AreEqual(1, calls);
            Assert.IsTrue(font.GetCharacterInfo('~', out info, 120, FontStyle.Normal));
            Assert.IsTrue(font.GetCharacterInfo('Q', out info, 120, FontStyle.Normal));

            // Already there: no rebuild.
            font.RequestCharactersInTexture(kPrintable, 120);
            Assert.AreEqual(1, calls);
            Object.DestroyImmediate(font);
        }

        [Test]
        public void ARebuildInsideARebuildDoesNotCallBack()
        {
            Font font = new Font();
            EngineProbe.MakeDynamicFont(font, 16);
            int calls = 0;
            font.m_TextureRebuildCallback += () => ++calls;
            // The outer rebuild refreshes the text mesh, whose larger glyphs do not fit the texture
            // the outer request left: a second rebuild runs inside the first one's refresh.
            int textMesh = EngineProbe.AddTextMesh(font, kPrintable, 200);
            try
            {
                font.RequestCharactersInTexture(kPrintable, 120);
                Assert.AreEqual(2, EngineProbe.TextMeshApplyCount(textMesh), "the nested rebuild refreshed it again");
                Assert.AreEqual(1, calls, "only the outermost rebuild calls back");
                CharacterInfo info;
                Assert.IsTrue(font.GetCharacterInfo('~', out info, 120, FontStyle.Normal));
                Assert.IsTrue(font.GetCharacterInfo('~', out info, 200, FontStyle.Normal));
            }
            finally
            {
                EngineProbe.ClearTextMeshes();
                Object.DestroyImmediate(font);
            }
        }

        [Test]
        public void AFailingCallbackStopsTheRestButTheRequestSucceeds()
        {
            Font font = new Font();
            EngineProbe.MakeDynamicFont(font, 16);
            string calls = "";
            font.m_TextureRebuildCallback += () => { calls += "A"; throw new InvalidOperationException("rebuild callback failed"); };
            font.m_TextureRebuildCallback += () => calls += "B";
            using (LogRecorder log = new LogRecorder())
            {
                font.RequestCharactersInTexture(kPrintable, 120);
                Assert.AreEqual("A", calls);
                Assert.IsTrue(log.Entries.Exists(e => e.condition.Contains("rebuild callback failed")));
            }
            CharacterInfo info;
            Assert.IsTrue(font.GetCharacterInfo('~', out info, 120, FontStyle.Normal));
            Object.DestroyImmediate(font);
        }
    }
}
