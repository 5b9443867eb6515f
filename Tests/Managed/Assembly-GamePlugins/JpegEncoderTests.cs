using System;
using System.Collections.Generic;
using System.Threading;
using NUnit.Framework;
using OrvelEngine;

namespace OrvelPluginTests
{
    // The managed JPEG encoder: its files decode with the engine's image loader to the source
    // within a tolerance, carry the fixed segment layout, and code partial, flat and busy blocks
    // as baseline JPEG requires.
    [TestFixture]
    public class JpegEncoderTests
    {
        // Colours of a picture given top row first, handed to the encoder bottom row first.
        static JpegPixelSource Source(int width, int height, Func<int, int, Color> topDown)
        {
            Color[] pixels = new Color[width * height];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[x + width * (height - 1 - y)] = topDown(x, y);
            return new JpegPixelSource(width, height, pixels);
        }

        static Color Rgb(int r, int g, int b) { return new Color(r / 255f, g / 255f, b / 255f, 1f); }

        static JpegPixelSource Gradient10()
        {
            return Source(10, 10, (x, y) => Rgb(x * 25, y * 25, 255 - (x + y) * 12));
        }

        // Smooth shading with a few edges and some texture, like a small photo.
        static JpegPixelSource PhotoLike()
        {
            return Source(64, 48, (x, y) =>
            {
                double sky = 120 + 80 * Math.Sin(x * 0.11) * Math.Cos(y * 0.07);
                int r = (int)(y < 20 ? sky * 0.6 : 150 + 40 * Math.Sin(x * 0.5));
                int g = (int)(y < 20 ? sky * 0.8 : 110 + ((x * 7 + y * 13) % 23));
                int b = (int)(y < 20 ? sky : 60 + (x > 40 ? 90 : 0));
                return Rgb(Math.Min(255, Math.Max(0, r)), Math.Min(255, Math.Max(0, g)), Math.Min(255, Math.Max(0, b)));
            });
        }

        static byte[] Encode(JpegPixelSource source, float quality)
        {
            JpegEncoder encoder = new JpegEncoder(source, quality);
            encoder.doEncoding();
            Assert.IsTrue(encoder.isDone);
            return encoder.getBytes();
        }

        // Mean absolute error per channel (0..255) of the decoded file against the source.
        static double[] MeanError(JpegPixelSource source, byte[] jpeg)
        {
            Texture2D texture = new Texture2D(2, 2);
            try
            {
                Assert.IsTrue(texture.LoadImage(jpeg));
                Assert.AreEqual(source.width, texture.width, "the file is no JPEG the decoder takes");
                Assert.AreEqual(source.height, texture.height);
                Color[] decoded = texture.GetPixels();
                double[] sum = new double[3];
                for (int i = 0; i < decoded.Length; ++i)
                {
                    sum[0] += Math.Abs(decoded[i].r - source.pixels[i].r) * 255.0;
                    sum[1] += Math.Abs(decoded[i].g - source.pixels[i].g) * 255.0;
                    sum[2] += Math.Abs(decoded[i].b - source.pixels[i].b) * 255.0;
                }
                for (int c = 0; c < 3; ++c)
                    sum[c] /= decoded.Length;
                return sum;
            }
            finally
            {
                OrvelEngine.Object.DestroyImmediate(texture);
            }
        }

        struct Segment
        {
            public int marker;
            public int start;   // first byte after the length word
            public int length;  // the length word (it counts itself)
        }

        // The segments from SOI up to SOS, and where the entropy-coded data starts and ends (before EOI).
        static List<Segment> Segments(byte[] file, out int scanStart, out int scanEnd)
        {
            Assert.AreEqual(0xFF, file[0]);
            Assert.AreEqual(0xD8, file[1]);
            List<Segment> segments = new List<Segment>();
            int at = 2;
            while (true)
            {
                Assert.AreEqual(0xFF, file[at], "a marker at " + at);
                Segment segment = new Segment();
                segment.marker = file[at + 1];
                segment.length = (file[at + 2] << 8) | file[at + 3];
                segment.start = at + 4;
                segments.Add(segment);
                at += 2 + segment.length;
                if (segment.marker == 0xDA)
                    break;
            }
            scanStart = at;
            scanEnd = file.Length - 2;
            Assert.AreEqual(0xFF, file[file.Length - 2]);
            Assert.AreEqual(0xD9, file[file.Length - 1]);
            return segments;
        }

