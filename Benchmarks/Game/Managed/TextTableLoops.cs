using System;
using System.Collections.Generic;
using System.Text;
using OrvelEngine;

namespace GameBenchmarks
{
    // The text table's lookups and a language switch, timed here (best of the rounds).
    public static class TextTableLoops
    {
        const int Entries = 2000;
        const int Keys = 1000;
        static int s_Components = 500;

        static LanguageSheet s_Sheet;
        static string[] s_Keys;
        static readonly List<GameObject> s_Objects = new List<GameObject>();
        static byte[] s_First, s_Second;

        // The localised texts the language switch applies to (a brief run takes fewer); before the
        // switch's first call.
        public static void Sizes(int components)
        {
            s_Components = components;
        }

        // A sheet document of `entries` texts keyed "key.<i>", with one style per tenth key.
        public static byte[] Document(string language, int entries)
        {
            StringBuilder d = new StringBuilder();
            d.Append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sheet><name>").Append(language.ToLowerInvariant())
                .Append("</name><language>").Append(language).Append("</language><font>Bench</font><filler></filler><texts>");
            for (int i = 0; i < entries; ++i)
                d.Append("<text><key>key.").Append(i).Append("</key><value>").Append(language).Append(" text number ").Append(i)
                    .Append("[br]second line</value><flag>false</flag></text>");
            d.Append("</texts><images /><textures /><styles>");
            for (int i = 0; i < entries; i += 10)
                d.Append("<style><name>key.").Append(i).Append("</name><font>Bench</font><size>2</size><spacing>1</spacing>")
                    .Append("<lineSpacing>1.1</lineSpacing><wrap>true</wrap><maxWidth>200</maxWidth><offsetX>1</offsetX><offsetY>0</offsetY></style>");
            d.Append("</styles><fillerMode>false</fillerMode><randomFiller>false</randomFiller></sheet>\n");
            return Encoding.UTF8.GetBytes(d.ToString());
        }

        // The 2 000-entry sheet current and 1 000 keys spread over it, in mixed case as callers write them.
        public static bool PrepareLookups()
        {
            if (s_Sheet != null)
                return true;
            TextTable.Reset();
            s_Sheet = TextTable.ReadSheet(Document("English", Entries), "English");
            if (s_Sheet == null)
                return false;
            TextTable.AddSheet(s_Sheet, true);
            s_Keys = new string[Keys];
            for (int i = 0; i < Keys; ++i)
                s_Keys[i] = "key." + (i * 2 + 1);
            return true;
        }

        public static void WalkLookups()
        {
            for (int i = 0; i < s_Keys.Length; ++i)
                TextTable.GetText(s_Keys[i]);
        }

        public static void IndexLookups()
        {
            Dictionary<string, TextEntry> index = s_Sheet.textIndex;
            TextEntry entry;
            for (int i = 0; i < s_Keys.Length; ++i)
                index.TryGetValue(s_Keys[i], out entry);
        }

        // { walk ns for 1 000 keys, index ns for 1 000 keys, entries, keys }.
        public static double[] LookupAgainstIndex(int rounds)
        {
            PrepareLookups();
            double walk = LoopTiming.Best(WalkLookups, rounds);
            double index = LoopTiming.Best(IndexLookups, rounds);
            return new[] { walk, index, (double)Entries, (double)Keys };
        }

        // 500 localised texts on text sprites of the bench font, registered with the table.
        static void PrepareComponents()
        {
            if (s_Objects.Count > 0)
                return;
            s_First = Document("English", Entries);
            s_Second = Document("French", Entries);
            BitmapFont font = new BitmapFont(TextSpriteLoops.Definition());
            for (int i = 0; i < s_Components; ++i)
            {
                GameObject go = new GameObject("localised " + i);
                SpriteText text = go.AddComponent<SpriteText>();
                text.characterSize = font.PixelSize;
                text.SetFont(font, null);
                text.SetTextureSize(256, 256);
                LocalizedText localised = go.AddComponent<LocalizedText>();
                localised.textKey = "key." + (i * 4);
                localised.Init();
                s_Objects.Add(go);
            }
        }

        // One switch as the game makes it the first time: the sheet read and indexed, then applied
        // to every registered component. { total ns, loading ns, applying ns, components }.
        public static double[] LanguageSwitch(int rounds)
        {
            TextTable.Reset();
            PrepareComponents();
            foreach (GameObject go in s_Objects)
            {
                LocalizedText localised = go.GetComponent<LocalizedText>();
                localised.initialized = false;
                localised.Init();
            }
            double load = double.MaxValue, apply = double.MaxValue, total = double.MaxValue;
            System.Diagnostics.Stopwatch watch = new System.Diagnostics.Stopwatch();
            for (int r = 0; r < rounds; ++r)
            {
                byte[] document = r % 2 == 0 ? s_Second : s_First;
                watch.Reset();
                watch.Start();
                LanguageSheet sheet = TextTable.ReadSheet(document, r % 2 == 0 ? "French" : "English");
                TextTable.AddSheet(sheet, false);
                watch.Stop();
                double loading = watch.Elapsed.TotalMilliseconds * 1e6;
                watch.Reset();
                watch.Start();
                TextTable.ApplyLanguage(sheet);
                watch.Stop();
                double applying = watch.Elapsed.TotalMilliseconds * 1e6;
                if (loading + applying < total)
                {
                    total = loading + applying;
                    load = loading;
                    apply = applying;
                }
            }
            return new[] { total, load, apply, (double)TextTable.RegisteredCount };
        }
    }
}
