using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace GameTests
{
    // The menu's showcase on real frames: a grocery rises, a critter rises beside it, works itself
    // up to its burst, and a fresh critter follows in the next round.
    [TestFixture]
    public class ShowcaseTests : BagWorldFixture
    {
        GroceryShowcase MakeShowcase()
        {
            QOB_Critter critter = MakeGroceryOf<QOB_Critter>(4, 0, 0);
            critter.calmRate = 0;
            critter.level1Threshold = 30;
            critter.level2Threshold = 70;
            QOB_Grocery grocery = MakeGrocery(2, 0, 0);
            foreach (QOB_Grocery template in new[] { critter, grocery })
            {
                Keep(template.gameObject);
                template.transform.position = new Vector3(-200, 0, 0);
            }
            GameObject holder = Keep(new GameObject("Showcase"));
            holder.transform.position = new Vector3(100, 0, 0);
            GroceryShowcase showcase = holder.AddComponent<GroceryShowcase>();
            showcase.critterPrefab = critter.gameObject;
            showcase.groceryPrefab = grocery.gameObject;
            Frames(1);
            return showcase;
        }

        [Test]
        public void ExcitementRisesFifteenASecondToNinetyTwoThenFiveUntilTheBurst()
        {
            GroceryShowcase showcase = MakeShowcase();
            Assert.IsNotNull(showcase.critter, "built at start");
            Assert.AreEqual(LayerMask.NameToLayer(GameNames.ShowcaseLayer), showcase.critter.gameObject.layer);
            Assert.AreEqual(showcase.critterHidden + new Vector3(0, 8.2f, 0), showcase.critterShown);
            Assert.AreEqual(showcase.groceryHidden + new Vector3(0, 7.7f, 0), showcase.groceryShown);
            showcase.Show();
            Assert.IsNull(showcase.critter, "the critter of the start is dropped");
            // The first round waits 1 to 6 s, then builds a critter again.
            int before = FramesUntil(() => showcase.critter != null, 60 * 7);
            Assert.GreaterOrEqual(before, 60 - 2);
            QOB_Critter first = showcase.critter;
            List<float> rising = new List<float>();
            float groceryYAtRise = float.NaN;
            FramesUntil(() =>
            {
                // The routine lets go of its critter at the burst.
                if (showcase.critter == null)
                    return true;
                float e = first.excitement;
                if (e > 0)
                {
                    if (rising.Count == 0)
                        groceryYAtRise = showcase.grocery.transform.localPosition.y;
                    rising.Add(e);
                }
                return false;
            }, 60 * 25);
            Assert.IsTrue(first == null, "the burst critter is destroyed");
            Assert.AreEqual(showcase.groceryShown.y, groceryYAtRise, 1e-3f, "the grocery stood in view when the critter began");
            Assert.Greater(rising.Count, 10);
            for (int i = 1; i < rising.Count; ++i)
            {
                float step = rising[i] - rising[i - 1];
                if (rising[i - 1] >= 100)
                    break;
                // The rate drops in the frame that first passes 92, after that frame's rise.
                float expected = rising[i - 1] <= 92 ? 15 * Frame : 5 * Frame;
                Assert.AreEqual(expected, step, 1e-3f, "at excitement " + rising[i - 1]);
            }
            Assert.GreaterOrEqual(rising[rising.Count - 1], 99.9f, "risen to the burst");

            // The next round builds a fresh critter after the pause of 3 to 6 s.
            int waited = FramesUntil(() => showcase.critter != null, 60 * 7);
            Assert.GreaterOrEqual(waited, 3 * 60 - 2);
            Assert.AreEqual(showcase.critterHidden, showcase.critter.transform.localPosition, "a fresh critter out of view");
        }

        // The menu idles for as long as the player leaves it, without a game mode: each round's
        // burst piece goes when the next round starts, so at the end of every round the scene
        // holds the same objects.
        [Test]
        public void BurstsWithoutAGameModeLeaveNothingBehind()
        {
            GroceryShowcase showcase = MakeShowcase();
            MakeBrokenTemplate(showcase, 0, 20);
            showcase.critterPrefab.GetComponent<QOB_Fragility>().canBreak = true;
            GameFlow flow = GameRoot.get_GameFlow();
            GameModeBase running = flow.gameMode;
            flow.gameMode = null;
            try
            {
                showcase.Show();
                int[] counts = new int[3];
                for (int round = 0; round < counts.Length; ++round)
                {
                    FramesUntil(() => showcase.critter != null, 60 * 7);
                    FramesUntil(() => showcase.critter == null, 60 * 25);
                    Frames(2);
                    counts[round] = Object.FindObjectsOfType(typeof(GameObject)).Length;
                }
                Assert.AreEqual(counts[0], counts[1], "the second burst adds nothing");
                Assert.AreEqual(counts[0], counts[2], "nor does the third");
            }
            finally
            {
                flow.gameMode = running;
            }
        }

        // A grocery kept out of view as the piece the showcase's critter leaves when it bursts.
        QOB_Grocery MakeBrokenTemplate(GroceryShowcase showcase, int type, int column)
        {
            QOB_Grocery template = MakeGrocery(type, column, 0);
            Keep(template.gameObject);
            template.transform.position = new Vector3(-300, 0, 0);
            showcase.critterPrefab.GetComponent<QOB_Fragility>().brokenPrefab = template.gameObject;
            return template;
        }

        // The burst leaves a broken piece where the critter stood (on the menu no game mode is
        // running): it stays with the showcase, and when the menu hides the showcase it goes
        // down with the critter's way out and is gone, instead of staying in the scene behind
        // the screens that follow.
        [Test]
        public void TheBurstsBrokenPieceLeavesWithTheShowcasesHiding()
        {
            GroceryShowcase showcase = MakeShowcase();
            QOB_Grocery brokenTemplate = MakeBrokenTemplate(showcase, 4, 0);
            brokenTemplate.name = "BrokenTemplate";
            GameFlow flow = GameRoot.get_GameFlow();
            GameModeBase running = flow.gameMode;
            flow.gameMode = null;
            try
            {
                showcase.Show();
                FramesUntil(() => showcase.critter != null, 60 * 7);
                FramesUntil(() => showcase.critter == null, 60 * 25);
                List<QOB_Grocery> pieces = BrokenPieces(brokenTemplate);
                Assert.AreEqual(1, pieces.Count, "the burst left its piece");
                Assert.AreSame(showcase.transform, pieces[0].transform.parent, "the piece is the showcase's");
                float y = pieces[0].transform.localPosition.y;
                showcase.Hide();
                Frames(15);
                Assert.Less(pieces[0].transform.localPosition.y, y - 4.0f, "the piece goes down with the critter's way out");
                Frames(30);
                Assert.AreEqual(0, BrokenPieces(brokenTemplate).Count, "no piece stays after the hiding");
            }
            finally
            {
                flow.gameMode = running;
            }
        }

        // Hidden while its grocery is still rising (the menu left a moment after the round began),
        // the showcase is out of view within its hiding time, and stays out while the rise's time runs on.
        [Test]
        public void HiddenDuringTheRiseEverythingIsOutOfViewWithinTheHidingTime()
        {
            GroceryShowcase showcase = MakeShowcase();
            showcase.Show();
            FramesUntil(() => showcase.critter != null, 60 * 7);
            Frames(110);
            Transform grocery = showcase.grocery.transform, critter = showcase.critter.transform;
            Assert.Greater(grocery.localPosition.y, showcase.groceryHidden.y + 1f, "the grocery is on its way up");
            Assert.Less(grocery.localPosition.y, showcase.groceryShown.y - 0.1f, "and not there yet");
            float risen = grocery.localPosition.y;
            showcase.Hide();
            Frames(10);
            Assert.Less(grocery.localPosition.y, risen - 1f, "the grocery slides down on its way out");
            Assert.Greater(grocery.localPosition.y, showcase.groceryHidden.y, "and is not yet out");
            Frames((int)(GroceryShowcase.HideSeconds * 60) - 8);
            Assert.AreEqual(showcase.groceryHidden, grocery.localPosition, "the grocery is out of view");
            Assert.AreEqual(showcase.critterHidden, critter.localPosition, "the critter is out of view");
            Frames(150);
            Assert.AreEqual(showcase.groceryHidden, grocery.localPosition, "the rise does not bring it back");
        }

        static List<QOB_Grocery> BrokenPieces(QOB_Grocery template)
        {
            List<QOB_Grocery> found = new List<QOB_Grocery>();
            foreach (Object o in Object.FindObjectsOfType(typeof(QOB_Grocery)))
            {
                QOB_Grocery g = o as QOB_Grocery;
                if (g != null && g != template && g.record.crushed && !(g is QOB_Critter))
                    found.Add(g);
            }
            return found;
        }

        // A scene names the actors by resource path: a listed prefab is loaded, one that is not is
        // logged with its path and its actor stays away.
        [Test]
        public void PrefabsNamedByResourcePathAreLoadedAndAMissingOneIsLogged()
        {
            QOB_Grocery grocery = MakeGrocery(2, 0, 0);
            Keep(grocery.gameObject);
            grocery.transform.position = new Vector3(-200, 0, 0);
            EngineProbe.AddResource("showcasetests/grocery", grocery.gameObject);
            GameObject holder = Keep(new GameObject("Showcase"));
            holder.SetActive(false);
            GroceryShowcase showcase = holder.AddComponent<GroceryShowcase>();
            showcase.groceryResource = "ShowcaseTests/Grocery";
            showcase.critterResource = "ShowcaseTests/NoSuchCritter";
            using (LogRecorder log = new LogRecorder())
            {
                holder.SetActive(true);
                Frames(1);
                Assert.IsTrue(log.Contains("ShowcaseTests/NoSuchCritter"), "the missing prefab's path is logged");
                Assert.IsFalse(log.Contains("ShowcaseTests/Grocery\""), "the listed one is not");
            }
            Assert.AreSame(grocery.gameObject, showcase.groceryPrefab);
            Assert.IsNotNull(showcase.grocery, "the grocery is made from the loaded prefab");
            Assert.AreNotSame(grocery, showcase.grocery);
            Assert.IsNull(showcase.critterPrefab);
            Assert.IsNull(showcase.critter);
        }

        [Test]
        public void HideSlidesBothOutAndShowAndHideTwiceDoNothingMore()
        {
            GroceryShowcase showcase = MakeShowcase();
            showcase.Hide();
            Assert.IsFalse(showcase.shown, "hiding a hidden showcase does nothing");
            showcase.Show();
            Assert.IsTrue(showcase.shown);
            FramesUntil(() => showcase.critter != null, 60 * 7);
            QOB_Critter critter = showcase.critter;
            showcase.Show();
            Frames(1);
            Assert.AreSame(critter, showcase.critter, "a second Show resets nothing and starts no second round");
            // Well into the round: the grocery has risen.
            FramesUntil(() => showcase.grocery.transform.localPosition.y > showcase.groceryHidden.y + 7.0f, 60 * 12);
            showcase.Hide();
            Frames(75);
            Assert.IsFalse(showcase.shown);
            Assert.AreEqual(showcase.groceryHidden.y, showcase.grocery.transform.localPosition.y, 1e-3f, "the grocery slid out");
            if (showcase.critter != null)
                Assert.AreEqual(showcase.critterHidden.y, showcase.critter.transform.localPosition.y, 1e-3f, "the critter slid out");
        }
    }
}
