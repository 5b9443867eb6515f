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

    // Keeps a field out of the inspector's view. It changes nothing in what is stored: a public
    // field so marked is stored as any other, a private one only with SerializeField.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HideInInspector : Attribute {}
}
