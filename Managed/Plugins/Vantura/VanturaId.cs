using System;
using System.Globalization;
using System.Security.Cryptography;

// A 64-bit identifier of a session or of one start of it. The 8 bytes come from the platform's
// cryptographic generator: ids made in the same tick differ, and two devices do not share a
// sequence the way generators seeded from the clock would.
public sealed class VanturaId
{
    // Made directly: the factory would first read the runtime's whole machine configuration to
    // learn which class answers to the default name, in the frame that starts the first session.
    static readonly RandomNumberGenerator s_Generator = new RNGCryptoServiceProvider();
    static readonly object s_GeneratorLock = new object();

    public readonly long value;

    public VanturaId(long value)
    {
        this.value = value;
    }

    public static VanturaId New()
    {
        byte[] bytes = new byte[8];
        lock (s_GeneratorLock)
            s_Generator.GetBytes(bytes);
        long number = 0;
        for (int i = 7; i >= 0; --i)
            number = (number << 8) | bytes[i];
        return new VanturaId(number);
    }

    // Null when the text is not a decimal 64-bit number.
    public static VanturaId Parse(string text)
    {
        long number;
        if (text == null || !long.TryParse(text, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out number))
            return null;
        return new VanturaId(number);
    }

    public override string ToString()
    {
        return value.ToString(VanturaTexts.IdFormat, CultureInfo.InvariantCulture);
    }

    public override bool Equals(object other)
    {
        VanturaId id = other as VanturaId;
        return id != null && id.value == value;
    }

    public override int GetHashCode()
    {
        return value.GetHashCode();
    }
}
