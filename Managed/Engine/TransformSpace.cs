namespace OrvelEngine
{
    // The frame of a translation or rotation: the world's axes or the transform's own.
    public enum TransformSpace
    {
        WorldAxes = 0,
        LocalAxes = 1
    }
}
