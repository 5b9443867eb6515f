namespace OrvelEngine
{
    // Last argument of every message-sending member. The engine accepts either value and reports
    // nothing when no script receives the message.
    public enum SendMessageOptions
    {
        ReceiverRequired = 0,
        ReceiverOptional = 1
    }
}
