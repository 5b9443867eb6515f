// The library's fixed texts: error messages and the descriptive texts of values that are not
// written as JSON. Tests compare against these.
using System.Globalization;

namespace JsonMapping
{
    public static class JsonTexts
    {
        public const string GenericError = "JSON error";
        public const string InvalidCharacter = "Invalid character {0} in input string";
        public const string InvalidToken = "Invalid token {0} in input string";
        public const string PrematureEnd = "Input doesn't evaluate to proper JSON text";
        public const string NullReader = "The text reader can't be null";
        public const string NullWriter = "The text writer can't be null";

        public const string WriterDone = "A complete JSON symbol has already been written";
        public const string WriterCantCloseArray = "Can't close an array here";
        public const string WriterCantCloseObject = "Can't close an object here";
        public const string WriterExpectedProperty = "Expected a property";
        public const string WriterCantAddProperty = "Can't add a property here";
        public const string WriterCantAddValue = "Can't add a value here";
        public const string WriterNotFinite = "Can't write a double that is not finite: {0}";

        public const string DataBadValue = "Unable to wrap the given object with JsonData";
        public const string DataKeyNotString = "The key has to be a string";
        public const string DataNotCollection = "Instance of JsonData is not a collection";
        public const string DataNotList = "Instance of JsonData is not a list";
        public const string DataNotDictionary = "Instance of JsonData is not a dictionary";
        public const string DataNotA = "JsonData instance doesn't hold a {0}";
        public const string DataNotInt = "Instance of JsonData doesn't hold an int";
        public const string DataArrayText = "JsonData array";
        public const string DataObjectText = "JsonData object";
        public const string DataUninitialisedText = "Uninitialized JsonData";

        public const string MapperTooDeep = "Max allowed object depth reached while trying to export from type {0}";
        public const string MapperTooDeepReading = "Max allowed object depth reached while reading into type {0}";
        public const string MapperNullToValueType = "Can't assign null to an instance of type {0}";
        public const string MapperCantConvert = "Can't assign value '{0}' (type {1}) to type {2}";
        public const string MapperNotArray = "Type {0} can't act as an array";
        public const string MapperNoProperty = "The type {0} doesn't have the property '{1}'";
        public const string MapperKeyNotString = "The keys of a dictionary written as JSON must be strings, not {0}";

        internal static string DescribeCharacter(int character)
        {
            if (character < 0)
                return "(end of input)";
            if (character >= 32 && character < 127)
                return "'" + (char)character + "'";
            return "U+" + character.ToString("X4", CultureInfo.InvariantCulture);
        }

        internal static string DescribeToken(int token)
        {
            if (token < ParserSymbolCodes.First)
                return DescribeCharacter(token);
            return ((ParserSymbol)token).ToString();
        }
    }
}
