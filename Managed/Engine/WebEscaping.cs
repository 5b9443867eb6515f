using System;
using System.IO;
using System.Text;

namespace OrvelEngine
{
    // Percent-escaping of URLs and form fields, and the Q-encoding of header words (RFC 2047).
    // URL escaping writes lower-case hex digits, Q-encoding upper-case ones; bytes below 0x20 and
    // above 0x7E are always escaped, and so is each byte of the form's forced set.
    internal static class WebEscaping
    {
        private static readonly byte[] upperHexDigits = DefaultEncoding.GetBytes("0123456789ABCDEF");
        private static readonly byte[] lowerHexDigits = DefaultEncoding.GetBytes("0123456789abcdef");
        private const byte urlEscapeByte = (byte)'%';
        private const byte urlSpaceByte = (byte)'+';
        // The characters with a meaning of their own in URLs and query strings (25).
        private static readonly byte[] urlForcedSet = DefaultEncoding.GetBytes("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
        private const byte qEscapeByte = (byte)'=';
        private const byte qSpaceByte = (byte)'_';
        // The characters an encoded word may not hold unescaped, and the quote of the header
        // parameter it sits in.
        private static readonly byte[] qForcedSet = DefaultEncoding.GetBytes("=?_\"'(),.:;<>@[\\]");

        private static Encoding DefaultEncoding
        {
            get { return Encoding.ASCII; }
        }

        public static string UrlEscape(string text, Encoding encoding)
        {
            return DefaultEncoding.GetString(EscapeBytes(encoding.GetBytes(text), urlEscapeByte, urlSpaceByte, urlForcedSet, false));
        }

        public static byte[] UrlEscapeBytes(byte[] bytes)
        {
            return EscapeBytes(bytes, urlEscapeByte, urlSpaceByte, urlForcedSet, false);
        }

        public static string QEscape(string text, Encoding encoding)
        {
            return DefaultEncoding.GetString(EscapeBytes(encoding.GetBytes(text), qEscapeByte, qSpaceByte, qForcedSet, true));
        }

        public static byte[] EscapeBytes(byte[] input, byte escapeByte, byte spaceByte, byte[] forcedSet, bool upperCase)
        {
            MemoryStream output = new MemoryStream(input.Length * 2);
            byte[] digits = upperCase ? upperHexDigits : lowerHexDigits;
            foreach (byte b in input)
            {
                if (b == 0x20)
                {
                    output.WriteByte(spaceByte);
                }
                else if (b < 0x20 || b > 0x7E || ContainsByte(forcedSet, b))
                {
                    output.WriteByte(escapeByte);
                    output.Write(ByteToHex(b, digits), 0, 2);
                }
                else
                {
                    output.WriteByte(b);
                }
            }
            return output.ToArray();
        }

        public static byte[] ByteToHex(byte b, byte[] digits)
        {
            return new byte[] { digits[b >> 4], digits[b & 15] };
        }

        public static bool ContainsByte(byte[] set, byte b)
        {
            return Array.IndexOf(set, b) >= 0;
        }

        public static bool IsSevenBitClean(string text, Encoding encoding)
        {
            return IsSevenBitClean(encoding.GetBytes(text));
        }

        public static bool IsSevenBitClean(byte[] bytes)
        {
            foreach (byte b in bytes)
                if (b < 0x20 || b > 0x7E)
                    return false;
            return true;
        }
    }
}
