using System.Collections.Generic;
using NUnit.Framework;

namespace VanturaTests
{
    // The client's fixed texts against the greatest lengths the service and the client allow them.
    [TestFixture]
    public class TextsTests
    {
        static readonly object[][] Limits = {
            new object[] { VanturaTexts.ApplicationIdKey, 1 }, new object[] { VanturaTexts.UserIdKey, 1 },
            new object[] { VanturaTexts.TimeKey, 1 }, new object[] { VanturaTexts.DefaultUserKey, 1 },
            new object[] { VanturaTexts.PlatformKey, 4 }, new object[] { VanturaTexts.PlatformMarker, 2 },
            new object[] { VanturaTexts.VersionKey, 4 }, new object[] { VanturaTexts.SessionIdKey, 1 },
            new object[] { VanturaTexts.ExplicitSessionIdKey, 3 }, new object[] { VanturaTexts.InstanceKey, 1 },
            new object[] { VanturaTexts.TimeZoneKey, 1 }, new object[] { VanturaTexts.SequenceKey, 1 },
            new object[] { VanturaTexts.ClickKey, 1 }, new object[] { VanturaTexts.TotalClickKey, 1 },
            new object[] { VanturaTexts.FirstZeroKey, 1 }, new object[] { VanturaTexts.SecondZeroKey, 1 },
            new object[] { VanturaTexts.ModeKey, 1 }, new object[] { VanturaTexts.IntervalKey, 1 },
            new object[] { VanturaTexts.StartKey, 1 }, new object[] { VanturaTexts.PauseKey, 1 },
            new object[] { VanturaTexts.SessionStartName, 12 }, new object[] { VanturaTexts.PageName, 11 },
            new object[] { VanturaTexts.RunningName, 14 }, new object[] { VanturaTexts.PauseName, 12 },
            new object[] { VanturaTexts.ResumeName, 13 }, new object[] { VanturaTexts.CounterName, 11 },
            new object[] { VanturaTexts.CounterIdKey, 1 }, new object[] { VanturaTexts.ValueKey, 2 },
            new object[] { VanturaTexts.PathName, 13 }, new object[] { VanturaTexts.SecondValueKey, 2 },
            new object[] { VanturaTexts.ThirdValueKey, 2 }, new object[] { VanturaTexts.MessageName, 22 },
            new object[] { VanturaTexts.MessageIdKey, 2 }, new object[] { VanturaTexts.MessageKindKey, 2 },
            new object[] { VanturaTexts.MessageKind, 8 }, new object[] { VanturaTexts.PurchaseName, 18 },
            new object[] { VanturaTexts.ScoreName, 13 }, new object[] { VanturaTexts.TimingName, 14 },
            new object[] { VanturaTexts.StateName, 16 }, new object[] { VanturaTexts.SmallEventName, 15 },
            new object[] { VanturaTexts.SmallKindKey, 2 }, new object[] { VanturaTexts.ElementTextFormat, 5 },
            new object[] { VanturaTexts.ElementAmountFormat, 5 }, new object[] { VanturaTexts.ElementKindFormat, 5 },
            new object[] { VanturaTexts.SmallCountKey, 2 }, new object[] { VanturaTexts.SmallLastKey, 2 },
            new object[] { VanturaTexts.UserInfoName, 12 }, new object[] { VanturaTexts.UserInfoMarkerKey, 2 },
            new object[] { VanturaTexts.UserInfoMarker, 6 }, new object[] { VanturaTexts.TokenKey, 7 },
            new object[] { VanturaTexts.ValueTextFormat, 58 }, new object[] { VanturaTexts.FrameRequestName, 7 },
            new object[] { VanturaTexts.FrameIdKey, 1 }, new object[] { VanturaTexts.QueryMarker, 1 },
            new object[] { VanturaTexts.PairSeparator, 1 }, new object[] { VanturaTexts.ParameterFormat, 10 },
            new object[] { VanturaTexts.LastReportKey, 20 }, new object[] { VanturaTexts.SessionIdStorageKey, 20 },
            new object[] { VanturaTexts.DeviceUuidKey, 20 }, new object[] { VanturaTexts.QueueStorageKey, 29 },
            new object[] { VanturaTexts.UserIdPrefix, 12 }, new object[] { VanturaTexts.EpochTimeFormat, 2 },
            new object[] { VanturaTexts.IdFormat, 1 }, new object[] { VanturaTexts.PushBridgeObjectName, 20 },
            new object[] { VanturaTexts.HeartbeatMethod, 10 }, new object[] { VanturaTexts.LogPrefixFormat, 19 },
            new object[] { VanturaTexts.SecondSessionWarning, 83 }, new object[] { VanturaTexts.MinutesSinceReport, 41 },
            new object[] { VanturaTexts.QuitLine, 19 }, new object[] { VanturaTexts.TokenUpdated, 31 },
            new object[] { VanturaTexts.PushClicked, 41 },
            new object[] { VanturaTexts.FrameNoText, 4 }, new object[] { VanturaTexts.FrameLandscapeText, 9 },
            new object[] { VanturaTexts.FramePortraitText, 8 }, new object[] { VanturaTexts.FrameBackgroundPrefix, 11 },
            new object[] { VanturaTexts.FrameAdPrefix, 3 }, new object[] { VanturaTexts.FrameClosePrefix, 6 },
            new object[] { VanturaTexts.FrameAttachMethod, 10 }, new object[] { VanturaTexts.FrameMessageAction, 3 },
            new object[] { VanturaTexts.FrameAllowedAction, 3 }, new object[] { VanturaTexts.FrameCallSuffix, 2 },
            new object[] { VanturaTexts.FrameReceiverSeparator, 1 }, new object[] { VanturaTexts.FrameDefaultReceiver, 10 },
            new object[] { VanturaTexts.FrameClickFormat, 14 }, new object[] { VanturaTexts.FrameResultFormat, 8 },
        };

