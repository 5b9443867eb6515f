using System;
using System.Reflection;
using OrvelEngine;

// Raising a manager's event safely: each listener is called on its own, and a listener whose
// target is a destroyed engine object (a component subscribed and then destroyed with its scene)
// is skipped with an error line instead of running against a dead object; the rest still run.
public static class RestKitEvents
{
    public static void safeInvoke(Delegate listener, object[] arguments)
    {
        MethodInfo method = listener.Method;
        if (method.IsStatic)
        {
            listener.DynamicInvoke(arguments);
            return;
        }
        object target = listener.Target;
        if (target == null || target.Equals(null))
        {
            Debug.LogError(RestKitTexts.DestroyedTargetStart + method.Name + RestKitTexts.DestroyedTargetEnd);
            return;
        }
        listener.DynamicInvoke(arguments);
    }

    static void FireAll(Delegate handler, object[] arguments)
    {
        if (handler == null)
            return;
        foreach (Delegate listener in handler.GetInvocationList())
            safeInvoke(listener, arguments);
    }

    public static void fire(Action handler)
    {
        FireAll(handler, new object[0]);
    }

    public static void fire<T>(Action<T> handler, T argument)
    {
        FireAll(handler, new object[] { argument });
    }

    public static void fire<T1, T2>(Action<T1, T2> handler, T1 first, T2 second)
    {
        FireAll(handler, new object[] { first, second });
    }
}
