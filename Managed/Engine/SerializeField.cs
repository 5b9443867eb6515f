using System;

namespace OrvelEngine
{
    // Stores a private, protected or internal field of a script with the script's public ones.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute {}

    // Stores every private, protected and internal field of the class it marks (not those of its
    // base or derived classes).
    [AttributeUsage(AttributeTargets.Class)]
    public class SerializePrivateVariables : Attribute {}
}
