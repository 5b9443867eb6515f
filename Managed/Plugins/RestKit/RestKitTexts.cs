// The kit's fixed texts. The native plug-ins and peers read none of them; their lengths are kept
// as they were when the kit's log lines were first written, so logs stay easy to compare.
public static class RestKitTexts
{
    // Name of the one game object that holds every manager object and the kit's services (9).
    public const string HolderName = "RestKitMg";

    // The warning when a manager's object cannot be made: text, class, text, class, text.
    public const string ManagerFailedStart = "Could not create the manager object for ";
    public const string ManagerFailedMiddle = ". Managers are made by the kit on first use: do not place a ";
    public const string ManagerFailedEnd = " component in a scene by hand.";

    // A listener whose target was destroyed: text, method name, text.
    public const string DestroyedTargetStart = "Skipped the event listener ";
    public const string DestroyedTargetEnd = " because its target object has been destroyed";

    // Prefix of the decoder's failure log line, followed by the input text (109).
    public const string DecodeFailed =
        "RestKitJson.decode could not read the text as JSON (empty, malformed, too deeply nested or just null); text: ";

    // Prefix of the encoder's failure log line, followed by the value (111).
    public const string EncodeFailed =
        "RestKitJson.encode could not write the value as JSON text; the value it could not write is in the next log line";

    // The per-value guard of the writer, followed by the reason (39).
    public const string ValueSkipped = "RestKitJson.encode wrote null instead: ";

    // Reasons of the guard that are not exceptions.
    public const string NonFiniteNumber = "a number that is not finite";
    public const string CyclicValue = "a value that contains itself";
    public const string TooDeep = "a value nested more than 100 levels deep";
    public const string TooLarge = "a value of more than 100000 objects and containers";
}