        static byte[] Scan(byte[] file)
        {
            int start, end;
            Segments(file, out start, out end);
            byte[] scan = new byte[end - start];
            Array.Copy(file, start, scan, 0, scan.Length);
            return scan;
        }

        static readonly object[] Tolerances =
        {
            // picture, quality, largest mean absolute error per channel
            new object[] { "gradient", 30f, 10.0 },
            new object[] { "gradient", 75f, 4.0 },
            new object[] { "gradient", 100f, 1.0 },
            new object[] { "photo", 30f, 7.0 },
            new object[] { "photo", 75f, 5.0 },
            new object[] { "photo", 100f, 1.0 },
        };

        [TestCaseSource("Tolerances")]
        public void TheFileDecodesToTheSourceWithinTheTolerance(string picture, float quality, double tolerance)
        {
            JpegPixelSource source = picture == "gradient" ? Gradient10() : PhotoLike();
            double[] error = MeanError(source, Encode(source, quality));
            Console.WriteLine("JPEG " + picture + " at quality " + quality + ": mean absolute error per channel "
                + error[0].ToString("F2") + ", " + error[1].ToString("F2") + ", " + error[2].ToString("F2"));
            for (int c = 0; c < 3; ++c)
                Assert.LessOrEqual(error[c], tolerance, picture + " at " + quality + ", channel " + c);
        }

        [Test]
        public void ATextureIsEncodedFromItsOwnPixels()
        {
            JpegPixelSource source = PhotoLike();
            Texture2D texture = new Texture2D(2, 2);
            try
            {
                Assert.IsTrue(texture.LoadImage(Encode(source, 100f)));
                JpegEncoder encoder = new JpegEncoder(texture, 100f);
                encoder.doEncoding();
                double[] error = MeanError(source, encoder.getBytes());
                for (int c = 0; c < 3; ++c)
                    Assert.LessOrEqual(error[c], 3.0, "channel " + c);
            }
            finally
            {
                OrvelEngine.Object.DestroyImmediate(texture);
            }
        }

        [Test]
        public void TheSegmentsComeInTheFixedOrderWithTheirLengths()
        {
            JpegPixelSource source = PhotoLike();
            byte[] file = Encode(source, 75f);
            int scanStart, scanEnd;
            List<Segment> segments = Segments(file, out scanStart, out scanEnd);
            int[] markers = { 0xE0, 0xDB, 0xC0, 0xC4, 0xDA };
            int[] lengths = { 16, 132, 17, 418, 12 };
            Assert.AreEqual(markers.Length, segments.Count);
            for (int i = 0; i < markers.Length; ++i)
            {
                Assert.AreEqual(markers[i], segments[i].marker, "segment " + i);
                Assert.AreEqual(lengths[i], segments[i].length, "segment " + i);
            }
            // JFIF 1.1, no units, density 1 x 1, no thumbnail.
            byte[] app0 = { 0x4A, 0x46, 0x49, 0x46, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0 };
            for (int i = 0; i < app0.Length; ++i)
                Assert.AreEqual(app0[i], file[segments[0].start + i], "APP0 byte " + i);
            // Frame: 8 bits, 48 rows, 64 columns, three components without subsampling.
            byte[] frame = { 8, 0, 48, 0, 64, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1 };
            for (int i = 0; i < frame.Length; ++i)
                Assert.AreEqual(frame[i], file[segments[2].start + i], "SOF0 byte " + i);
            byte[] scanHeader = { 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0 };
            for (int i = 0; i < scanHeader.Length; ++i)
                Assert.AreEqual(scanHeader[i], file[segments[4].start + i], "SOS byte " + i);
            // Quality 75 halves the base tables: luminance DC 16 -> 8, chrominance DC 17 -> 9.
            Assert.AreEqual(0, file[segments[1].start]);
            Assert.AreEqual(8, file[segments[1].start + 1]);
            Assert.AreEqual(1, file[segments[1].start + 65]);
            Assert.AreEqual(9, file[segments[1].start + 66]);
            Assert.Greater(scanEnd, scanStart);
        }

