using OrvelEngine;

// The sounds of play, taken by name from the level's sound group. Outside a level (the group not
// loaded) there is nothing to play and nothing is logged; a name missing from a loaded group is
// logged by the group. A quarter turn clicks like the pick; the stress loop is the crack.
public static class GameplaySounds
{
    public const string Lost = GameNames.GroceryLostSound;
    public const string Pick = GameNames.GroceryPickSound;
    public const string Drop = GameNames.GroceryDropSound;
    public const string Rotate = GameNames.GroceryPickSound;
    public const string StressLoop = GameNames.GroceryCrackSound;
    public const string CountdownTick = GameNames.CountdownTickSound;
    public const string BagClosing = GameNames.GroceryBaggedSound;
    public const string BagDone = GameNames.BagDepartSound;
    public const string FullBag = GameNames.BagFullSound;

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
