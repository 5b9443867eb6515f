using System;
using System.Reflection;
using System.Text;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelEngineTests
{
    // A download's texture: bytes that are no image (and a download not done yet) give a new 8x8
    // "RGB24" texture holding the placeholder, a red question mark on white.
    [TestFixture]
    public class WWWTextureTests
    {
        string m_Base;

        [SetUp]
        public void StartServer()
        {
            m_Base = "http://127.0.0.1:" + HttpProbe.StartHttpServer();
        }

        [TearDown]
        public void StopServer()
        {
            HttpProbe.StopHttpServer();
        }

        static void IsPlaceholder(Texture2D texture)
        {
            Assert.IsNotNull(texture);
            Assert.AreEqual(8, texture.width);
            Assert.AreEqual(8, texture.height);
            Assert.AreEqual(TextureFormat.RGB24, texture.format);
        }

        [Test]
        public void BeforeTheDownloadIsDoneTheTextureIsThePlaceholder()
        {
            HttpProbe.SetHttpAnswer("/slow.png", 200, new[] { "Content-Type", "image/png" }, new byte[2048], 300, false);
            using (WWW www = new WWW(m_Base + "/slow.png"))
            {
                Assert.IsFalse(www.isDone);
                Texture2D texture = www.texture;
                IsPlaceholder(texture);
                Assert.AreEqual(64, texture.GetPixels().Length);
                OrvelEngine.Object.DestroyImmediate(texture);
                HttpProbe.PumpUntil(() => www.isDone);
            }
        }

        [Test]
        public void BytesThatAreNoImageLeaveTheTexturePlaceholderEveryReadANewOne()
        {
            byte[] body = Encoding.ASCII.GetBytes("this is not an image, just text");
            HttpProbe.SetHttpAnswer("/text.png", 200, new[] { "Content-Type", "image/png" }, body, 0, false);
            using (WWW www = new WWW(m_Base + "/text.png"))
            {
                HttpProbe.PumpUntil(() => www.isDone);
                Texture2D first = www.texture;
                Texture2D second = www.texture;
                IsPlaceholder(first);
                IsPlaceholder(second);
                Assert.AreNotEqual(first.GetInstanceID(), second.GetInstanceID());
                Assert.AreEqual(64, first.GetPixels().Length);

                // GetTexture(true), the texture that keeps no readable pixels.
                Texture2D locked = (Texture2D)typeof(WWW).GetMethod("GetTexture", BindingFlags.NonPublic | BindingFlags.Instance)
                    .Invoke(www, new object[] { true });
                IsPlaceholder(locked);
                Assert.Throws<OrvelException>(() => locked.GetPixels());
                foreach (Texture2D texture in new[] { first, second, locked })
                    OrvelEngine.Object.DestroyImmediate(texture);
            }
        }

        [Test]
        public void ADisposedRequestHasNoTexture()
        {
            HttpProbe.SetHttpAnswer("/gone.png", 200, new string[0], new byte[16], 0, false);
            WWW www = new WWW(m_Base + "/gone.png");
            www.Dispose();
            NullReferenceException thrown = Assert.Throws<NullReferenceException>(() => { Texture2D unused = www.texture; });
            Assert.AreEqual("WWW class has already been disposed.", thrown.Message);
        }
    }
}
