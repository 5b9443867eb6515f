using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelPluginTests
{
    // The native service stand-in's probes, under the names the runner binds them by.
    static partial class ServicePluginProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Reset();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetJournalEnabled(bool enabled);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearJournal();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] Journal();
    }
}

namespace GameTests
{
    using OrvelEngineTests;
    using OrvelPluginTests;

    // The interstitial service against the native stand-in and its journal, on a component of its
    // own (the root's one is switched off meanwhile), under build constants the tests choose.
    [TestFixture]
    public class InterstitialAdsTests
    {
        readonly List<GameObject> made = new List<GameObject>();
        InterstitialAds rootAds;

        [SetUp]
        public void Start()
        {
            rootAds = GameRoot.get_InterstitialAds();
            Assert.IsNotNull(rootAds, "this build's ad flavour makes the service");
            rootAds.enabled = false;
            PluginPlatform.platformOverride = PluginPlatform.IPhonePlayer;
            EngineProbe.RunFrames(1, 0.02f);
            ServicePluginProbe.Reset();
            ServicePluginProbe.SetJournalEnabled(true);
        }

        [TearDown]
        public void Stop()
        {
            foreach (GameObject o in made)
                if (o != null)
                    Object.DestroyImmediate(o);
            made.Clear();
            ServicePluginProbe.SetJournalEnabled(false);
            ServicePluginProbe.Reset();
            PluginPlatform.platformOverride = null;
            BuildInfo.ClearOverride();
            InterstitialSettings.Reload();
            rootAds.enabled = true;
        }

        // Target 1, second target 6 (this build), with the chosen ad mode and build variant.
        InterstitialAds Make(int adMode, int buildVariant)
        {
            BuildInfo.OverrideForTests(1, 6, buildVariant, adMode, 2);
            GameObject holder = new GameObject("Ads");
            made.Add(holder);
            return holder.AddComponent<InterstitialAds>();
        }

        static List<string> Journal()
        {
            return new List<string>(ServicePluginProbe.Journal());
        }

        static string Show(string location) { return "_chartBoostShowInterstitial(\"" + location + "\")"; }
        static string Cache(string location) { return "_chartBoostCacheInterstitial(\"" + location + "\")"; }

        [Test]
        public void ThePolicyFollowsAdModeAndVariant()
        {
            var cases = new[] {
                new { adMode = 2, variant = 3, mode = true, allowed = true, launch = true, resume = true, request = true },
                new { adMode = 2, variant = 2, mode = true, allowed = false, launch = true, resume = false, request = false },
                new { adMode = 1, variant = 3, mode = false, allowed = false, launch = false, resume = false, request = false },
                new { adMode = 1, variant = 2, mode = false, allowed = false, launch = false, resume = false, request = false },
            };
            foreach (var c in cases)
            {
                InterstitialAds ads = Make(c.adMode, c.variant);
                string row = "mode " + c.adMode + " variant " + c.variant;
                Assert.AreEqual(c.mode, InterstitialAds.IsInterstitialMode(), row);
                Assert.AreEqual(c.allowed, InterstitialAds.IsAllowed(), row);
                Assert.AreEqual(c.launch, ads.MayShow("launch"), row + ": names compare without case");
                Assert.AreEqual(c.resume, ads.MayShow(ads.resumeLocation), row);
                Assert.AreEqual(c.request, ads.MayShow(ads.requestLocation), row);
                int runs = 0;
                ads.TryShow(() => ++runs);
                Assert.AreEqual(1, runs, row + ": a request that shows nothing continues at once");
            }
        }

        [Test]
        public void CredentialsAreChosenByTargetSecondTargetAndVariant()
        {
            var cases = new[] {
                new { target = 2, sub = 0, variant = 3, pair = 1 }, new { target = 2, sub = 0, variant = 2, pair = 2 },
                new { target = 5, sub = 4, variant = 3, pair = 3 }, new { target = 5, sub = 4, variant = 1, pair = 4 },
                new { target = 1, sub = 1, variant = 3, pair = 5 }, new { target = 1, sub = 6, variant = 3, pair = 6 },
                new { target = 1, sub = 6, variant = 2, pair = 7 }, new { target = 0, sub = 9, variant = 3, pair = 8 },
                new { target = 3, sub = 0, variant = 3, pair = 0 }, new { target = 15, sub = 1, variant = 1, pair = 0 },
            };
            foreach (var c in cases)
                Assert.AreEqual(c.pair, InterstitialAds.CredentialPair(c.target, c.sub, c.variant), c.target + "/" + c.sub + "/" + c.variant);
        }

        [Test]
        public void WithoutCredentialsNothingIsInitialisedWhileCachingIsStillPassedOn()
        {
            for (int pair = 1; pair <= InterstitialSettings.PairCount; ++pair)
                InterstitialSettings.SetPair(pair, "", "");
            InterstitialAds ads = Make(2, 3);
            Assert.IsTrue(ads.adManagerObject != null && ads.adManagerObject.name == InterstitialAds.ManagerObjectName);
            ads.CacheAll();
            List<string> journal = Journal();
            Assert.IsFalse(journal.Exists(line => line.StartsWith("_chartBoostInit")), string.Join("\n", journal.ToArray()));
            CollectionAssert.AreEqual(new[] { Cache("Launch"), Cache("Resume"), Cache("Request") }, journal);

            ServicePluginProbe.ClearJournal();
            InterstitialSettings.SetPair(6, "0123456789abcdef01234567", "0123456789abcdef0123456789abcdef01234567");
            Assert.IsTrue(ads.Setup());
            Assert.AreEqual("_chartBoostInit(\"0123456789abcdef01234567\", \"0123456789abcdef0123456789abcdef01234567\")", Journal()[0]);
        }

