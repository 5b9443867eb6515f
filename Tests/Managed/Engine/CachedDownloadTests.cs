using System.Runtime.CompilerServices;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // Asset bundles made in code by the runner.
    static class BundleProbe
    {
        // A stored streamed file of one serialized file holding an asset bundle of that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern byte[] MakeBundleBytes(string name);

        // Unloads every loaded bundle with its objects; how many there were.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int UnloadBundles();
    }

    // Bundles through the download cache from the runner's loopback server, which counts the
    // requests it answers: the first load downloads and fills the cache, a later one of the same
    // version is served from the cache without a request, another version downloads again.
    [TestFixture]
    public class CachedDownloadTests
    {
        string m_Url;

        [SetUp]
        public void StartServer()
        {
            // The cache outlives the run and a port may come again: a path of its own for every
            // test keeps the cache without this address at the start.
            string path = "/crate-" + System.Guid.NewGuid().ToString("N") + ".orvel3d";
            m_Url = "http://127.0.0.1:" + HttpProbe.StartHttpServer() + path;
            HttpProbe.SetHttpAnswer(path, 200, new[] { "Content-Type", "application/octet-stream" },
                BundleProbe.MakeBundleBytes("cachedcrate"), 0, false);
        }

        [TearDown]
        public void StopServer()
        {
            BundleProbe.UnloadBundles();
            HttpProbe.StopHttpServer();
        }

        // The bundle's stream is made ready by the player loop's frames.
        static void Pump(WWW www)
        {
            HttpProbe.PumpUntil(() => www.isDone, () => EngineProbe.RunFrames(1, 0.02f));
        }

        static AssetBundle LoadedBundle(WWW www)
        {
            Pump(www);
            Assert.IsNull(www.error, www.error);
            AssetBundle bundle = www.assetBundle;
            Assert.IsNotNull(bundle);
            Assert.AreEqual("cachedcrate", bundle.name);
            return bundle;
        }

        [Test]
        public void TheFirstLoadDownloadsAndLaterOnesComeFromTheCache()
        {
            using (WWW first = WWW.LoadFromCacheOrDownload(m_Url, 3))
            {
                LoadedBundle(first);
                Assert.AreEqual(1, HttpProbe.HttpRequestCount());
                Assert.AreSame(first.assetBundle, first.assetBundle, "the same bundle on every read");
            }
            BundleProbe.UnloadBundles();

            // No network: the server would count a request.
            for (int again = 0; again < 2; ++again)
            {
                using (WWW cached = WWW.LoadFromCacheOrDownload(m_Url, 3))
                {
                    Assert.IsTrue(cached.isDone, "served before the first poll");
                    LoadedBundle(cached);
                }
                BundleProbe.UnloadBundles();
                Assert.AreEqual(1, HttpProbe.HttpRequestCount());
            }

            // Another version is not in the cache.
            using (WWW newer = WWW.LoadFromCacheOrDownload(m_Url, 4, 0u))
                LoadedBundle(newer);
            Assert.AreEqual(2, HttpProbe.HttpRequestCount());
        }

        [Test]
        public void ItsBytesAreNotForScripts()
        {
            using (WWW www = WWW.LoadFromCacheOrDownload(m_Url, 1))
            using (LogRecorder log = new LogRecorder())
            {
                Pump(www);
                Assert.IsNull(www.bytes);
                Assert.IsTrue(log.Has("WWWCached data can only be accessed using the assetBundle property!", LogType.Error));
                Assert.IsNotNull(www.assetBundle);
            }
        }

        [Test]
        public void AFailedDownloadHasNoBundleAndCachesNothing()
        {
            string missing = m_Url.Replace("crate", "missing");
            HttpProbe.SetHttpAnswer(new System.Uri(missing).AbsolutePath, 404, null, new byte[0], 0, false);
            for (int attempt = 1; attempt <= 2; ++attempt)
                using (WWW www = WWW.LoadFromCacheOrDownload(missing, 1))
                {
                    HttpProbe.PumpUntil(() => www.isDone);
                    Assert.IsNotNull(www.error);
                    Assert.IsNull(www.assetBundle);
                    Assert.AreEqual(attempt, HttpProbe.HttpRequestCount(), "each attempt asks the server");
                }
        }
    }
}
