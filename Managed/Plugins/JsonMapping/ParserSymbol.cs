// Parser symbols start one above the largest 16-bit character, so a token or symbol below 65536
// is a literal character.
namespace JsonMapping
{
    public enum ParserSymbol
    {
        None = 65536,
        Number = 65537,
        True = 65538,
        False = 65539,
        Null = 65540,
        CharSeq = 65541,
        Char = 65542,
        Text = 65543,
        Object = 65544,
        ObjectPrime = 65545,
        Pair = 65546,
        PairRest = 65547,
        Array = 65548,
        ArrayPrime = 65549,
        Value = 65550,
        ValueRest = 65551,
        String = 65552,
        End = 65553,
        Epsilon = 65554
    }

    static class ParserSymbolCodes
    {
        public const int First = 65536;
    }

    public enum JsonTokenKind
    {
        None = 0,
        ObjectStart = 1,
        PropertyName = 2,
        ObjectEnd = 3,
        ArrayStart = 4,
        ArrayEnd = 5,
        Int = 6,
        Long = 7,
        Double = 8,
        String = 9,
        Boolean = 10,
        Null = 11
    }
}