        static readonly object[] Qualities =
        {
            new object[] { 0f, 5000 }, new object[] { -20f, 5000 }, new object[] { 1f, 5000 },
            new object[] { 30f, 166 }, new object[] { 49.5f, 101 }, new object[] { 50f, 100 },
            new object[] { 75f, 50 }, new object[] { 100f, 0 }, new object[] { 150f, 0 },
            new object[] { float.NaN, 5000 },
        };

        [TestCaseSource("Qualities")]
        public void TheQualityGivesTheScaleFactor(float quality, int scale)
        {
            Assert.AreEqual(scale, JpegEncoder.ScaleFactorForQuality(quality));
        }

        [Test]
        public void OutOfRangeQualitiesClampTheTables()
        {
            // 150 is 100: every value 1. 0 and below are 1: scale 5000 puts every value at 255.
            foreach (object[] row in new[] { new object[] { 150f, 1 }, new object[] { 0f, 255 }, new object[] { -3f, 255 } })
            {
                JpegEncoder encoder = new JpegEncoder(Gradient10(), (float)row[0]);
                encoder.doEncoding();
                byte[] file = encoder.getBytes();
                int scanStart, scanEnd;
                Segment dqt = Segments(file, out scanStart, out scanEnd)[1];
                for (int i = 0; i < 64; ++i)
                {
                    Assert.AreEqual((int)row[1], file[dqt.start + 1 + i], "luminance " + i + " at " + row[0]);
                    Assert.AreEqual((int)row[1], file[dqt.start + 66 + i], "chrominance " + i + " at " + row[0]);
                }
                CollectionAssert.AreEqual(encoder.QuantisationTable(true), encoder.QuantisationTable(false));
            }
        }

        [Test]
        public void PartialBlocksRepeatTheEdgePixels()
        {
            // One pixel fills its whole block: the same scan as an 8 x 8 block of its colour.
            Color one = Rgb(200, 40, 90);
            CollectionAssert.AreEqual(Scan(Encode(Source(8, 8, (x, y) => one), 75f)),
                Scan(Encode(Source(1, 1, (x, y) => one), 75f)));
            JpegPixelSource single = Source(1, 1, (x, y) => one);
            double[] error = MeanError(single, Encode(single, 90f));
            for (int c = 0; c < 3; ++c)
                Assert.LessOrEqual(error[c], 2.0);

            // 10 x 10 codes four blocks whose samples past the edges repeat the last column and row:
            // the scan of a 16 x 16 picture that repeats them itself.
            Func<int, int, Color> gradient = (x, y) => Rgb(x * 25, y * 25, 255 - (x + y) * 12);
            byte[] small = Scan(Encode(Source(10, 10, gradient), 75f));
            byte[] padded = Scan(Encode(Source(16, 16, (x, y) => gradient(Math.Min(x, 9), Math.Min(y, 9))), 75f));
            CollectionAssert.AreEqual(padded, small);
        }

        [Test]
        public void AFlatBlockCodesOnlyTheEndOfBlock()
        {
            // Mid grey gives all-zero Y, U and V blocks: for each component the DC code of a zero
            // difference and the end of block (luminance 00 1010, chrominance 00 00 twice), then
            // two fill bits of 1: 0010 1000 0000 0011.
            Color grey = Rgb(128, 128, 128);
            CollectionAssert.AreEqual(new byte[] { 0x28, 0x03 }, Scan(Encode(Source(8, 8, (x, y) => grey), 75f)));
        }

