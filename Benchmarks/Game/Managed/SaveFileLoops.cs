using System;
using System.IO;
using System.Text;

namespace GameBenchmarks
{
    // The save file against the plain file operations it is built on, timed here (best of the
    // rounds) so the figures hold the managed work only.
    public static class SaveFileLoops
    {
        const int Entries = 300;

        static KeyValueFile MakeDocument(string path)
        {
            KeyValueFile doc = new KeyValueFile(path);
            for (int i = 0; i < Entries; ++i)
            {
                switch (i % 4)
                {
                    case 0: doc.SetInt("level_" + i + "_score", i * 1013); break;
                    case 1: doc.SetFloat("level_" + i + "_time", i * 1.37f); break;
                    case 2: doc.SetBool("level_" + i + "_done", (i & 8) != 0); break;
                    default: doc.Set("level_" + i + "_name", "Aisle <" + i + "> fresh\\produce"); break;
                }
            }
            return doc;
        }

        // Forced Save of a 300-entry document, and writing its bytes once with the same flush:
        // { save ns, write ns, bytes, serialising alone ns }.
        public static double[] SaveAgainstWrite(string folder, int rounds)
        {
            string path = Path.Combine(folder, "bench-save.dat");
            string plain = Path.Combine(folder, "bench-plain.dat");
            KeyValueFile doc = MakeDocument(path);
            doc.Save(true);
            byte[] bytes = File.ReadAllBytes(path);
            double save = LoopTiming.Best(() => doc.Save(true), rounds);
            double write = LoopTiming.Best(() =>
            {
                using (FileStream stream = new FileStream(plain, FileMode.Create, FileAccess.Write, FileShare.None))
                {
                    stream.Write(bytes, 0, bytes.Length);
                    stream.Flush(true);
                }
            }, rounds);
            double serialise = LoopTiming.Best(() => doc.Serialise(), rounds);
            return new double[] { save, write, bytes.Length, serialise };
        }

        // Opening the document, and reading its bytes and splitting them at the separators once:
        // { open ns, read ns }.
        public static double[] OpenAgainstRead(string folder, int rounds)
        {
            string path = Path.Combine(folder, "bench-save.dat");
            MakeDocument(path).Save(true);
            int seen = 0;
            double open = LoopTiming.Best(() => { seen += new KeyValueFile(path).entries.Count; }, rounds);
            string[] entrySeparator = { KeyValueFile.EntrySeparator };
            string[] fieldSeparator = { KeyValueFile.FieldSeparator };
            double read = LoopTiming.Best(() =>
            {
                string line = Encoding.UTF8.GetString(File.ReadAllBytes(path));
                foreach (string piece in line.Split(entrySeparator, StringSplitOptions.None))
                    seen += piece.Split(fieldSeparator, StringSplitOptions.None).Length;
            }, rounds);
            return seen > 0 ? new double[] { open, read } : null;
        }
    }
}
