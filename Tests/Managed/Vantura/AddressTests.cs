using System;
using System.Collections.Generic;
using System.Globalization;
using NUnit.Framework;

namespace VanturaTests
{
    // Request addresses: the building rule, and the parameters of every kind of report in order.
    [TestFixture]
    public class AddressTests
    {
        static VanturaParameters Parameters(params object[] keysAndValues)
        {
            VanturaParameters parameters = new VanturaParameters();
            for (int i = 0; i < keysAndValues.Length; i += 2)
                parameters.Add((string)keysAndValues[i], keysAndValues[i + 1]);
            return parameters;
        }

        // Base, path, parameters, the address expected.
        static readonly object[][] BuildCases = {
            new object[] { "http://h/ev/", "x", Parameters("a", 1, "b", null, "c", "x y&z", "k y", "\u00e9"),
                "http://h/ev/x?a=1&c=x%20y%26z&k%20y=%C3%A9" },
            new object[] { "http://h/e?k=1", "", Parameters("a", 1L, "b", 2.5), "http://h/e?k=1&a=1&b=2.5" },
            new object[] { "http://h/e?", null, Parameters("a", "1"), "http://h/e?&a=1" },
            new object[] { "http://h/", "p", Parameters("a", null, "b", (long?)null), "http://h/p" },
            new object[] { "http://h/", "p", null, "http://h/p" },
            new object[] { null, null, Parameters("=", "?&/"), "?%3D=%3F%26%2F" },
            new object[] { "http://h/", "p", Parameters("g", SexEnum.Female, "o", (short?)3, "n", (int?)null), "http://h/p?g=Female&o=3" },
        };

        [Test]
        public void AddressesAreBuiltInInsertionOrder()
        {
            foreach (object[] entry in BuildCases)
                Assert.AreEqual((string)entry[3], VanturaAddress.Build((string)entry[0], (string)entry[1], (VanturaParameters)entry[2]));
        }

        [Test]
        public void NumbersKeepTheirPointUnderACommaDecimalCulture()
        {
            CultureInfo previous = System.Threading.Thread.CurrentThread.CurrentCulture;
            System.Threading.Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            try
            {
                Assert.AreEqual("B?a=1.5&b=-2.25&c=1234567", VanturaAddress.Build("B", null, Parameters("a", 1.5, "b", -2.25f, "c", 1234567L)));
                Assert.AreEqual("0.5 Gems (Amount)", VanturaValue.FromAmount(0.5, VanturaCurrency.Gems).ToString());
            }
            finally
            {
                System.Threading.Thread.CurrentThread.CurrentCulture = previous;
            }
        }

        [Test]
        public void StoringAKeyAgainKeepsItsPlace()
        {
            VanturaParameters parameters = Parameters("a", 1, "b", 2);
            parameters["a"] = 3;
            parameters.Add("c", 4);
            Assert.AreEqual("B?a=3&b=2&c=4", VanturaAddress.Build("B", null, parameters));
        }