        [Test]
        public void FixedTextsKeepTheirLengths()
        {
            List<string> tooLong = new List<string>();
            foreach (object[] limit in Limits)
            {
                string text = (string)limit[0];
                if (string.IsNullOrEmpty(text) || text.Length > (int)limit[1])
                    tooLong.Add("\"" + text + "\" > " + limit[1]);
            }
            Assert.IsEmpty(tooLong, string.Join(", ", tooLong.ToArray()));
        }

        // The definition's keys are one character each, and those of one object differ.
        [Test]
        public void TheFrameDefinitionsKeysAreSingleCharactersDistinctPerObject()
        {
            string[][] objects = {
                new[] { VanturaTexts.FrameAdsKey, VanturaTexts.FrameLocationKey, VanturaTexts.FrameBackgroundKey,
                    VanturaTexts.FrameCloseKey, VanturaTexts.FrameExpirationKey, VanturaTexts.FrameNoteKey },
                new[] { VanturaTexts.FrameTargetKey, VanturaTexts.FrameImageKey, VanturaTexts.FramePreClickKey,
                    VanturaTexts.FramePostClickKey, VanturaTexts.FrameImpressionKey, VanturaTexts.FrameCloseAddressKey },
                new[] { VanturaTexts.FrameImageKey, VanturaTexts.FrameOrientationKey, VanturaTexts.FramePortraitOffsetKey,
                    VanturaTexts.FrameLandscapeOffsetKey, VanturaTexts.FrameHeightKey, VanturaTexts.FrameWidthKey },
                new[] { VanturaTexts.FrameXKey, VanturaTexts.FrameYKey, VanturaTexts.FrameHeightKey, VanturaTexts.FrameWidthKey,
                    VanturaTexts.FrameImageKey },
            };
            foreach (string[] keys in objects)
            {
                HashSet<string> seen = new HashSet<string>();
                foreach (string key in keys)
                    Assert.IsTrue(key.Length == 1 && seen.Add(key), key);
            }
        }

        // Keys of one report must differ, or a later value would overwrite an earlier one.
        [Test]
        public void TheLargeEventsKeysAreDistinct()
        {
            HashSet<string> keys = new HashSet<string> { VanturaTexts.UserInfoMarkerKey, VanturaTexts.ExplicitSessionIdKey,
                VanturaTexts.ApplicationIdKey, VanturaTexts.UserIdKey, VanturaTexts.TimeKey, VanturaTexts.DefaultUserKey,
                VanturaTexts.PlatformKey, VanturaTexts.VersionKey };
            foreach (string key in VanturaTexts.LargeEventKeys)
                Assert.IsTrue(keys.Add(key) && key.Length <= 2, key);
            Assert.AreEqual(8, VanturaTexts.LargeEventKeys.Length);
        }
    }
}
