using System;
using System.Collections.Generic;
using OrvelEngine;

// The kit's coroutines written as step objects: the point a step resumes at (0 the first time,
// -1 once it has finished or been disposed) and the value it yielded last. Each MoveNext runs
// Step with the point it resumes at; a step yields through Yield, which names the next point, and
// ends by returning false. Such an object runs once: it cannot be reset.
public abstract class YqCoroutineStep : IEnumerator<object>
{
    object current;
    int state;

    public object Current { get { return current; } }

    public bool MoveNext()
    {
        int resumeAt = state;
        state = -1;
        return Step(resumeAt);
    }

    protected abstract bool Step(int resumeAt);

    // Yields the value (null for the next frame) and resumes at the point given.
    protected bool Yield(object value, int resumeAt)
    {
        current = value;
        state = resumeAt;
        return true;
    }

    public void Dispose() { state = -1; }

    public void Reset() { throw new NotSupportedException(); }
}
