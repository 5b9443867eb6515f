// The two sides of the REST client benchmark: 100 GET requests one after another through
// RestKitClient (each completion starts the next), and the same 100 through WWW in one coroutine.
using System.Collections;
using OrvelEngine;

namespace RestClientBenchmarks
{
    public class RequestLoops : MonoBehaviour
    {
        public const int Requests = 100;

        static RestKitClient s_Client;
        static string s_Base;
        static int s_Done;
        static int s_Failed;

        // The client runs its coroutines on `host`, made by the benchmark.
        public static void Prepare(string baseUrl, CoroutineSurrogate host)
        {
            s_Base = baseUrl;
            s_Client = new RestKitClient();
            s_Client.baseUrl = baseUrl;
            s_Client.surrogate = host;
        }

        // Requests finished so far, or -1 when one failed.
        public static int Done()
        {
            return s_Failed > 0 ? -1 : s_Done;
        }

        public static void Reset()
        {
            s_Done = 0;
            s_Failed = 0;
        }

        static void Next(int index)
        {
            s_Client.get("item", null, (error, result) =>
            {
                if (error != null || !(result is IDictionary))
                    ++s_Failed;
                ++s_Done;
                if (index + 1 < Requests)
                    Next(index + 1);
            });
        }

        public static void StartClientRequests()
        {
            Reset();
            Next(0);
        }

        public IEnumerator FetchAll()
        {
            for (int i = 0; i < Requests; ++i)
            {
                using (WWW www = new WWW(s_Base + "item"))
                {
                    yield return www;
                    if (www.error != null || www.text.Length == 0)
                        ++s_Failed;
                    ++s_Done;
                }
            }
        }
    }
}
