// Who a report is about, built anew for every event from the session and the stored session id.
public sealed class VanturaIdentity
{
    public readonly string userId;
    public readonly string defaultUserId;
    public readonly VanturaId sessionId;
    public readonly long applicationId;

    public VanturaIdentity(string userId, string defaultUserId, VanturaId sessionId, long applicationId)
    {
        this.userId = userId;
        this.defaultUserId = defaultUserId;
        this.sessionId = sessionId;
        this.applicationId = applicationId;
    }
}
