using System.Collections.Generic;
using OrvelEngine;

namespace GameBenchmarks
{
    // A mode-D play frame: the full bag of the bag world with a level goal keeping streaks, eight
    // rules checked every frame (one of them the goal tracker) and a delivery on a stopped belt.
    public static class ModeDScenes
    {
        static readonly List<Behaviour> s_Scripts = new List<Behaviour>();
        static GameObject s_Holder;

        public static void Build(int count)
        {
            BagWorldScenes.BuildFullBag(count);
            BenchMode mode = BagWorldScenes.Mode;
            s_Holder = new GameObject("ModeD");
            s_Scripts.Clear();
            LevelGoal goal = mode.gameObject.AddComponent<LevelGoal>();
            mode.goal = goal;
            HudCounter counter = s_Holder.AddComponent<HudCounter>();
            counter.threshold1 = 10;
            counter.threshold2 = 20;
            counter.threshold3 = 30;
            mode.objective = counter;
            RandomEventTrigger delivery = s_Holder.AddComponent<RandomEventTrigger>();
            mode.eventTriggers = new[] { delivery };
            mode.eventInfos = new RuleEventInfo[1];
            GameObject beltObject = new GameObject("Belt");
            beltObject.transform.parent = s_Holder.transform;
            mode.belt = beltObject.AddComponent<ConveyorBelt>();
            mode.belt.running = false;

            ReleaseCountRule releases = s_Holder.AddComponent<ReleaseCountRule>();
            releases.target = 100000;
            TriggerCountRuleC stock = s_Holder.AddComponent<TriggerCountRuleC>();
            stock.maxCount = -1;
            stock.kind = 2;
            GoalTrackerRule tracker = s_Holder.AddComponent<GoalTrackerRule>();
            tracker.maxCount = 100;
            GameRule[] rules =
            {
                s_Holder.AddComponent<AverageFillRule>(), s_Holder.AddComponent<ExactBagRule>(),
                s_Holder.AddComponent<LevelEventRule>(), s_Holder.AddComponent<FullBagRule>(),
                s_Holder.AddComponent<QuickCrushRule>(), releases, tracker,
                s_Holder.AddComponent<CritterChainRule>(),
            };
            foreach (GameRule rule in rules)
            {
                rule.triggerAction = 0;
                s_Scripts.Add(rule);
            }
            stock.triggerAction = 3;
            mode.rules = rules;
            s_Scripts.Add(goal);
            s_Scripts.Add(counter);
            s_Scripts.Add(mode);
            s_Scripts.Add(mode.belt);
            s_Scripts.Add(stock);
        }

        public static void SetScriptsEnabled(bool on)
        {
            BagWorldScenes.SetScriptsEnabled(on);
            foreach (Behaviour script in s_Scripts)
                if (script != null)
                    script.enabled = on;
        }

        // Rules that fired during the timing (none should: the frame measures the checks alone).
        public static int Fired()
        {
            int fired = 0;
            foreach (GameRule rule in BagWorldScenes.Mode.rules)
                if (rule != null && !rule.armed)
                    ++fired;
            return fired;
        }

        public static void DestroyAll()
        {
            BagWorldScenes.DestroyAll();
            if (s_Holder != null)
                Object.DestroyImmediate(s_Holder);
            s_Scripts.Clear();
        }
    }
}
