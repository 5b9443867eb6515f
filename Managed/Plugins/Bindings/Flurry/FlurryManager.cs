using System;
using System.Collections.Generic;
using OrvelEngine;

// Receives the analytics plug-in's ad-space messages. Placed in a scene by the game's content;
// its Awake names the object after the class ("FlurryManager") and keeps it across level loads.
public class FlurryManager : MonoBehaviour
{
    public static event Action<string> spaceDidReceiveAdEvent;
    public static event Action<string> spaceDidFailToReceiveAdEvent;
    // The reward's user cookies and "adSpace", the space's name.
    public static event Action<IDictionary<string, object>> spaceDidRewardEvent;
    public static event Action<string> spaceDidDismissEvent;
    public static event Action<string> spaceWillLeaveApplicationEvent;
    public static event Action<string> spaceDidFailToRenderEvent;

    void Awake()
    {
        gameObject.name = GetType().ToString();
        DontDestroyOnLoad(gameObject);
    }

    public void spaceDidReceiveAd(string space) { if (spaceDidReceiveAdEvent != null) spaceDidReceiveAdEvent(space); }
    public void spaceDidFailToReceiveAd(string space) { if (spaceDidFailToReceiveAdEvent != null) spaceDidFailToReceiveAdEvent(space); }

    // Decoded only for listeners; text that is not an object arrives as null.
    public void spaceDidReward(string json)
    {
        if (spaceDidRewardEvent == null)
            return;
        spaceDidRewardEvent(RestKitJson.decodeToDictionary(json));
    }

    public void spaceDidDismiss(string space) { if (spaceDidDismissEvent != null) spaceDidDismissEvent(space); }
    public void spaceWillLeaveApplication(string space) { if (spaceWillLeaveApplicationEvent != null) spaceWillLeaveApplicationEvent(space); }
    public void spaceDidFailToRender(string space) { if (spaceDidFailToRenderEvent != null) spaceDidFailToRenderEvent(space); }
}
