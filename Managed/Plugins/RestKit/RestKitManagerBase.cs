using System;
using OrvelEngine;
using Object = OrvelEngine.Object;

// Base of the plug-in callback managers. Native plug-ins address a manager by the name of its
// game object, so every manager gets one object named after its class, made once on first use
// (its static initialiser calls initialize) and parented under one holder object that, like the
// managers, survives level loads. The holder also carries the kit's two services: a component
// that runs coroutines for code that is not a component, and the queue of actions other threads
// hand to the main thread.
//
// Main thread only, except MainThreadActionQueue.enqueue. The statics are re-checked with the
// engine's null test on every use, so a destroyed holder or service is made again.
public class RestKitManagerBase : MonoBehaviour
{
    static CoroutineSurrogate s_CoroutineSurrogate;
    static MainThreadActionQueue s_ActionQueue;
    static GameObject s_HolderObject;

    // Makes sure one live object of the manager class exists; a failure is a warning, never an
    // exception out of the caller's static initialiser.
    public static void initialize(Type type)
    {
        GameObject managerObject = null;
        try
        {
            Object existing = Object.FindObjectOfType(type);
            if (existing != null)
                return;
            GameObject holder = holderObject;
            managerObject = new GameObject(type.ToString());
            if (managerObject.AddComponent(type) == null)
                throw new InvalidOperationException(type + " is not a component class");
            managerObject.transform.parent = holder.transform;
            Object.DontDestroyOnLoad(managerObject);
        }
        catch (Exception)
        {
            // A half-made object would be found by the plug-in's messages and answer nothing.
            if (managerObject != null)
                Object.DestroyImmediate(managerObject);
            Debug.LogWarning(RestKitTexts.ManagerFailedStart + type + RestKitTexts.ManagerFailedMiddle + type
                + RestKitTexts.ManagerFailedEnd);
        }
    }

    public static GameObject holderObject
    {
        get
        {
            if (s_HolderObject != null)
                return s_HolderObject;
            s_HolderObject = GameObject.Find(RestKitTexts.HolderName);
            if (s_HolderObject == null)
            {
                s_HolderObject = new GameObject(RestKitTexts.HolderName);
                Object.DontDestroyOnLoad(s_HolderObject);
            }
            return s_HolderObject;
        }
    }

    public static CoroutineSurrogate coroutineSurrogate
    {
        get
        {
            if (s_CoroutineSurrogate == null)
                s_CoroutineSurrogate = holderObject.AddComponent<CoroutineSurrogate>();
            return s_CoroutineSurrogate;
        }
    }

    public static MainThreadActionQueue actionQueue
    {
        get
        {
            if (s_ActionQueue != null)
                return s_ActionQueue;
            s_ActionQueue = Object.FindObjectOfType(typeof(MainThreadActionQueue)) as MainThreadActionQueue;
            if (s_ActionQueue == null)
                s_ActionQueue = holderObject.AddComponent<MainThreadActionQueue>();
            return s_ActionQueue;
        }
    }

    // The queue if one was made, without making one.
    public static MainThreadActionQueue actionQueueIfExists
    {
        get { return s_ActionQueue; }
    }

    // Names the object after the manager class, so the plug-in's messages find it, and keeps it.
    protected virtual void Awake()
    {
        gameObject.name = GetType().ToString();
        Object.DontDestroyOnLoad(this);
    }
}
