using System;
using System.Collections;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // Scene files the loader refuses: the loaded scene stays, and the flow goes back to the state it
    // came from, over it, instead of a state whose screen is missing.
    [TestFixture]
    public class RefusedSceneTests : GameFlowFixture
    {
        string refused;

        IEnumerator Refusing(string name)
        {
            trace.Add("refused " + name);
            yield return null;
        }

        [SetUp]
        public void RefuseOneScene()
        {
            refused = null;
            Func<string, IEnumerator> loader = flow.sceneLoader;
            flow.sceneLoader = name => name == refused ? Refusing(name) : loader(name);
        }

        [Test]
        public void EachRefusedSceneReturnsToTheStateAndScreenItCameFrom()
        {
            var cases = new[]
            {
                new { from = GameState.MainMenu, to = GameState.Achievements, scene = GameFlow.MenuSceneName,
                    file = GameFlow.AchievementsSceneName, entered = "enter MainMenu from Achievements" },
                new { from = GameState.PackSelect, to = GameState.Playing, scene = GameFlow.MenuSceneName,
                    file = "L2", entered = "enter PackSelect from Playing" },
                new { from = GameState.Achievements, to = GameState.MainMenu, scene = GameFlow.AchievementsSceneName,
                    file = GameFlow.MenuSceneName, entered = "enter Achievements from MainMenu" },
            };
            foreach (var c in cases)
            {
                string name = c.from + " -> " + c.to + " with " + c.file + " refused";
                trace.Clear();
                flow.currentPack = TwoLevels();
                flow.currentPack.currentLevel = 1;
                refused = c.file;
                StartIn(c.from, c.scene);
                Change(c.to);
                Assert.AreEqual(c.from, flow.state, name + ": " + string.Join(" | ", trace.ToArray()));
                Assert.AreEqual(c.scene, flow.sceneName(), name + ": the loaded scene stays");
                CollectionAssert.Contains(trace, "refused " + c.file, name);
                Assert.AreEqual(c.entered, trace[trace.Count - 1], name + ": the screen it came from is entered again");
                Assert.AreEqual(Color.clear, screens.Layer(ScreenController.SceneLayer).to, name + ": the scene is revealed");
                Assert.IsTrue(PopupQueue.Overlay == null || !PopupQueue.Overlay.gameObject.activeSelf, name + ": the overlay is hidden");
            }
        }
    }
}