        [Test]
        public void EveryFourthArmedRequestShowsTheRequestAdAndAFailedOneIsTriedAgain()
        {
            InterstitialAds ads = Make(2, 3);
            ads.OnCached("REQUEST");
            Assert.IsTrue(ads.IsCached(ads.requestLocation), "cached flags come from the notifications, in any case");
            var runs = new List<int>();
            for (int i = 1; i <= 3; ++i)
            {
                ads.ArmNextRequest();
                int n = i;
                ads.TryShow(() => runs.Add(n));
            }
            CollectionAssert.AreEqual(new[] { 1, 2, 3 }, runs);
            ServicePluginProbe.ClearJournal();
            ads.ArmNextRequest();
            ads.TryShow(() => runs.Add(4));
            CollectionAssert.AreEqual(new[] { Show("Request") }, Journal());
            Assert.AreEqual(3, runs.Count, "the action waits for the ad");
            ads.TryShow(() => runs.Add(5));
            ads.OnFinished("Request");
            CollectionAssert.AreEqual(new[] { 1, 2, 3, 5 }, runs, "a second request replaced the pending action");
            Assert.AreEqual(0, ads.requestCount);
            ads.TryShow(() => runs.Add(6));
            Assert.AreEqual(6, runs[runs.Count - 1], "unarmed requests do not count");

            ads.requestCount = 4;
            ads.OnFailed("Request");
            ads.OnCached("Request");
            ads.ArmNextRequest();
            ServicePluginProbe.ClearJournal();
            ads.TryShow(() => runs.Add(7));
            Assert.AreEqual(5, ads.requestCount);
            CollectionAssert.AreEqual(new[] { Show("Request") }, Journal(), "the count above four still shows the ad");
        }

        [Test]
        public void AResumeRightAfterAnAdSkipsTheResumeAdOnce()
        {
            InterstitialAds ads = Make(2, 3);
            ads.adShown = true;
            ServicePluginProbe.ClearJournal();
            ads.SendMessage("OnApplicationPause", false);
            Assert.IsFalse(Journal().Contains(Show("Resume")));
            Assert.IsFalse(ads.adShown);
            ads.SendMessage("OnApplicationPause", false);
            Assert.IsTrue(Journal().Contains(Show("Resume")), string.Join("\n", Journal().ToArray()));
        }

        [Test]
        public void HostileLocationsChangeNoFlagAndTheCompletionStillRuns()
        {
            InterstitialAds ads = Make(2, 3);
            ads.OnCached("Launch");
            string huge = new string('x', 1 << 20);
            string[] hostile = { null, "", "nowhere", huge };
            int runs = 0;
            using (new GameLogLines())
            {
                foreach (string location in hostile)
                {
                    ads.OnCached(location);
                    ads.onComplete = () => ++runs;
                    ads.OnFinished(location);
                    ads.onComplete = () => ++runs;
                    ads.OnFailed(location);
                }
            }
            Assert.AreEqual(8, runs);
            Assert.AreEqual(3, ads.cachedLocations.Count);
            Assert.IsTrue(ads.IsCached("launch"));
            Assert.IsFalse(ads.IsCached(ads.resumeLocation));
            Assert.IsFalse(ads.launchResultReady);
        }

        [Test]
        public void TheLaunchAdIsShownAfterStartAndTheSequenceEndsAtTheServicesAnswer()
        {
            InterstitialAds ads = Make(2, 2);
            EngineProbe.RunFrames(10, 0.1f);
            Assert.IsFalse(Journal().Contains(Show("Launch")), "one and a half seconds first");
            for (int i = 0; i < 20 && !ads.launchResultReady; ++i)
                EngineProbe.RunFrames(1, 0.1f);
            Assert.IsTrue(Journal().Contains(Show("Launch")), string.Join("\n", Journal().ToArray()));
            Assert.IsTrue(ads.launchResultReady, "the stand-in's failure reply arrives as a notification");
            Assert.IsFalse(ads.launchAdShown);
        }

        [Test]
        public void AFailedLaunchAdGivesWayToTheResumeAdWhenAllowedAndTheMenuWasVisitedTwice()
        {
            GameConfig config = GameRoot.get_GameConfig();
            int savedVisits = config.GetMenuVisitCount();
            var cases = new[] {
                new { variant = 3, visits = 2, resume = true },
                new { variant = 3, visits = 1, resume = false },
                new { variant = 2, visits = 5, resume = false },
            };
            foreach (var c in cases)
            {
                config.document.SetInt("menuVisits", c.visits - 1);
                config.CountMenuVisit();
                Assert.AreEqual(c.visits, config.GetMenuVisitCount());
                ServicePluginProbe.ClearJournal();
                InterstitialAds ads = Make(2, c.variant);
                for (int i = 0; i < 40 && !ads.launchResultReady; ++i)
                    EngineProbe.RunFrames(1, 0.1f);
                EngineProbe.RunFrames(2, 0.1f);
                string what = "variant " + c.variant + ", " + c.visits + " visits";
                Assert.IsTrue(ads.launchResultReady, what);
                List<string> journal = Journal();
                int launch = journal.IndexOf(Show("Launch"));
                Assert.GreaterOrEqual(launch, 0, what);
                Assert.AreEqual(c.resume, journal.IndexOf(Show("Resume")) > launch, what + ":\n" + string.Join("\n", journal.ToArray()));
                Object.DestroyImmediate(ads.gameObject);
            }
            config.document.SetInt("menuVisits", savedVisits);
        }
    }
}
