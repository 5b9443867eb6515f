using System;
using System.IO;
using System.Text;

namespace GameBenchmarks
{
    // The game's start-up reading: the ten pack descriptions parsed into packs and a configuration
    // of 500 keys opened, against reading the same files and splitting them into lines, key-value
    // pairs and entries without the game's code. Best of the rounds, in nanoseconds.
    public static class StartupLoops
    {
        const int Packs = 10;
        const int LevelsPerPack = 16;
        const int ConfigKeys = 500;
        const string ConfigName = "bench-config";

        static string PackText(int number)
        {
            StringBuilder text = new StringBuilder();
            text.Append("Pack ").Append(number).Append('\n');
            text.Append("pack=").Append(number).Append('\n');
            if (number > 1)
                text.Append("stars=").Append(number * 10).Append('\n');
            for (int level = 0; level < LevelsPerPack; ++level)
            {
                text.Append("[Level_").Append(number).Append('_').Append(level).Append("]\n");
                text.Append("label=\"LEVEL_").Append(number).Append('_').Append(level).Append("\"\n");
                text.Append("info=LEVEL_INFO_").Append(level).Append('\n');
                if (level >= 8)
                    text.Append("stars=").Append(level * 2).Append('\n');
            }
            return text.ToString();
        }

        static string[] WritePacks(string folder)
        {
            string[] paths = new string[Packs];
            for (int i = 0; i < Packs; ++i)
            {
                paths[i] = Path.Combine(folder, "bench-pack-" + (i + 1) + ".txt");
                File.WriteAllText(paths[i], PackText(i + 1));
            }
            return paths;
        }

        static string WriteConfig(string folder)
        {
            GameFiles.SetDataFolder(folder);
            GameConfig config = new GameConfig(ConfigName);
            for (int i = 0; config.document.entries.Count < ConfigKeys; ++i)
            {
                string key = GameConfig.LevelKey(1 + i % Packs, i / Packs);
                LevelPack pack = new LevelPack { packNumber = 1 + i % Packs };
                LevelInfo level = new LevelInfo { pack = pack, stars = i % 4, bestScore = i * 37, wins = i % 3, bonus1 = (i & 1) != 0 };
                for (int k = 0; k <= i / Packs; ++k)
                    pack.levels.Add(k == i / Packs ? level : new LevelInfo { pack = pack });
                config.SaveLevelResult(level);
                config.SetLevelUnlocked(key, true);
            }
            config.document.Save(true);
            return config.document.path;
        }

        // { game ns, plain ns, keys }.
        public static double[] PacksAndConfig(string folder, int rounds)
        {
            string[] packs = WritePacks(folder);
            string configPath = WriteConfig(folder);
            int seen = 0;
            try
            {
                double game = LoopTiming.Best(() =>
                {
                    foreach (string path in packs)
                    {
                        LevelPack pack = new LevelPack();
                        pack.Parse(File.ReadAllText(path));
                        seen += pack.levels.Count;
                    }
                    seen += new GameConfig(ConfigName).document.entries.Count;
                }, rounds);
                string[] entrySeparator = { KeyValueFile.EntrySeparator };
                string[] fieldSeparator = { KeyValueFile.FieldSeparator };
                double plain = LoopTiming.Best(() =>
                {
                    foreach (string path in packs)
                        foreach (string line in File.ReadAllText(path).Split('\n'))
                            seen += line.Split('=').Length;
                    string text = Encoding.UTF8.GetString(File.ReadAllBytes(configPath));
                    foreach (string piece in text.Split(entrySeparator, StringSplitOptions.None))
                        seen += piece.Split(fieldSeparator, StringSplitOptions.None).Length;
                }, rounds);
                return seen > 0 ? new double[] { game, plain, ConfigKeys } : null;
            }
            finally
            {
                GameFiles.SetDataFolder(null);
            }
        }
    }
}
