// Numbers read in place from a range of a string, without the substring a framework parse needs:
// the font definitions and the colour codes of texts are read on paths that must not allocate.
// Blanks around the number are allowed; the rest of the range must be the number.
public static class TextNumbers
{
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

    static void TrimRange(string s, ref int start, ref int end)
    {
        while (start < end && IsBlank(s[start]))
            ++start;
        while (end > start && IsBlank(s[end - 1]))
            --end;
    }

    // An optional sign and decimal digits, within the 32-bit range.
    public static bool TryParseInt(string s, int start, int end, out int value)
    {
        value = 0;
        TrimRange(s, ref start, ref end);
        bool negative = false;
        if (start < end && (s[start] == '-' || s[start] == '+'))
            negative = s[start++] == '-';
        if (start == end)
            return false;
        long n = 0;
        for (int i = start; i < end; ++i)
        {
            char c = s[i];
            if (c < '0' || c > '9')
                return false;
            n = n * 10 + (c - '0');
            if (n > 2147483648L)
                return false;
        }
        if (negative)
            n = -n;
        if (n > int.MaxValue || n < int.MinValue)
            return false;
        value = (int)n;
        return true;
    }

    // An optional sign, digits with an optional fraction (at least one digit), and an optional
    // exponent.
    public static bool TryParseFloat(string s, int start, int end, out float value)
    {
        value = 0f;
        TrimRange(s, ref start, ref end);
        bool negative = false;
        if (start < end && (s[start] == '-' || s[start] == '+'))
            negative = s[start++] == '-';
        double number = 0, scale = 1;
        bool digits = false, fraction = false;
        int i = start;
        for (; i < end; ++i)
        {
            char c = s[i];
            if (c == '.' && !fraction)
            {
                fraction = true;
                continue;
            }
            if (c < '0' || c > '9')
                break;
            digits = true;
            if (fraction)
            {
                scale /= 10;
                number += (c - '0') * scale;
            }
            else
            {
                number = number * 10 + (c - '0');
            }
        }
        if (!digits)
            return false;
        if (i < end && (s[i] == 'e' || s[i] == 'E'))
        {
            int exponent;
            if (!TryParseInt(s, i + 1, end, out exponent))
                return false;
            number *= System.Math.Pow(10, exponent);
            i = end;
        }
        if (i != end)
            return false;
        value = (float)(negative ? -number : number);
        return true;
    }
}
