// Script of the web-request benchmark: a coroutine that fetches one URL through WWW and notes the
// length of what arrived.
using System.Collections;
using OrvelEngine;

namespace EngineBenchmarks
{
    public class WebFetcher : MonoBehaviour
    {
        static string s_Url;
        static int s_Received = -1;

        public static void Prepare(string url)
        {
            s_Url = url;
            s_Received = -1;
        }

        // -1 while the fetch runs; then the body's length, or -2 when the request failed.
        public static int Received()
        {
            return s_Received;
        }

        public IEnumerator Fetch()
        {
            using (WWW www = new WWW(s_Url))
            {
                yield return www;
                s_Received = www.error == null ? www.bytes.Length : -2;
            }
        }
    }
}
