// The JSON library's one error type: a character the scanner does not allow, a token the grammar
// does not allow (with the lookup failure inside), or a plain message (premature end, writer
// checks, mapper failures).
using System;

namespace JsonMapping
{
    public class JsonError : ApplicationException
    {
        public JsonError() : base(JsonTexts.GenericError) {}

        // Invalid token: the parser found this token (a character or a ParserSymbol) where the
        // grammar allows none.
        internal JsonError(ParserSymbol token, Exception inner)
            : base(string.Format(JsonTexts.InvalidToken, JsonTexts.DescribeToken((int)token)), inner) {}

        // Invalid character: the scanner found this character code where its state allows none.
        internal JsonError(int character)
            : base(string.Format(JsonTexts.InvalidCharacter, JsonTexts.DescribeCharacter(character))) {}

        public JsonError(string message) : base(message) {}

        public JsonError(string message, Exception inner) : base(message, inner) {}
    }
}
