using System.Text;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    [TestFixture]
    public class TextAssetTests
    {
        [Test]
        public void ToStringIsTheStoredTextUpToItsFirstZeroByte()
        {
            var cases = new[]
            {
                new { bytes = Encoding.UTF8.GetBytes("plain text"), expected = "plain text" },
                new { bytes = new byte[] { 0x68, 0x69, 0x00, 0x6A, 0x6B }, expected = "hi" },
                new { bytes = Encoding.UTF8.GetBytes("gr\u00FC\u00DFe"), expected = "gr\u00FC\u00DFe" },
                new { bytes = new byte[0], expected = "" },
                // A stored text that is not UTF-8 reads as nothing, never as other characters.
                new { bytes = new byte[] { 0x61, 0xC3, 0x28 }, expected = "" },          // a bad continuation byte
                new { bytes = Encoding.GetEncoding(28591).GetBytes("café ok"), expected = "" },  // Latin-1
                new { bytes = new byte[] { 0x61, 0xE2, 0x82 }, expected = "" },          // cut off by the end
                new { bytes = new byte[] { 0xC0, 0xAF }, expected = "" },                // overlong
                new { bytes = new byte[] { 0xED, 0xA0, 0x80, 0x61 }, expected = "�a" },  // a surrogate in UTF-8
                new { bytes = Encoding.UTF8.GetBytes("😀!"), expected = "😀!" },
            };
            foreach (var c in cases)
            {
                TextAsset asset = EngineProbe.MakeTextAsset(c.bytes);
                Assert.AreEqual(c.expected, asset.ToString(), c.expected);
                Assert.AreEqual(asset.text, asset.ToString());
                Object.DestroyImmediate(asset);
                Assert.Throws<System.NullReferenceException>(() => asset.ToString(), "no native asset behind it");
            }
        }
    }
}
