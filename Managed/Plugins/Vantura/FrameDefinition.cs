using System;
using System.Collections.Generic;
using JsonMapping;

// A messaging frame's definition as the messaging server sends it: one JSON object whose keys are
// VanturaTexts' one-character frame keys; coordinates and sizes are integers in screen pixels from
// the top left. Reading throws KeyNotFoundException for a missing key, InvalidCastException or
// InvalidOperationException for a value of the wrong kind, and FormatException for values no
// frame can have (negative sizes or expiration); the caller logs which.
public sealed class FrameDefinition
{
    public struct Box
    {
        public int x, y, height, width;
    }

    public struct Offset
    {
        public int x, y;
    }

    // Ad content.
    public string clickTarget;
    public string adImage;
    public string preClickAddress;
    public string postClickAddress;
    public string impressionAddress;
    public string closeAddress;

    public Box location;

    public string backgroundImage;
    // 0 portrait, 1 landscape, 2 follow the screen.
    public int orientationMode;
    public Offset portraitOffset;
    public Offset landscapeOffset;
    public int backgroundHeight;
    public int backgroundWidth;

    public Box close;
    public string closeImage;

    public int expirationSeconds;
    public string note;

    public static FrameDefinition Read(JsonData root)
    {
        FrameDefinition definition = new FrameDefinition();
        JsonData ad = root[VanturaTexts.FrameAdsKey][0];
        definition.clickTarget = Text(ad, VanturaTexts.FrameTargetKey);
        definition.adImage = ad[VanturaTexts.FrameImageKey].GetString();
        definition.preClickAddress = Text(ad, VanturaTexts.FramePreClickKey);
        definition.postClickAddress = Text(ad, VanturaTexts.FramePostClickKey);
        definition.impressionAddress = Text(ad, VanturaTexts.FrameImpressionKey);
        definition.closeAddress = Text(ad, VanturaTexts.FrameCloseAddressKey);

        definition.location = ReadBox(root[VanturaTexts.FrameLocationKey]);

        JsonData background = root[VanturaTexts.FrameBackgroundKey];
        definition.backgroundImage = Text(background, VanturaTexts.FrameImageKey);
        definition.orientationMode = ModeOf(Text(background, VanturaTexts.FrameOrientationKey));
        definition.portraitOffset = ReadOffset(background[VanturaTexts.FramePortraitOffsetKey]);
        definition.landscapeOffset = ReadOffset(background[VanturaTexts.FrameLandscapeOffsetKey]);
        definition.backgroundHeight = Size(background, VanturaTexts.FrameHeightKey);
        definition.backgroundWidth = Size(background, VanturaTexts.FrameWidthKey);

        JsonData close = root[VanturaTexts.FrameCloseKey];
        definition.close = ReadBox(close);
        definition.closeImage = Text(close, VanturaTexts.FrameImageKey);

        definition.expirationSeconds = (int)root[VanturaTexts.FrameExpirationKey];
        if (definition.expirationSeconds < 0)
            throw new FormatException(VanturaTexts.FrameNegativeExpiration);
        definition.note = Text(root, VanturaTexts.FrameNoteKey);
        return definition;
    }

    // Null when the object lacks the key, the member is null or holds the no-text marker.
    public static string Text(JsonData holder, string key)
    {
        if (!holder.IsObject)
            throw new InvalidOperationException(key);
        if (!holder.ContainsKey(key))
            return null;
        JsonData member = holder[key];
        if (member == null)
            return null;
        string text = member.GetString();
        return text == VanturaTexts.FrameNoText ? null : text;
    }

    public static int ModeOf(string orientation)
    {
        if (orientation == VanturaTexts.FrameLandscapeText)
            return 1;
        if (orientation == VanturaTexts.FramePortraitText)
            return 0;
        return 2;
    }

    static Box ReadBox(JsonData holder)
    {
        Box box;
        box.x = (int)holder[VanturaTexts.FrameXKey];
        box.y = (int)holder[VanturaTexts.FrameYKey];
        box.height = Size(holder, VanturaTexts.FrameHeightKey);
        box.width = Size(holder, VanturaTexts.FrameWidthKey);
        return box;
    }

    static Offset ReadOffset(JsonData holder)
    {
        Offset offset;
        offset.x = (int)holder[VanturaTexts.FrameXKey];
        offset.y = (int)holder[VanturaTexts.FrameYKey];
        return offset;
    }

    static int Size(JsonData holder, string key)
    {
        int size = (int)holder[key];
        if (size < 0)
            throw new FormatException(VanturaTexts.FrameNegativeSize);
        return size;
    }
}