        // Every report kind: the event name and its query after the shared head.
        [Test]
        public void EveryKindCarriesItsParametersInOrder()
        {
            VanturaClock.Set(VanturaScenario.Noon);
            try
            {
                string t = VanturaScenario.LocalMillisecondsText(VanturaScenario.Noon);
                string z = (-(int)TimeZoneInfo.Local.GetUtcOffset(VanturaScenario.Noon).TotalMinutes).ToString(CultureInfo.InvariantCulture);
                VanturaIdentity who = new VanturaIdentity("player 1", "orvelplayer_dev", new VanturaId(-11), 7);
                VanturaIdentity noSession = new VanturaIdentity(null, "orvelplayer_dev", null, 7);
                VanturaId instance = new VanturaId(22);
                EpochTime start = new EpochTime(1000);
                EpochTime pause = new EpochTime(2000);
                string head = "a=7&u=player%201&t=" + t + "&d=orvelplayer_dev&pl=io&ver=2.1.0";

                var cases = new List<KeyValuePair<VanturaEvent, string>> {
                    Case(new SessionStartEvent(who, instance), "sessionStart?" + head + "&s=-11&i=22&z=" + z),
                    Case(new PageEvent(who, instance), "sessionPage?" + head + "&s=-11&i=22&z=" + z),
                    Case(new RunningEvent(who, instance, start, 60000, 3, 4, 9),
                        "sessionRunning?" + head + "&s=-11&i=22&q=3&c=4&k=9&x=0&y=0&m=9&n=60000&b=1000"),
                    Case(new PauseEvent(who, instance, start, 60000, 3, 4, 9),
                        "sessionPause?" + head + "&s=-11&i=22&b=1000&q=3&c=4&k=9&x=0&y=0&m=9&n=60000"),
                    Case(new ResumeEvent(who, instance, pause, start, 3), "sessionResume?" + head + "&s=-11&i=22&b=1000&p=2000&q=3"),
                    Case(new CounterEvent(who, 5, 6, "v"), "counter?" + head + "&sid=-11&o=5&s=6&va=v"),
                    Case(new CounterEvent(who, 5, null, 1.5), "counter?" + head + "&sid=-11&o=5&va=1.5"),
                    Case(new PathEvent(who, null, 2, "x", "y", "z"), "pathStep?" + head + "&sid=-11&s=2&va=x&vb=y&vc=z"),
                    Case(new MessageEvent(who, 8, "hi"), "messageSeen?" + head + "&sid=-11&id=8&va=hi&mk=inbox"),
                    Case(new PurchaseEvent(who, 9, "p", 2, "q"), "purchase?" + head + "&sid=-11&id=9&va=p&vb=2&vc=q"),
                    Case(new ScoreEvent(who, 10, 300), "score?" + head + "&sid=-11&id=10&va=300"),
                    Case(new TimingEvent(who, 11, 2.25), "timing?" + head + "&sid=-11&s=11&b=2.25"),
                    Case(new StateEvent(who, 12, "on"), "stateChange?" + head + "&sid=-11&s=12&va=on"),
                    Case(new SmallEvent(who, 13, VanturaTradeKind.Spent,
                        new[] { VanturaValue.FromAmount(0.5, VanturaCurrency.Gems), VanturaValue.FromKind(2, "apple") }, "v", 4, "w"),
                        "trade?" + head + "&sid=-11&b=13&tk=Spent&e0t=Gems&e0a=0.5&e0k=a&e1t=apple&e1a=2&e1k=n&i=v&nc=4&lv=w"),
                    Case(new SmallEvent(who, 13, VanturaTradeKind.Earned, null, null, null, "w"),
                        "trade?" + head + "&sid=-11&b=13&tk=Earned&lv=w"),
                    Case(new UserInfoEvent(who, "Ann", null, SexEnum.Female, (short)33, "c", null, null, 1700000000000L),
                        "userInfo?" + head + "&sid=-11&ui=user&nm=Ann&sx=Female&ag=33&c1=c&it=1700000000000"),
                    Case(new UserInfoEvent(who, null, null, null, null, null, null, null, 5L), "userInfo?" + head + "&sid=-11&ui=user&it=5"),
                    Case(new UserInfoEvent(who, "abc123"), "userInfo?" + head + "&sid=-11&ui=user&token=abc123"),
                    Case(new FrameRequest(noSession, "fr 1", 640, 960),
                        "frame?a=7&t=" + t + "&d=orvelplayer_dev&pl=io&ver=2.1.0&f=fr%201&c=640&n=960"),
                };
                List<string> wrong = new List<string>();
                foreach (KeyValuePair<VanturaEvent, string> entry in cases)
                {
                    string built = VanturaAddress.Build("B/", entry.Key.EventName, entry.Key.parameters);
                    if (built != "B/" + entry.Value)
                        wrong.Add(built + "\n   expected B/" + entry.Value);
                }
                Assert.IsEmpty(wrong, string.Join("\n", wrong.ToArray()));
            }
            finally
            {
                VanturaClock.FollowSystemClock();
            }
        }

        static KeyValuePair<VanturaEvent, string> Case(VanturaEvent report, string expected)
        {
            return new KeyValuePair<VanturaEvent, string>(report, expected);
        }

        // Where each kind goes and whether a failure is retried.
        [Test]
        public void OnlyTheFrameRequestIsAMessagingRequestWithoutRetry()
        {
            VanturaIdentity who = new VanturaIdentity("u", "d", new VanturaId(1), 1);
            VanturaEvent frame = new FrameRequest(who, "f", 1, 2);
            Assert.IsFalse(frame.IsEvent || frame.RetryWhenFailed || frame.IncludeSessionId);
            Assert.IsFalse(frame.parameters.ContainsKey(VanturaTexts.ExplicitSessionIdKey));
            foreach (VanturaEvent report in new VanturaEvent[] { new ScoreEvent(who, 1, 1), new PageEvent(who, new VanturaId(2)) })
                Assert.IsTrue(report.IsEvent && report.RetryWhenFailed && report.IncludeSessionId, report.EventName);
        }

        [Test]
        public void IdsMadeInOneTickDiffer()
        {
            HashSet<long> seen = new HashSet<long>();
            for (int i = 0; i < 2000; ++i)
                Assert.IsTrue(seen.Add(VanturaId.New().value), "repeated id after " + i);
            Assert.AreEqual("-42", new VanturaId(-42).ToString());
            Assert.IsNull(VanturaId.Parse("12x"));
            Assert.AreEqual(9223372036854775807L, VanturaId.Parse("9223372036854775807").value);
        }
    }
}
