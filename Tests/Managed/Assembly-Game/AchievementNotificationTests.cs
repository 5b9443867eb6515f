using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace GameTests
{
    using OrvelEngineTests;

    // The notification's icon: the picture listed in the resources under the achievement's name
    // goes into a copy of the icon renderer's material; a slide out takes it away again.
    [TestFixture]
    public class AchievementNotificationTests : MadeObjectsFixture
    {
        const string ListedId = "multi_crush";

        static Texture2D s_Icon;
        readonly List<Object> assets = new List<Object>();

        // The icon picture in the resources, once per process.
        static Texture2D ListedIcon()
        {
            if (s_Icon == null)
            {
                s_Icon = GraphicsProbe.NewCheckerTexture() as Texture2D;
                Assert.IsTrue(s_Icon != null, "the checker is a 2D texture");
                EngineProbe.AddResource((AchievementNotification.IconPrefix + ListedId).ToLowerInvariant(), s_Icon);
            }
            return s_Icon;
        }

        [SetUp]
        public void StartDevice()
        {
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
        }

        [TearDown]
        public void DestroyAssets()
        {
            if (YqAnimationRunner.Exists)
                YqAnimationRunner.instance.StopEverything();
            foreach (Object o in assets)
                if (o != null)
                    Object.DestroyImmediate(o);
            assets.Clear();
            TextTable.Reset();
        }

        AchievementNotification MakeNotice(out Material shared)
        {
            return MakeNotice(SpritePixelTests.SpriteShader, out shared);
        }

        AchievementNotification MakeNotice(string shader, out Material shared)
        {
            GameObject holder = new GameObject("Notice");
            made.Add(holder);
            AchievementNotification notice = holder.AddComponent<AchievementNotification>();
            GameObject icon = new GameObject("Icon");
            made.Add(icon);
            icon.transform.parent = holder.transform;
            notice.icon = (Renderer)icon.AddComponent("MeshRenderer");
            shared = GraphicsProbe.NewShaderMaterial(shader);
            Assert.IsTrue(shared != null, "the shader compiles");
            assets.Add(shared);
            notice.icon.sharedMaterial = shared;
            return notice;
        }

        // A material keeps a texture only under a name its shader declares: the icon needs a
        // material whose shader has the main texture (the text sprites' plain material has none,
        // so the icon set on it is drawn by nothing and reads back null).
        const string PlainShader = "Shader \"Test/Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";

        [Test]
        public void TheListedIconGoesIntoACopyOfTheMaterialAndAMissingOneLeavesTheIcon()
        {
            Texture2D listed = ListedIcon();
            Texture before = GraphicsProbe.NewCheckerTexture();
            assets.Add(before);
            var cases = new[] {
                new { shader = SpritePixelTests.SpriteShader, id = ListedId, before = before, expected = (Texture)listed,
                    what = "a listed icon" },
                new { shader = SpritePixelTests.SpriteShader, id = "no_such_achievement", before = before,
                    expected = before, what = "a missing icon keeps the one shown" },
                new { shader = PlainShader, id = ListedId, before = (Texture)null, expected = (Texture)null,
                    what = "a shader without a main texture keeps no icon" },
            };
            foreach (var c in cases)
            {
                Material shared;
                AchievementNotification notice = MakeNotice(c.shader, out shared);
                shared.mainTexture = c.before;
                Assert.AreSame(c.before, shared.mainTexture, c.what + ": the texture before");
                notice.Setup("achievement_" + c.id + "_title", c.id);
                Material shown = notice.icon.sharedMaterial;
                assets.Add(shown);
                Assert.AreSame(c.expected, shown.mainTexture, c.what);
                Assert.AreSame(c.before, shared.mainTexture, c.what + ": the shared material is not changed");
                Assert.AreEqual(c.id == ListedId, shown != shared, c.what + ": a copy only when an icon was set");
            }
        }

        [Test]
        public void WithoutAnIconRendererOrMaterialTheTitleIsStillSet()
        {
            ListedIcon();
            Material shared;
            AchievementNotification notice = MakeNotice(out shared);
            notice.icon.sharedMaterial = null;
            notice.title = BlockFont.NewText(made);
            notice.Setup("achievement_multi_crush_title", ListedId);
            Assert.IsNull(notice.icon.sharedMaterial, "no material is made for the icon");
            Assert.AreEqual("ACHIEVEMENT_MULTI_CRUSH_TITLE", notice.title.Text.ToUpperInvariant());

            notice.icon = null;
            notice.Setup("achievement_multi_crush_title", ListedId);
            Assert.AreEqual("ACHIEVEMENT_MULTI_CRUSH_TITLE", notice.title.Text.ToUpperInvariant());
        }

        [Test]
        public void SlidingOutTakesTheIconAway()
        {
            const int MainCameraTag = 5;
            EngineProbe.DefineTag(MainCameraTag, "MainCamera");
            TweenFixture.StartRunnerLoop();
            GameObject cameraObject = new GameObject("NoticeCamera");
            made.Add(cameraObject);
            cameraObject.AddComponent<Camera>();
            cameraObject.tag = "MainCamera";

            Texture2D listed = ListedIcon();
            Material shared;
            AchievementNotification notice = MakeNotice(out shared);
            int finished = 0;
            notice.finished = () => ++finished;
            notice.Setup("achievement_multi_crush_title", ListedId);
            Material shown = notice.icon.sharedMaterial;
            assets.Add(shown);
            Assert.AreSame(listed, shown.mainTexture);

            notice.Show(0.2f, 0.3f, 0.2f);
            EngineProbe.RunFrames(3, 0.1f);
            Assert.AreSame(listed, shown.mainTexture, "held with its icon");
            EngineProbe.RunFrames(10, 0.1f);
            Assert.AreEqual(1, finished, "slid out");
            Assert.IsNull(shown.mainTexture, "the icon is taken away after the slide out");
            Assert.AreSame(shown, notice.icon.sharedMaterial, "no further copy is made");
        }
    }
}
