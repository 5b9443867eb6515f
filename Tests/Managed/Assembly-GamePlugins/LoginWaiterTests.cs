using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelPluginTests
{
    // Operations that need a session, made while logged out, over the native stand-in: the login,
    // the publish permission when it is missing, then the operation itself.
    [TestFixture]
    public class LoginWaiterTests : PluginFixture
    {
        const string IsLoggedIn = "_facebookIsLoggedIn()";
        const string Login = "_facebookLoginWithRequestedPermissions(\"\", null)";
        const string Permissions = "_facebookGetSessionPermissions()";
        const string Reauthorize = "_facebookReauthorizeWithPublishPermissions(\"publish_actions,publish_stream\", i30)";
        const string Post = "_facebookGraphRequest(\"me/feed\", \"POST\", \"{\\\"message\\\":\\\"hi\\\"}\")";

        protected override void Started()
        {
            RestKitManagerBase.initialize(typeof(FacebookManager));
            FacebookBinding.isLoggedIn();
            ServicePluginProbe.ClearJournal();
        }

        static void GraphPost()
        {
            FacebookBinding.graphRequest("me/feed", "POST", new Dictionary<string, object> { { "message", "hi" } });
        }

        // The journal after each frame, as one line per frame.
        static string[] JournalByFrame(int frames)
        {
            List<string> seen = new List<string>();
            int taken = 0;
            for (int i = 0; i <= frames; ++i)
            {
                if (i > 0)
                    Frames(1);
                string[] journal = Journal();
                seen.Add(string.Join(" ", journal, taken, journal.Length - taken));
                taken = journal.Length;
            }
            return seen.ToArray();
        }

        [Test]
        public void AMissingPublishPermissionIsAskedForBeforeTheRequest()
        {
            ServicePluginProbe.ScriptSocialLogin("T1", "[\"email\"]");
            ServicePluginProbe.ScriptSocialReauthorization(true);
            GraphPost();
            Assert.AreEqual(new[]
            {
                IsLoggedIn + " " + Login,
                // The grant is answered while the frame's messages are delivered.
                "_facebookGetFacebookAccessToken() " + Permissions + " " + Reauthorize + " " + Post,
                "",
            }, JournalByFrame(2));
            Assert.AreEqual("T1", FacebookGraphClient.instance.accessToken);
            Assert.IsNull(FacebookSessionWaiter.newest);
        }

        [Test]
        public void WithThePermissionGrantedTheRequestFollowsTheSessionAtOnce()
        {
            ServicePluginProbe.ScriptSocialLogin("T2", "[\"publish_stream\"]");
            GraphPost();
            Assert.AreEqual(new[] { IsLoggedIn + " " + Login, "_facebookGetFacebookAccessToken() " + Permissions + " " + Post, "" },
                JournalByFrame(2));
        }

        [Test]
        public void ADialogNeedsOnlyTheLogin()
        {
            ServicePluginProbe.ScriptSocialLogin("T3", "[]");
            FacebookBinding.showDialog("feed", new Dictionary<string, string> { { "to", "me" } });
            Assert.AreEqual(new[]
            {
                IsLoggedIn + " " + Login,
                "_facebookGetFacebookAccessToken() _facebookShowDialog(\"feed\", \"{\\\"to\\\":\\\"me\\\"}\")",
            }, JournalByFrame(1));
        }

        [Test]
        public void LoggedInTheRequestCrossesAtOnce()
        {
            ServicePluginProbe.ScriptSocialSession("T4", "[]");
            GraphPost();
            Assert.AreEqual(new[] { IsLoggedIn, Post }, Journal());
        }

        [Test]
        public void AFailedLoginDropsTheActionAndItsHandlers()
        {
            GraphPost();
            Assert.IsNotNull(FacebookSessionWaiter.newest);
            Frames(1);  // the stand-in's loginFailed
            Assert.IsNull(FacebookSessionWaiter.newest);
            ServicePluginProbe.ClearJournal();
            // A later session or grant finds no waiter listening.
            ServicePluginProbe.ScriptSocialSession("T5", "[\"publish_stream\"]");
            ServicePluginProbe.InjectMessage("FacebookManager", "sessionOpened", "T5");
            ServicePluginProbe.InjectMessage("FacebookManager", "reauthorizationSucceeded", "");
            Frames(1);
            Assert.AreEqual(new[] { "_facebookGetFacebookAccessToken()" }, Journal());
        }

        [Test]
        public void ARefusedPermissionDropsTheRequest()
        {
            ServicePluginProbe.ScriptSocialLogin("T6", "[]");
            GraphPost();
            string[] frames = JournalByFrame(3);
            Assert.AreEqual(Reauthorize, frames[1].Substring(frames[1].Length - Reauthorize.Length));
            Assert.AreEqual("", frames[2], "the reauthorization failed: nothing follows");
            Assert.IsNull(FacebookSessionWaiter.newest);
        }
    }
}
