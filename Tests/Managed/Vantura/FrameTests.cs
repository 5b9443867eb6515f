using System;
using System.Collections.Generic;
using System.Globalization;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;

namespace VanturaTests
{
    // A frame's definition, pictures, layout and impression on real frames.
    [TestFixture]
    public class FrameDrawingTests : FrameScenario
    {
        // mode (orientation text), screen, and where the background's bottom-left corner lands.
        [TestCase("portrait", 48, 64, 2, 28)]
        [TestCase("landscape", 48, 64, 30, 28)]
        [TestCase("portrait", 64, 48, 2, 12)]
        [TestCase("follow", 48, 64, 2, 28)]
        [TestCase("follow", 64, 48, 30, 12)]
        public void AShownFrameDrawsItsThreePicturesWhereTheLayoutPutsThem(string orientation, int width, int height, int x, int y)
        {
            SetScreen(width, height);
            ServeDefinition(Definition(orientation: orientation));
            VanturaSession session = NewSession();
            MessagingFrame frame = GetFrame(session);
            frame.RequestShow();
            SettleFrames();
            Step();
            Assert.AreEqual(1, frame.state);
            ExpectFrameAt(x, y);
            Assert.AreEqual(1, TargetsOf("/imp").Count, "one impression");
        }

        [Test]
        public void AFrameThatFollowsTheScreenMovesInTheFrameAfterARotation()
        {
            ServeDefinition(Definition(orientation: "follow"));
            MessagingFrame frame = GetFrame(NewSession());
            frame.RequestShow();
            SettleFrames();
            Step();
            ExpectFrameAt(2, 28);
            Landscape();
            Step();
            ExpectFrameAt(30, 12);
            ExpectPixel(4, 36, Black, "the portrait place is empty");
        }

        // Nothing is drawn or reported until the game asks for the frame; then it shows at once,
        // and reports its impression once however many frames it stays up.
        [Test]
        public void AReadyFrameShowsOnlyWhenAskedAndReportsOneImpressionPerShow()
        {
            MessagingFrame frame = GetFrame(NewSession());
            SettleFrames();
            Step(3);
            Assert.AreEqual(1, frame.state);
            ExpectPixel(19, 30, Black, "not shown yet");
            Assert.AreEqual(0, TargetsOf("/imp").Count);
            frame.RequestShow();
            SettleFrames();
            Step(4);
            ExpectFrameAt(2, 28);
            Assert.AreEqual(1, TargetsOf("/imp").Count);
            Assert.AreEqual(1, frame.showCount);
        }

        // The request carries the frame id and the screen's size, swapped in the editor and in web
        // players; the session keeps one frame per id.
        [TestCase(VanturaPlatform.IPhonePlayer, "48", "64")]
        [TestCase(VanturaPlatform.MacEditor, "64", "48")]
        [TestCase(VanturaPlatform.WebPlayerOne, "64", "48")]
        public void TheFrameRequestCarriesTheIdAndTheScreenSize(int platform, string width, string height)
        {
            VanturaSession session = NewSession();
            VanturaPlatform.Override = platform;
            MessagingFrame frame = GetFrame(session);
            Assert.AreSame(frame, session.GetFrame(FrameId));
            SettleFrames();
            List<string> requests = FrameRequests();
            Assert.AreEqual(1, requests.Count);
            Assert.AreEqual(FrameId, Parameter(requests[0], VanturaTexts.FrameIdKey));
            Assert.AreEqual(width, Parameter(requests[0], VanturaTexts.ClickKey));
            Assert.AreEqual(height, Parameter(requests[0], VanturaTexts.IntervalKey));
            Assert.IsNull(Parameter(requests[0], VanturaTexts.ExplicitSessionIdKey), "frame requests carry no session id");
        }

        // Ready once the ad and the pictures the definition has are in: a close button or a
        // background without a picture does not hold the frame back; one whose picture fails does.
        [TestCase("/img/close.png", "/img/bg.png", 200, 1)]
        [TestCase("none", "/img/bg.png", 200, 1)]
        [TestCase(null, "/img/bg.png", 200, 1)]
        [TestCase("/img/close.png", "none", 200, 1)]
        [TestCase("/img/close.png", "/img/bg.png", 404, 0)]
        public void AFrameIsReadyWhenEveryPictureItHasIsIn(string closeImage, string backgroundImage, int closeStatus, int state)
        {
            ServePicture("/img/close.png", Blue, closeStatus);
            ServeDefinition(Definition(closeImage: closeImage, backgroundImage: backgroundImage));
            MessagingFrame frame = GetFrame(NewSession());
            SettleFrames();
            Assert.AreEqual(state, frame.state);
            Assert.AreEqual(state == 1, frame.IsReady());
            Assert.IsTrue(frame.ad.loaded);
        }
    }

