using System;
using System.Collections.Generic;
using System.Reflection;
using NUnit.Framework;

namespace GameTests
{
    // The members of the game assembly's classes that other parts of the game build, and the
    // classes they need that do not exist yet. The list only shrinks: a member that is built
    // fails the check below until its line is removed.
    public static class WaitingMembers
    {
        public static readonly string[] Lines =
        {
            // The game mode's score report to the game service (its reporter).
            "GameModeBase.ReportResults",
            // The bagging mode's screens and the steps of the mode that drive them: the start card,
            // theme screen and selector, pause menu, end card, floating hint, leaderboard screen, the
            // level timer of the overlay and the coins of the level.
            "BaggingMode.leaderboardScreen",
            "BaggingMode.ReportResults", "BaggingMode.OpenPauseScreen", "BaggingMode.ResultsRoutine",
            "BaggingMode.ShowOverlay", "BaggingMode.BuildResultsScreen", "BaggingMode.HideScreenRoutine",
            
            // What the level's cards need of the bagging mode: its colour feedback; of the tracker, the
            // shop's reports; of the content document, a fresh load; of the links, the support link;
            // of the level board, its buttons; of the social network, the login and the stories.
            "BaggingMode.SetFeedbackColour",
            "Tracking.LogShopOpened", "Tracking.LogShopItem", "JsonNetFile.LoadAsync", "ExternalLinks.GetSupportLink",
            "LeaderboardScreen.SetButtonsEnabled",
            "FacebookControl.PostScore", "FacebookControl.PostAchievement", "FacebookControl.RunWhenLoggedIn",
            "Powerup.HideVisuals",
            // The score's reports to the game service and the social network.
            // The achievements of themes made, made outside goal kind 4, and made while a bag is finished.
            "AchievementManager.themesMade", "AchievementManager.themesMadeOutsideGoal", "AchievementManager.themesWhileFinishing",
        };
    }

    [TestFixture]
    public class WaitingMembersTests
    {
        static readonly Assembly Game = typeof(EventDispatcher).Assembly;

        [Test]
        public void EveryListedMemberIsStillMissing()
        {
            List<string> built = new List<string>();
            foreach (string line in WaitingMembers.Lines)
            {
                int dot = line.IndexOf('.');
                string typeName = dot < 0 ? line : line.Substring(0, dot);
                Type type = Game.GetType(typeName);
                if (dot < 0)
                {
                    if (type != null)
                        built.Add(line);
                    continue;
                }
                if (type == null)
                    continue;
                MemberInfo[] found = type.GetMember(line.Substring(dot + 1),
                    BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static | BindingFlags.DeclaredOnly);
                if (found.Length > 0)
                    built.Add(line);
            }
            Assert.IsEmpty(built, "built now; remove from the waiting list: " + string.Join(", ", built.ToArray()));
        }

        [Test]
        public void TheListHasNoDuplicates()
        {
            HashSet<string> seen = new HashSet<string>();
            foreach (string line in WaitingMembers.Lines)
                Assert.IsTrue(seen.Add(line), line);
        }
    }
}
