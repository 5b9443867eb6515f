namespace EngineBenchmarks
{
    // The baseline of the game-service answer delivery: a static call that does nothing.
    public static class GameServiceLoops
    {
        public static void Empty()
        {
        }
    }
}
