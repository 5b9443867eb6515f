namespace OrvelEngine
{
    // How time runs past the end of a clip, a state or a curve.
    public enum WrapMode
    {
        Once = 1,
        Loop = 2,
        PingPong = 4,
        Default = 0,
        ClampForever = 8,
        Clamp = 1,
    }

    // Which states a played state fades out: those of its own layer, or those of every layer.
    public enum PlayMode
    {
        StopSameLayer = 0,
        StopAll = 4,
    }

    // When a queued state starts: after the states before it have finished, or at once.
    public enum QueueMode
    {
        CompleteOthers = 0,
        PlayNow = 2,
    }

    // The older play-mode values of two Play overloads; Queue queues the state instead of
    // playing it at once.
    public enum AnimationPlayMode
    {
        Stop = 0,
        Queue = 1,
        Mix = 2,
    }

    // How a state's values combine with the states below it.
    public enum AnimationBlendMode
    {
        Blend = 0,
        Additive = 1,
    }

    // When an Animation component animates: always, only while one of its renderers is visible,
    // or while the bounds computed from its clips or set through localBounds are in view.
    public enum AnimationCullingType
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
        BasedOnClipBounds = 2,
        BasedOnUserBounds = 3,
    }
}
