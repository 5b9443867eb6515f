using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    [TestFixture]
    public class RewardBoxTests : PopupFixture
    {
        PopupWide ShowBox(int kind)
        {
            PopupQueue.ShowWide(kind, "25", "Title", null, Vector3.one, "Body", "PLAY", "LATER", null, null, null, null);
            return (PopupWide)Shown(PopupKind.Reward);
        }

        [Test]
        public void EachRewardKindShowsItsSymbolAmountPanelAndPulse()
        {
            for (int kind = 0; kind <= 3; ++kind)
            {
                PopupWide box = ShowBox(kind);
                Vector3 pulseBefore = box.pulseObject.transform.localScale;
                Settle();
                string name = "kind " + kind;
                Assert.AreEqual(kind != 1, box.rewardIcon1.IsHidden, name + ": first symbol hidden");
                Assert.AreEqual(kind != 2, box.rewardIcon2.IsHidden, name + ": second symbol hidden");
                Assert.AreEqual(kind != 3, box.rewardIcon3.IsHidden, name + ": third symbol hidden");
                bool amount = kind == 1 || kind == 2;
                Assert.AreEqual(!amount, box.amountText.IsHidden, name + ": amount hidden");
                if (amount)
                    Assert.AreEqual("25", box.amountText.Text, name);
                Assert.AreEqual(amount, box.rewardPanel.gameObject.activeSelf, name + ": reward panel");
                Assert.AreEqual(kind == 3, box.pulseObject.gameObject.activeSelf, name + ": pulse object");
                if (kind == 3)
                {
                    float x = box.pulseObject.transform.localScale.x;
                    Assert.That(x, Is.InRange(0.7f, 0.8f), name + ": pulsing between 0.8 and 0.7");
                    Assert.AreNotEqual(pulseBefore.x, x);
                }
                StringAssert.AreEqualIgnoringCase("Title", box.titleText.Text);
                StringAssert.AreEqualIgnoringCase("Body", box.bodyText.Text);
                Assert.IsTrue(box.closedGroup.activeSelf && !box.openedGroup.activeSelf, name + ": closed");
                box.Close();
                Settle();
            }
        }

        [Test]
        public void TheLidFollowsADownwardDragNeverRisesAboveHomeAndRevealsOnceAtNineTenths()
        {
            PopupWide box = ShowBox(1);
            Settle();
            Vector3 home = box.lidHome;
            // The box is made from an inactive prefab: it wakes only as its first opening
            // activates it, and its lid's home is still its place in the prefab.
            Assert.AreEqual(new Vector3(0f, 2f, 0f), home, "the lid's home");
            Assert.AreEqual(home, box.lidSprite.transform.localPosition, "the opened box's lid is home");
            // Full travel: |lidTravel.y| * 100 = 200 pixels.
            box.lastTouch = new Vector3(10f, 300f, 0f);
            box.Drag(new Vector3(10f, 340f, 0f));
            Assert.AreEqual(home, box.lidSprite.transform.localPosition, "an upward drag keeps the lid home");
            Assert.AreEqual(-40f, box.pulled, 1e-4f);
            box.Drag(new Vector3(10f, 200f, 0f));
            Assert.AreEqual(0.5f, box.Progress, 1e-5f);
            AssertNear(home + new Vector3(0f, -1f, 0f), box.lidSprite.transform.localPosition, 1e-4f, "half way");
            AssertNear(Vector3.one * 0.7f, box.shrinkObject.transform.localScale, 1e-4f, "the part under the lid");
            Assert.AreEqual(-4f, TweenAngles.Delta(0f, box.prizeObject.transform.eulerAngles.z), 0.05f, "the prize tilts");
            box.Drag(new Vector3(10f, 122f, 0f));
            Assert.IsFalse(box.opened, "0.89 is not open");
            box.Drag(new Vector3(10f, 120f, 0f));
            Assert.IsTrue(box.opened, "0.9 opens");
            Frames(12);
            Assert.IsFalse(box.closedGroup.activeSelf, "the reveal closed the closed parts");
            Assert.IsTrue(box.openedGroup.activeSelf);
            AssertNear(home + new Vector3(0f, -1.8f - 4f, 0f), box.lidSprite.transform.localPosition, 1e-3f,
                "the lid flew off by twice its travel, once");
            AssertNear(Vector3.one * 4f, box.prizeObject.transform.localScale, 1e-3f, "the prize grew");
        }

        // The opened box's body lies wholly between the buttons' top and the picture's foot: moved
        // clear of either edge, and made smaller when the gap is lower than its lines.
        [Test]
        public void TheOpenedBodyLiesClearOfTheButtonsAndThePicture()
        {
            PopupWide box = ShowBox(1);
            Settle();
            // A body drawn in the block font, so that it has a height to place.
            TextTableFixture.ListResources();
            SpriteText body = BlockFont.NewText(made, Resources.Load(TextTableFixture.FontMaterialPath) as Material);
            body.SetTextureSize(BlockFont.TextureWidth, BlockFont.TextureHeight);
            body.fontDefinition = PopupFixture.BlockDefinition;
            body.transform.parent = box.transform;
            body.Text = "LEVEL 2 IS OPEN";
            box.bodyText = body;
            Renderer drawn = box.bodyText.GetComponent<Renderer>();
            float height = drawn.bounds.size.y, size = box.bodyText.characterSize;
            Assert.Greater(height, 0f);
            float low = 0f, high = height + 1f;
            box.PlaceBody(low, high, high);
            Assert.LessOrEqual(drawn.bounds.max.y, high - PopupWide.BodyClearance + 1e-3f, "clear of the picture");
            Assert.GreaterOrEqual(drawn.bounds.min.y, low + PopupWide.BodyClearance - 1e-3f);
            Assert.AreEqual(size, box.bodyText.characterSize, "room enough: its own size");
            box.PlaceBody(low, high, low);
            Assert.GreaterOrEqual(drawn.bounds.min.y, low + PopupWide.BodyClearance - 1e-3f, "clear of the buttons");

            high = low + 2f * PopupWide.BodyClearance + height * 0.6f;
            box.PlaceBody(low, high, (low + high) / 2f);
            Assert.Less(box.bodyText.characterSize, size, "smaller for a low gap");
            Assert.LessOrEqual(drawn.bounds.max.y, high - PopupWide.BodyClearance + 1e-3f);
            Assert.GreaterOrEqual(drawn.bounds.min.y, low + PopupWide.BodyClearance - 1e-3f);

        }

        [Test]
        public void ALidWithoutTravelIsLoggedAndOpensOnTheFirstMove()
        {
            GameObject go = Make("box without travel");
            go.SetActive(false);
            PopupWide box = go.AddComponent<PopupWide>();
            box.lidSprite = MakeSprite(Color.white);
            box.shrinkObject = Make("shrink");
            box.prizeObject = Make("prize");
            box.closedGroup = Make("closed");
            box.openedGroup = Make("opened");
            box.lidTravel = Vector2.zero;
            using (LogRecorder log = new LogRecorder())
            {
                go.SetActive(true);
                Assert.AreEqual(1, log.Count(LogType.Error), "logged when it wakes");
            }
            box.lastTouch = Vector3.zero;
            box.Drag(new Vector3(0f, -1f, 0f));
            Assert.IsTrue(box.opened);
            Vector3 lid = box.lidSprite.transform.localPosition;
            Assert.IsFalse(float.IsNaN(lid.x) || float.IsNaN(lid.y), "no division by zero");
        }
    }

    [TestFixture]
    public class RollingCounterTests : TweenFixture
    {
        const float Sixtieth = 1f / 60f;
        RollingCounter counter;
        SpriteText label;

        [SetUp]
        public void MakeCounter()
        {
            label = BlockFont.NewText(made);
            counter = label.gameObject.AddComponent<RollingCounter>();
            counter.texts = new[] { label };
            counter.SetNow(0f);
        }

        static void Step(int frames) { EngineProbe.RunFrames(frames, Sixtieth); }

        [Test]
        public void ACountUpLandsExactlyOnItsTargetOnTheSixthFrame()
        {
            counter.RollTo(100f);
            Assert.AreEqual(1000f, counter.speed);
            Step(5);
            Assert.Less(counter.shown, 100f, "not yet on the fifth frame");
            Step(1);
            Assert.AreEqual(100f, counter.shown);
            Assert.AreEqual("100", label.Text);
            Assert.AreEqual(Color.white, label.Color);
        }

        [Test]
        public void ACountBelowZeroIsRedFromItsStartAndEndsOnTheTarget()
        {
            counter.SetNow(100f);
            counter.RollTo(-20f);
            Assert.AreEqual(counter.negativeColor, label.Color, "red as the count starts");
            Assert.AreEqual("100", label.Text);
            Step(20);
            Assert.AreEqual(-20f, counter.shown);
            Assert.AreEqual("-20", label.Text);
        }

        [Test]
        public void ClampsSetNowAndAnUnchangedTargetStopOrStartNoCount()
        {
            counter.minValue = 0f;
            counter.RollTo(-5f);
            Step(20);
            Assert.AreEqual(0f, counter.shown, "counted to the clamp");
            counter.RollTo(50f);
            Step(2);
            counter.SetNow(7f);
            Assert.AreEqual("7", label.Text);
            Assert.AreEqual(0f, counter.speed);
            Step(3);
            Assert.AreEqual("7", label.Text, "the count stopped");
            label.Text = "X";
            counter.RollTo(7f);
            Step(2);
            Assert.AreEqual("X", label.Text, "no count to the value shown");
        }
    }

    [TestFixture]
    public class FacebookButtonTests : TweenFixture
    {
        FacebookButton MakeButton(bool intro, bool withGlow)
        {
            GameObject go = Make("social button");
            go.SetActive(false);
            FacebookButton button = go.AddComponent<FacebookButton>();
            button.introEnabled = intro;
            button.badge = MakeSprite(Color.white);
            button.burst = MakeSprite(Color.white);
            button.burst.transform.localScale = Vector3.one * 1.5f;
            button.sparkles = Make("sparkles");
            for (int i = 0; i < 2; ++i)
                MakeSprite(Color.white).transform.parent = button.sparkles.transform;
            if (withGlow)
            {
                button.glow = Make("glow");
                MakeSprite(Color.white).transform.parent = button.glow.transform;
            }
            OrvelEngine.Random.seed = 5;
            go.SetActive(true);
            Frames(1);
            return button;
        }

        [Test]
        public void WithoutTheIntroTheBurstTurnsAndPulsesLaterAndTheSparklesStartInvisible()
        {
            FacebookButton button = MakeButton(false, false);
            Assert.AreEqual(Vector3.one, button.badge.transform.localScale, "the badge keeps its scale");
            Assert.AreEqual(Vector3.one * 1.5f, button.burst.transform.localScale, "the burst waits for its pulse");
            Assert.AreNotEqual(0f, button.burst.transform.eulerAngles.z, "turned at random");
            SpriteRoot sparkle = button.sparkles.transform.GetChild(0).GetComponent<SpriteRoot>();
            Assert.AreEqual(0f, sparkle.Color.a, "invisible before its twinkle");
            Frames(26);
            Assert.AreEqual(Vector3.one * 1.5f, button.burst.transform.localScale, "still waiting at 1.8 s");
            Frames(4);
            Assert.That(button.burst.transform.localScale.x, Is.InRange(0.9f, 1f), "pulsing after 1.9 s");
            Assert.That(sparkle.Color.a, Is.InRange(0.2f, 1f), "twinkling");
        }

        [Test]
        public void TheIntroGrowsTheBadgeAfterHalfASecondAndTheGlowGlimmers()
        {
            FacebookButton button = MakeButton(true, true);
            Assert.AreEqual(Vector3.zero, button.badge.transform.localScale);
            Assert.AreEqual(Vector3.zero, button.burst.transform.localScale);
            Frames(5);
            Assert.AreEqual(Vector3.zero, button.badge.transform.localScale, "waiting for its delay");
            Frames(4);
            Assert.Greater(button.badge.transform.localScale.x, 0f, "growing after its delay");
            Frames(7);
            Assert.AreEqual(Vector3.one, button.badge.transform.localScale, "grown after 1.1 s");
            SpriteRoot glimmer = button.glow.transform.GetChild(0).GetComponent<SpriteRoot>();
            Assert.That(glimmer.Color.a, Is.InRange(0.2f, 0.4f));
        }
    }
}