    // Taps on a shown frame, played through the shell on the landscape screen: the background's
    // corner is at (2, 12), the ad covers (4..13, 18..25) and the close button (16..19, 22..25).
    [TestFixture]
    public class FrameClickTests : FrameScenario
    {
        CultureInfo m_Culture;

        [SetUp]
        public void UseACommaCulture()
        {
            Landscape();
            m_Culture = Thread.CurrentThread.CurrentCulture;
            // On purpose: the reports must not take the player's decimal comma.
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
        }

        [TearDown]
        public void RestoreTheCulture()
        {
            Thread.CurrentThread.CurrentCulture = m_Culture;
        }

        MessagingFrame ShownFrame(string target, bool actionsAllowed = false)
        {
            ServeDefinition(Definition(target: target));
            VanturaSettings.FrameActionsAllowed = actionsAllowed;
            MessagingFrame frame = GetFrame(NewSession());
            frame.RequestShow();
            SettleFrames();
            Step();
            Assert.AreEqual(1, frame.state);
            ExpectFrameAt(2, 12);
            return frame;
        }

        static void ExpectClosed(MessagingFrame frame, VanturaSession session)
        {
            Assert.IsTrue(frame.closed);
            Assert.IsFalse(session.HasFrame(FrameId), "the session no longer holds the frame");
            foreach (string prefix in new[] { VanturaTexts.FrameBackgroundPrefix, VanturaTexts.FrameAdPrefix, VanturaTexts.FrameClosePrefix })
                Assert.IsNull(GameObject.Find(prefix + FrameId), prefix + " is destroyed");
            ExpectPixel(19, 14, Black, "nothing drawn");
        }

        [Test]
        public void ATapOnTheCloseButtonReportsTheCloseAndEndsTheFrame()
        {
            MessagingFrame frame = ShownFrame(null);
            Texture2D[] pictures = { frame.background.picture, frame.ad.picture, frame.closeButton.picture };
            Tap(17, 23);
            SettleFrames();
            Step();
            Assert.AreEqual(1, TargetsOf("/close").Count);
            ExpectClosed(frame, VanturaSession.Instance);
            foreach (Texture2D picture in pictures)
                Assert.IsTrue(picture == null, "the frame's pictures are destroyed");
            Assert.AreEqual(0, TargetsOf("/pre").Count + TargetsOf("/post").Count);
        }

        // Only http and https addresses leave the game; any other target is refused. Either way the
        // frame closes and reports neither the tap nor a result.
        [TestCase("http://shop.example.com/spring?from=frame", true)]
        [TestCase("https://shop.example.com/", true)]
        [TestCase("itms-apps://example.com/app", false)]
        [TestCase("javascript:alert(1)", false)]
        public void ATapOnABrowserTargetOpensOnlyWebAddressesAndCloses(string target, bool opened)
        {
            MessagingFrame frame = ShownFrame(target);
            using (LogRecorder log = new LogRecorder())
            {
                VanturaSession.Instance.loggingEnabled = true;
                Tap(8, 21);
                SettleFrames();
                Step();
                Assert.AreEqual(opened, !log.Contains("is not an http(s) address"), log.Joined);
            }
            CollectionAssert.AreEqual(opened ? new[] { target } : new string[0], PlatformJournalProbe.TakeOpenedUrls());
            ExpectClosed(frame, VanturaSession.Instance);
            Assert.AreEqual(0, TargetsOf("/pre").Count + TargetsOf("/post").Count + TargetsOf("/close").Count);
        }

