using System.Collections.Generic;
using System.Runtime.CompilerServices;

// Identity of the managed wrapper, for the per-frame dictionaries and sets of the load push: the
// engine's object equality and hash ask the engine on every call, and a wrapper stands for one
// native object for its whole life.
public sealed class ByReference<T> : IEqualityComparer<T> where T : class
{
    public static readonly ByReference<T> Instance = new ByReference<T>();

    public bool Equals(T a, T b) { return ReferenceEquals(a, b); }
    public int GetHashCode(T value) { return RuntimeHelpers.GetHashCode(value); }
}
