namespace OrvelEngine
{
    // The 32-bit pattern of a float as a signed integer: the component hash of the value types.
    // Not float.GetHashCode, which maps -0 to the hash of +0; the hashes of this API follow the
    // stored bits.
    internal static class FloatBits
    {
        internal static unsafe int Of(float value)
        {
            return *(int*)&value;
        }
    }
}