        // An action target: the tap is reported with its place on the ad, the message goes out only
        // with actions allowed (for either action text), and the result follows.
        [TestCase(VanturaTexts.FrameMessageAction + "://Receiver.Record()", true, 2, "Receiver.Record")]
        [TestCase(VanturaTexts.FrameAllowedAction + "://Receiver.Record()", true, 1, "Receiver.Record")]
        [TestCase(VanturaTexts.FrameAllowedAction + "://Record()", true, 1, "VanturaAds.Record")]
        [TestCase(VanturaTexts.FrameAllowedAction + "://Receiver.Record", true, 1, "Receiver.Record")]
        [TestCase(VanturaTexts.FrameMessageAction + "://Receiver.Record()", false, -3, "")]
        [TestCase(VanturaTexts.FrameAllowedAction + "://Receiver.Record()", false, -3, "")]
        [TestCase(VanturaTexts.FrameMessageAction + ":/", true, -3, "")]
        [TestCase(VanturaTexts.FrameAllowedAction + "://Nobody.Record()", true, -3, "")]
        public void AnActionTargetReportsTheTapSendsItsMessageWhenAllowedAndReportsTheResult(string target, bool allowed, int result,
            string calls)
        {
            foreach (string name in new[] { "Receiver", VanturaTexts.FrameDefaultReceiver })
                Keep(new GameObject(name)).AddComponent<FrameReceiver>();
            MessagingFrame frame = ShownFrame(target, allowed);
            Assert.AreEqual(allowed, frame.actionsAllowed);
            Tap(6, 20);
            SettleFrames();
            Step();
            Assert.AreEqual(calls, string.Join(",", FrameReceiver.Calls.ToArray()));
            List<string> pre = TargetsOf("/pre");
            Assert.AreEqual(1, pre.Count);
            // The finger's place on the ad, from its top-left corner (4, 26): about (2.5, 5.5).
            Assert.AreEqual("x,y", Keys(pre[0]));
            Assert.AreEqual(2.5, double.Parse(Parameter(pre[0], "x"), CultureInfo.InvariantCulture), 0.05);
            Assert.AreEqual(5.5, double.Parse(Parameter(pre[0], "y"), CultureInfo.InvariantCulture), 0.05);
            List<string> post = TargetsOf("/post");
            Assert.AreEqual(1, post.Count);
            Assert.AreEqual("k,r", Keys(post[0]));
            Assert.AreEqual(result.ToString(CultureInfo.InvariantCulture), Parameter(post[0], "r"));
            Assert.IsEmpty(PlatformJournalProbe.TakeOpenedUrls());
            ExpectClosed(frame, VanturaSession.Instance);
        }

        // A loaded frame that was never shown takes no taps.
        [Test]
        public void AFrameThatIsNotShownTakesNoTaps()
        {
            MessagingFrame frame = GetFrame(NewSession());
            SettleFrames();
            Assert.AreEqual(1, frame.state);
            Tap(17, 23);
            Tap(8, 21);
            SettleFrames();
            Assert.IsFalse(frame.closed);
            Assert.AreEqual(0, TargetsOf("/close").Count);
            Assert.IsEmpty(PlatformJournalProbe.TakeOpenedUrls());
        }
    }

    // What the server may send wrong, and the session's refresh of stale frames.
    [TestFixture]
    public class FrameLoadingTests : FrameScenario
    {
        static readonly string Width = Member(VanturaTexts.FrameWidthKey, "10");
        static readonly string Expiration = Member(VanturaTexts.FrameExpirationKey, "300");
        static readonly string Ads = "\"" + VanturaTexts.FrameAdsKey + "\": [{";

        static readonly object[] Hostile = {
            new object[] { "a missing key", Expiration + ", ", "", "lacks a key" },
            new object[] { "a string for an integer", Width, Member(VanturaTexts.FrameWidthKey, "\"10\""), "wrong kind" },
            new object[] { "a fraction for an integer", Member(VanturaTexts.FrameHeightKey, "8"), Member(VanturaTexts.FrameHeightKey, "8.5"),
                "wrong kind" },
            new object[] { "an integer out of range", Expiration, Member(VanturaTexts.FrameExpirationKey, "3000000000"), "wrong kind" },
            new object[] { "a negative size", Member(VanturaTexts.FrameHeightKey, "16"), Member(VanturaTexts.FrameHeightKey, "-16"),
                "could not be read" },
            new object[] { "a negative expiration", Expiration, Member(VanturaTexts.FrameExpirationKey, "-1"), "could not be read" },
            new object[] { "an object for a text", Member(VanturaTexts.FrameOrientationKey, "\"portrait\""),
                Member(VanturaTexts.FrameOrientationKey, "{}"), "wrong kind" },
            new object[] { "a null rectangle", Member(VanturaTexts.FrameLocationKey, Location), Member(VanturaTexts.FrameLocationKey, "null"),
                "could not be read" },
            new object[] { "a text for an offset", Member(VanturaTexts.FramePortraitOffsetKey, Offset(2, 20)),
                Member(VanturaTexts.FramePortraitOffsetKey, "\"2,20\""), "wrong kind" },
            new object[] { "an empty ads array", Ads, "\"" + VanturaTexts.FrameAdsKey + "\": [], \"z\": [{", "could not be read" },
            new object[] { "an ad that is no object", Ads, "\"" + VanturaTexts.FrameAdsKey + "\": [7], \"z\": [{", "wrong kind" },
            new object[] { "no JSON at all", "{" + Ads, "<html>{" + Ads, "could not be read" },
        };

