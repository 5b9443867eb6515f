using System.Collections.Generic;
using System.Globalization;
using System.Text;

namespace GameBenchmarks
{
    // A graph answer listing friends, decoded by the REST kit's codec alone, and decoded then read
    // friend by friend through the social network's parser, timed here (best of the rounds).
    public static class FriendLoops
    {
        // The answer to the friends request: every third friend plays, each with a picture and a
        // score list holding another application's entry before the game's own.
        public static string Answer(int count, string applicationId)
        {
            StringBuilder text = new StringBuilder("{\"data\":[");
            for (int i = 0; i < count; ++i)
            {
                if (i > 0)
                    text.Append(',');
                string n = i.ToString(CultureInfo.InvariantCulture);
                text.Append("{\"id\":\"10000").Append(n).Append("\",\"name\":\"Friend ").Append(n).Append('"');
                if (i % 3 == 0)
                    text.Append(",\"installed\":true");
                text.Append(",\"picture\":{\"data\":{\"url\":\"http://127.0.0.1/pictures/").Append(n)
                    .Append(".jpg\",\"is_silhouette\":").Append(i % 7 == 0 ? "true" : "false").Append("}}");
                text.Append(",\"scores\":{\"data\":[{\"score\":5,\"application\":{\"id\":\"other\"}},{\"score\":")
                    .Append((i * 37 % 100000).ToString(CultureInfo.InvariantCulture)).Append(",\"application\":{\"id\":\"")
                    .Append(applicationId).Append("\"}}]}}");
            }
            return text.Append("]}").ToString();
        }

        // { decode ns, decode-and-parse ns, friends read, playing friends, score sum }.
        public static double[] ParseAgainstDecode(int count, int rounds)
        {
            string answer = Answer(count, FacebookControl.applicationId ?? "");
            int read = 0, playing = 0;
            long scores = 0;
            double decode = LoopTiming.Best(() => { if (RestKitJson.decode(answer) == null) read = -1; }, rounds);
            double parse = LoopTiming.Best(() =>
            {
                read = playing = 0;
                scores = 0;
                IDictionary<string, object> values = RestKitJson.decode(answer) as IDictionary<string, object>;
                object listed;
                List<object> entries = values != null && values.TryGetValue(FacebookControl.ListKey, out listed) ? listed as List<object> : null;
                if (entries == null)
                    return;
                foreach (object entry in entries)
                {
                    Friend friend = FacebookControl.ParseFriend(entry as IDictionary<string, object>);
                    if (friend == null)
                        continue;
                    ++read;
                    if (friend.installed)
                        ++playing;
                    scores += friend.score;
                }
            }, rounds);
            return new double[] { decode, parse, read, playing, scores };
        }
    }
}
