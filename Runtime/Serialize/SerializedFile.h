#pragma once
// A serialized asset file. Only the registration of the format's type-name conversions exists
// in this build; reading and writing files come with the serialized-file reader.

class SerializedFile
{
public:
    // Registers the type names that stored data may carry in place of today's (old -> new);
    // called by the persistent manager's constructor.
    static void RegisterTypeNameConversions();
};