        [TestCaseSource("Hostile")]
        public void AHostileDefinitionIsLoggedAndLeavesTheFrameUnloaded(string what, string find, string replace, string logged)
        {
            string json = Definition();
            Assert.IsTrue(json.Contains(find), what);
            ServeDefinition(json.Replace(find, replace));
            using (LogRecorder log = new LogRecorder())
            {
                MessagingFrame frame = GetFrame(NewSession(logging: true));
                SettleFrames();
                Assert.AreEqual(0, frame.state, what);
                Assert.IsNull(frame.definition, what);
                Assert.IsTrue(log.Contains(logged), what + ": " + log.Joined);
                Assert.IsFalse(log.types.Contains(LogType.Exception), what + ": " + log.Joined);
            }
            Assert.AreEqual(0, TargetsOf("/img/bg.png").Count + TargetsOf("/img/ad.png").Count, "no picture is fetched");
        }

        // Pictures that do not decode, or a definition the server does not have.
        [TestCase("/img/ad.png", "could not be decoded")]
        [TestCase("/img/bg.png", "could not be decoded")]
        [TestCase("/msg/frame", "Report failed")]
        public void AFailedDownloadIsLoggedAndLeavesTheFrameNotReady(string path, string logged)
        {
            if (path == "/msg/frame")
                ServeDefinition("missing", 404);
            else
                HttpProbe.SetHttpAnswer(path, 200, null, System.Text.Encoding.ASCII.GetBytes("not a picture"), 0, false);
            using (LogRecorder log = new LogRecorder())
            {
                MessagingFrame frame = GetFrame(NewSession(logging: true));
                frame.RequestShow();
                SettleFrames();
                Step();
                Assert.AreEqual(0, frame.state);
                Assert.IsFalse(frame.IsReady());
                Assert.IsTrue(log.Contains(logged), log.Joined);
                Assert.IsFalse(log.types.Contains(LogType.Exception), log.Joined);
            }
            ExpectPixel(19, 30, Black, "nothing is shown");
            Assert.AreEqual(0, TargetsOf("/imp").Count);
        }

        // A definition that did not read is asked for again once two minutes have passed.
        [Test]
        public void AnUnreadableDefinitionIsReloadedTwoMinutesLater()
        {
            ServeDefinition(Definition().Replace(Width, Member(VanturaTexts.FrameWidthKey, "\"10\"")));
            MessagingFrame frame = GetFrame(NewSession());
            frame.RequestShow();
            SettleFrames();
            Assert.AreEqual(0, frame.state);
            Assert.AreEqual(1, FrameRequests().Count);
            VanturaClock.Advance(119);
            SettleFrames();
            Assert.AreEqual(1, FrameRequests().Count, "not yet");
            ServeDefinition(Definition());
            VanturaClock.Advance(2);
            SettleFrames();
            Step();
            Assert.AreEqual(2, FrameRequests().Count);
            Assert.AreEqual(1, frame.state);
            ExpectFrameAt(2, 28);
        }

        // A shown frame past its expiration loads again, is shown again with a new impression,
        // and the pictures it replaced are destroyed.
        [Test]
        public void AnExpiredShownFrameReloadsAndDestroysTheReplacedPictures()
        {
            MessagingFrame frame = GetFrame(NewSession());
            frame.RequestShow();
            SettleFrames();
            Assert.AreEqual(1, TargetsOf("/imp").Count);
            Texture2D[] first = { frame.background.picture, frame.ad.picture, frame.closeButton.picture };
            VanturaClock.Advance(299);
            SettleFrames();
            Assert.AreEqual(1, FrameRequests().Count, "not expired yet");
            VanturaClock.Advance(2);
            SettleFrames();
            Step();
            Assert.AreEqual(2, FrameRequests().Count);
            Assert.AreEqual(2, TargetsOf("/imp").Count);
            Assert.AreEqual(2, TargetsOf("/img/ad.png").Count);
            foreach (Texture2D picture in first)
                Assert.IsTrue(picture == null, "a replaced picture is destroyed");
            Assert.IsNotNull(frame.ad.picture);
            ExpectFrameAt(2, 28);
        }

        // The session forgets a removed frame; asking again makes a new one that loads afresh.
        [Test]
        public void ARemovedFrameIsMadeAfreshOnTheNextRequest()
        {
            VanturaSession session = NewSession();
            MessagingFrame first = GetFrame(session);
            SettleFrames();
            session.RemoveFrame(FrameId);
            Assert.IsFalse(session.HasFrame(FrameId));
            first.Close(true);
            MessagingFrame second = GetFrame(session);
            Assert.AreNotSame(first, second);
            SettleFrames();
            Assert.AreEqual(2, FrameRequests().Count);
            Assert.AreEqual(1, second.state);
            Assert.AreEqual(1, session.frameCount);
        }
    }
}