        [Test]
        public void ABlockEndingAtTheLastCoefficientHasNoEndOfBlock()
        {
            // A fine checkerboard with every table value 1 leaves the highest frequency non-zero; a
            // stray end-of-block code after it would be read as the next block's DC and garble the
            // rest of the picture.
            JpegPixelSource checker = Source(24, 16, (x, y) => ((x + y) & 1) == 0 ? Rgb(230, 200, 60) : Rgb(20, 60, 200));
            double[] error = MeanError(checker, Encode(checker, 150f));
            for (int c = 0; c < 3; ++c)
                Assert.LessOrEqual(error[c], 3.0, "channel " + c);
        }

        [Test]
        public void EveryFilledFFByteInTheScanIsFollowedByZero()
        {
            int seen = 0;
            foreach (float quality in new[] { 30f, 75f, 100f, 150f })
            {
                byte[] scan = Scan(Encode(PhotoLike(), quality));
                for (int i = 0; i < scan.Length; ++i)
                {
                    if (scan[i] != 0xFF)
                        continue;
                    ++seen;
                    Assert.Less(i + 1, scan.Length, "an FF ends the scan at quality " + quality);
                    Assert.AreEqual(0, scan[i + 1], "byte " + i + " at quality " + quality);
                    ++i;
                }
            }
            Assert.Greater(seen, 0, "no FF byte was written at all");
        }

        [Test]
        public void GetBytesBeforeTheEncodingLogsAndGivesOneZeroByte()
        {
            Assert.AreEqual(43, JpegEncoder.NotDoneMessage.Length);
            JpegEncoder encoder = new JpegEncoder(Gradient10(), 75f);
            using (LogLines log = new LogLines())
            {
                byte[] bytes = encoder.getBytes();
                CollectionAssert.AreEqual(new byte[] { 0 }, bytes);
                Assert.AreEqual(1, log.Count(JpegEncoder.NotDoneMessage));
                Assert.AreEqual(LogType.Error, log.types[log.lines.FindIndex(l => l.Contains(JpegEncoder.NotDoneMessage))]);
            }
        }

        [Test]
        public void ASecondEncodingLogsAndKeepsTheFirstBytes()
        {
            JpegEncoder encoder = new JpegEncoder(Gradient10(), 75f);
            encoder.doEncoding();
            byte[] first = encoder.getBytes();
            using (LogLines log = new LogLines())
            {
                encoder.doEncoding();
                Assert.AreEqual(1, log.lines.Count);
                Assert.AreEqual(LogType.Error, log.types[0]);
            }
            Assert.IsTrue(encoder.isDone);
            CollectionAssert.AreEqual(first, encoder.getBytes());
        }

        [Test]
        public void AnEncodingOnAWorkerThreadHandsItsBytesToThePollingThread()
        {
            byte[] expected = Encode(PhotoLike(), 75f);
            JpegEncoder encoder = new JpegEncoder(PhotoLike(), 75f);
            Exception failure = null;
            Thread worker = new Thread(() =>
            {
                try { encoder.doEncoding(); }
                catch (Exception e) { failure = e; }
            });
            byte[] bytes;
            using (LogLines log = new LogLines())
            {
                worker.Start();
                do
                {
                    bytes = encoder.getBytes();
                    if (bytes.Length == 1)
                        SpinWait.SpinUntil(() => encoder.isDone, 2);  // fewer error lines while waiting
                } while (bytes.Length == 1 && worker.IsAlive);
                worker.Join();
                if (bytes.Length == 1)
                    bytes = encoder.getBytes();
                Assert.AreEqual(log.lines.Count, log.Count(JpegEncoder.NotDoneMessage));
            }
            Assert.IsNull(failure);
            CollectionAssert.AreEqual(expected, bytes);
        }
    }
}
