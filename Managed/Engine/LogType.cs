namespace OrvelEngine
{
    // The kind of a log entry as scripts see it in the log callback.
    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4
    }
}
