using System.Collections;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    [TestFixture]
    public class TimeLimitTests : LevelScreenFixture
    {
        HintRule Limit(float limit, float delay)
        {
            GameObject o = Keep(new GameObject("TimeLimit"));
            o.SetActive(false);
            HintRule rule = o.AddComponent<HintRule>();
            rule.timeLimit = limit;
            rule.startDelay = delay;
            rule.kind = 1;
            rule.triggerAction = 2;
            o.SetActive(true);
            return rule;
        }

        [Test]
        public void ALimitWithAStartDelayEndsTheLevelWhenBothHaveRun()
        {
            HintRule rule = Limit(30f, 2f);
            rule.Activate();
            mode.rules = new GameRule[] { rule };
            mode.playState = 1;
            Frames(60 * 31);
            Assert.IsFalse(rule.ShouldFire(), "31 s after play starts");
            Assert.IsTrue(rule.IsSatisfied());
            Assert.IsTrue(mode.passed);
            int more = FramesUntil(() => !mode.passed, 90);
            Assert.AreEqual(60, more, 3, "the level fails at 32 s");
            Assert.AreSame(rule, mode.failedRule);
            Assert.AreEqual(1, mode.endReason, "a time limit ended play");
            Assert.IsFalse(rule.IsSatisfied(), "a time-up limit is not met");
        }

        [TestCase(25f, 10f, 30f)]
        [TestCase(25f, -30f, 0f)]
        [TestCase(5f, 3f, 8f)]
        public void AddedTimeStaysWithinTheLimit(float left, float added, float after)
        {
            HintRule rule = Limit(30f, 0f);
            rule.remaining = left;
            rule.AddTime(added);
            Assert.AreEqual(after, rule.GetRemaining());
        }

        [Test]
        public void ATimeBonusFlowsInEvenlyWhileTheCountdownIsHeld()
        {
            HintRule rule = Limit(60f, 0f);
            rule.remaining = 20f;
            mode.playState = 1;
            rule.StartCoroutine(rule.AddTimeAnimated(6f, 2f, 0f));
            Frames(1);
            Assert.IsTrue(rule.paused);
            Frames(60);
            Assert.AreEqual(23f, rule.remaining, 0.15f, "3 s per second, the countdown held");
            Frames(70);
            Assert.IsFalse(rule.paused, "the hold is given back");
            Assert.AreEqual(26f, rule.remaining, 0.2f, "the whole bonus, then the countdown again");
        }

        [Test]
        public void ATimeBonusStoppedMidwayGivesTheHoldBack()
        {
            HintRule rule = Limit(60f, 0f);
            rule.remaining = 20f;
            mode.playState = 1;
            rule.StartCoroutine(rule.AddTimeAnimated(6f, 2f, 0f));
            Frames(30);
            Assert.IsTrue(rule.paused);
            rule.StopAllCoroutines();
            Frames(3);
            Assert.IsFalse(rule.paused, "the countdown runs again");
            float left = rule.remaining;
            Frames(60);
            Assert.AreEqual(left - 1f, rule.remaining, 0.05f);

            rule.StartCoroutine(rule.AddTimeAnimated(6f, 2f, 1f));
            Frames(10);
            Assert.IsTrue(rule.paused, "held during the delay");
            rule.gameObject.SetActive(false);
            Assert.IsFalse(rule.paused, "a disabled owner gives it back too");
        }

        [Test]
        public void ATimeBonusOfNothingPutsThePartsAwayAtOnce()
        {
            HintRule rule = Limit(30f, 0f);
            rule.remaining = 10f;
            mode.playState = 0;
            bool done = false;
            rule.StartCoroutine(Then(rule.AddTimeAnimated(0f, 2f, 0f), () => done = true));
            Frames(2);
            Assert.IsTrue(done);
            Assert.IsFalse(rule.paused);
            Assert.AreEqual(10f, rule.remaining);
        }

        [Test]
        public void AValuePointedAtTheTimerLaterGivesItsSecondsAndNothingShowsOnceTheLevelIsOver()
        {
            HintRule rule = Limit(30f, 0f);
            rule.remaining = 10f;
            mode.playState = 0;
            Keep(new GameObject(HintRule.BonusLabelName));
            LevelGoal goal = Keep(new GameObject("Goal")).AddComponent<LevelGoal>();
            goal.PointAtLater(0.5f, 4f, false);
            Frames(20);
            Assert.AreEqual(10f, rule.remaining, "not before the delay");
            Frames(20);
            Assert.AreEqual(14f, rule.remaining);
            mode.playState = 3;
            Assert.IsNull(goal.ShowValueAtGrocery(MakeGrocery(1, 0, 0).record, 5f, "label", 1f));
            Assert.IsNull(goal.ShowCentreValue(5f, "label", 1f));
            Assert.IsNull(goal.ShowMessage(0.5f, 0.5f, "text", 4, Color.white, 0f, 0f, 0f));
        }

        [Test]
        public void TheTimeBonusOfModeBNeedsTimeLeftAndArmsTheLimitAgain()
        {
            HintRule rule = Limit(30f, 0f);
            rule.armed = false;
            MessageGoal goal = Keep(new GameObject("Goal")).AddComponent<MessageGoal>();
            GameObject o = Keep(new GameObject("ModeB"));
            o.SetActive(false);
            GameModeB b = o.AddComponent<GameModeB>();
            b.timeBonusEnabled = true;
            b.timeBonus = 6f;
            o.SetActive(true);
            b.goal = goal;
            b.goalKind = 5;
            rule.remaining = 10f;
            Assert.IsTrue(b.TryTimeBonus());
            Assert.IsTrue(rule.armed, "the limit is armed again");
            Assert.AreEqual(1, goal.messages.Count, "the bonus is announced");
            rule.armed = false;
            rule.remaining = 0f;
            Assert.IsFalse(b.TryTimeBonus(), "no time left, no bonus");
            Assert.IsFalse(rule.armed);
            b.goalKind = 4;
            rule.remaining = 10f;
            Assert.IsFalse(b.TryTimeBonus(), "only for goal kind 5");
            GameRoot.get_GameFlow().gameMode = mode;
        }
    }

    [TestFixture]
    public class CoinTests : LevelScreenFixture
    {
        MessageGoal goal;
        const string Key = "coin_test_reward";
        const string Escape = "coin_test_escape";

        [SetUp]
        public void MakeGoal()
        {
            goal = Keep(new GameObject("Goal")).AddComponent<MessageGoal>();
            mode.goal = goal;
            JsonNetFile content = PlayerData.GetContentDocument();
            Assert.IsNotNull(content, "the root loads the player data");
            if (content.remoteLayer == null)
                content.remoteLayer = new System.Collections.Generic.Dictionary<string, object>();
            content.remoteLayer[Key] = 5;
            content.remoteLayer[Escape] = 2;
        }

        [TearDown]
        public void DropKeys()
        {
            JsonNetFile content = PlayerData.GetContentDocument();
            if (content != null && content.remoteLayer != null)
            {
                content.remoteLayer.Remove(Key);
                content.remoteLayer.Remove(Escape);
            }
        }

        CoinPickup Coin(bool withButton)
        {
            GameObject o = Keep(new GameObject("Coin"));
            if (withButton)
                o.AddComponent<TestControl>();
            CoinPickup coin = o.AddComponent<CoinPickup>();
            coin.rewardKey = Key;
            coin.escapeKey = Escape;
            coin.riseSpeed = 0f;
            return coin;
        }

        [Test]
        public void ATappedCoinCreditsTheDoubledAmountAndShowsWhatWasAdded()
        {
            CoinPickup coin = Coin(true);
            Frames(1);
            int before = PlayerData.GetBalance();
            POINTER_INFO tap = Tap();
            coin.GetComponent<TestControl>().TakePointer(tap);
            Assert.AreEqual(before + 10, PlayerData.GetBalance());
            CollectionAssert.AreEqual(new[] { "+10" }, goal.messages);
            Frames(1);
            Assert.IsTrue(coin == null, "the coin is gone");
        }

        [Test]
        public void AnAbsentKeyGivesNothingAndShowsNothing()
        {
            CoinPickup coin = Coin(true);
            coin.rewardKey = "coin_test_absent";
            Frames(1);
            int before = PlayerData.GetBalance();
            coin.Collect(coin.rewardKey);
            Assert.AreEqual(before, PlayerData.GetBalance());
            CollectionAssert.IsEmpty(goal.messages);
        }

        [Test]
        public void ACoinWithoutAButtonLogsOnceAndStillEscapesAtTheTop()
        {
            CoinPickup coin;
            using (LogRecorder log = new LogRecorder())
            {
                coin = Coin(false);
                coin.transform.position = new Vector3(0, 11.5f, 0);
                coin.riseSpeed = 6f;
                Frames(1);
                Assert.AreEqual(1, log.Count(LogType.Error));
                Assert.IsTrue(log.Contains(CoinPickup.NoButtonError));
            }
            int before = PlayerData.GetBalance();
            Frames(10);
            Assert.IsTrue(coin == null, "collected past y 12");
            Assert.AreEqual(before + 4, PlayerData.GetBalance(), "with the escape key's amount, doubled");
        }

        [Test]
        public void ADisplayOnlyCoinSpinsOnRealTimeWhileThePauseHoldsGameTime()
        {
            CoinPickup coin = Coin(true);
            coin.displayOnly = true;
            coin.spinSpeed = 90f;
            Frames(1);
            Time.timeScale = 0;
            Quaternion before = coin.transform.rotation;
            Frames(30);
            Quaternion after = coin.transform.rotation;
            float dot = Mathf.Abs(before.x * after.x + before.y * after.y + before.z * after.z + before.w * after.w);
            float turned = 2f * Mathf.Acos(Mathf.Min(dot, 1f)) * (180f / (float)System.Math.PI);
            Assert.AreEqual(45f, turned, 5f, "half a second at 90 degrees per second");
            int coins = PlayerData.GetBalance();
            POINTER_INFO tap = Tap();
            coin.OnTap(ref tap);
            Assert.AreEqual(coins, PlayerData.GetBalance(), "a display-only coin gives nothing");
        }
    }
}
