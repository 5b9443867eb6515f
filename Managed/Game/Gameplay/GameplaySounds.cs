using OrvelEngine;

// The sounds of play, taken by name from the level's sound group. Outside a level (the group not
// loaded) there is nothing to play and nothing is logged; a name missing from a loaded group is
// logged by the group. A quarter turn clicks like the pick; the stress loop is the crack.
public static class GameplaySounds
{
    public const string Lost = "grocery_lost";
    public const string Pick = "grocery_pick";
    public const string Drop = "grocery_drop";
    public const string Rotate = "grocery_pick";
    public const string StressLoop = "grocery_crack";
    public const string CountdownTick = "countdown_tick";
    public const string BagClosing = "bag_full";
    public const string BagDone = "bag_depart";

    public static AudioClip Clip(string soundName)
    {
        ResourceHandle level = SoundLibrary.Level;
        if (!level.IsLoaded)
            return null;
        return level.Get(soundName) as AudioClip;
    }

    // Plays the named clip once; the source id, or -1 when there is nothing to play.
    public static int Play(string soundName)
    {
        AudioClip clip = Clip(soundName);
        if (clip == null)
            return -1;
        SoundManager sounds = GameRoot.get_SoundManager();
        return sounds != null ? sounds.PlaySound(clip) : -1;
    }
}
