using System;
using System.Collections;
using System.Text;
using NUnit.Framework;
using OrvelEngine;
using Random = OrvelEngine.Random;

namespace OrvelEngineTests
{
    // Request bodies of forms, byte for byte, and the escaping they use.
    [TestFixture]
    public class WWWFormTests
    {
        static string Ascii(byte[] bytes)
        {
            return Encoding.ASCII.GetString(bytes);
        }

        static string Boundary(WWWForm form)
        {
            string type = (string)form.headers["Content-Type"];
            Assert.IsTrue(type.StartsWith("multipart/form-data; boundary=\""), type);
            return type.Substring("multipart/form-data; boundary=\"".Length, 40);
        }

        [Test]
        public void UrlEscapingAndQEncoding()
        {
            byte[] escaped = WebEscaping.UrlEscapeBytes(new byte[] { 0x61, 0x20, 0x7E, 0x7F, 0xC3, 0xA9, 0x26, 0x0A, 0x2F });
            Assert.AreEqual("a+~%7f%c3%a9%26%0a%2f", Ascii(escaped));
            Assert.AreEqual("caf%c3%a9+au+lait%3f", WebEscaping.UrlEscape("caf\u00e9 au lait?", Encoding.UTF8));
            Assert.AreEqual("caf=C3=A9_=3D=3F_=22x=22", WebEscaping.QEscape("caf\u00e9 =? \"x\"", Encoding.UTF8));
            Assert.IsTrue(WebEscaping.IsSevenBitClean("plain ~ text", Encoding.UTF8));
            Assert.IsFalse(WebEscaping.IsSevenBitClean("tab\there", Encoding.UTF8));
            Assert.IsFalse(WebEscaping.IsSevenBitClean(new byte[] { 0x7F }));
        }

        [Test]
        public void TextFieldsAreUrlEncoded()
        {
            WWWForm empty = new WWWForm();
            Assert.AreEqual(0, empty.data.Length);
            Assert.AreEqual("application/x-www-form-urlencoded", empty.headers["Content-Type"]);

            WWWForm form = new WWWForm();
            form.AddField("name", "Ann Lee");
            form.AddField("score&rank", 42);
            form.AddField("city", "M\u00fcnchen");
            Assert.AreEqual("name=Ann+Lee&score%26rank=42&city=M%c3%bcnchen", Ascii(form.data));
            Assert.AreEqual("application/x-www-form-urlencoded", form.headers["Content-Type"]);
            // A value in its own encoding is escaped from that encoding's bytes.
            WWWForm latin = new WWWForm();
            latin.AddField("c", "\u00fc", Encoding.GetEncoding("iso-8859-1"));
            Assert.AreEqual("c=%fc", Ascii(latin.data));
        }

        [Test]
        public void AMultipartBodyByteForByte()
        {
            WWWForm form = new WWWForm();
            form.AddField("title", "Hi");
            form.AddBinaryData("upload", new byte[] { 1, 2, 3 });
            string b = Boundary(form);
            string expected =
                "\r\n--" + b + "\r\n" +
                "Content-Type: text/plain; charset=\"utf-8\"\r\n" +
                "Content-Disposition: form-data; name=\"title\"\r\n\r\nHi" +
                "\r\n--" + b + "\r\n" +
                "Content-Type: application/octet-stream\r\n" +
                "Content-Disposition: form-data; name=\"upload\"; filename=\"upload.dat\"\r\n\r\n\u0001\u0002\u0003" +
                "\r\n--" + b + "--\r\n";
            Assert.AreEqual(expected, Ascii(form.data));
        }

        [Test]
        public void PngNeedsMoreThanTheSignature()
        {
            byte[] signature = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
            byte[] nine = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0 };
            Assert.IsFalse(WWWForm.IsPng(signature));
            Assert.IsTrue(WWWForm.IsPng(nine));
            WWWForm form = new WWWForm();
            form.AddBinaryData("shot", nine);
            string body = Ascii(form.data);
            StringAssert.Contains("Content-Type: image/png\r\n", body);
            StringAssert.Contains("name=\"shot\"; filename=\"shot.png\"", body);
        }

        [Test]
        public void HostileNamesBecomeEncodedWords()
        {
            WWWForm form = new WWWForm();
            form.AddBinaryData("a\"; filename=\"x", new byte[] { 9 }, "evil\r\nContent-Type: text/html", "text/plain");
            form.AddBinaryData("=?odd", new byte[] { 9 }, "n\u00e4me.txt", "text/plain");
            string body = Ascii(form.data);
            StringAssert.Contains("name=\"=?utf-8?Q?a=22=3B_filename=3D=22x?=\"", body);
            StringAssert.Contains("filename=\"=?utf-8?Q?evil=0D=0AContent-Type=3A_text/html?=\"", body);
            StringAssert.Contains("name=\"=?odd\"".Replace("=?odd", "=?utf-8?Q?=3D=3Fodd?="), body);
            StringAssert.Contains("filename=\"=?utf-8?Q?n=C3=A4me=2Etxt?=\"", body);
            // No line of the body starts a header the names smuggled in.
            Assert.IsFalse(body.Contains("\r\nContent-Type: text/html"));
        }

        [Test]
        public void ContentTypesWithLineBreaksAndNullValuesAreRefused()
        {
            WWWForm form = new WWWForm();
            Assert.Throws<ArgumentException>(() => form.AddBinaryData("f", new byte[] { 1 }, "f.bin", "text/plain\r\nX-Evil: 1"));
            Assert.Throws<ArgumentException>(() => form.AddBinaryData("f", new byte[] { 1 }, "f.bin", "text/plain\nX: 1"));
            Assert.Throws<ArgumentNullException>(() => form.AddField("f", (string)null));
            // Nothing was added: the form still posts as URL-encoded and empty.
            Assert.AreEqual("application/x-www-form-urlencoded", form.headers["Content-Type"]);
            Assert.AreEqual(0, form.data.Length);
            form.AddField("ok", "1");
            Assert.AreEqual("ok=1", Ascii(form.data));
        }

        [Test]
        public void TheBoundaryFollowsTheSharedGenerator()
        {
            Random.seed = 99;
            WWWForm first = new WWWForm();
            first.AddBinaryData("x", new byte[] { 1 });
            Random.seed = 99;
            WWWForm second = new WWWForm();
            second.AddBinaryData("x", new byte[] { 1 });
            string boundary = Boundary(first);
            Assert.AreEqual(boundary, Boundary(second));
            foreach (char c in boundary)
                Assert.IsTrue(char.IsLetterOrDigit(c) && c < 128, boundary);
            WWWForm third = new WWWForm();
            third.AddBinaryData("x", new byte[] { 1 });
            Assert.AreNotEqual(boundary, Boundary(third));
        }
    }
}
