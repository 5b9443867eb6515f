// Fixed texts of the sprite kit, shared by every script that needs the same one.
public static class SpriteKitNames
{
    // The material property a sprite's texture is read from.
    public const string MainTexture = "_MainTex";
    // A sprite on an object of this name keeps the mesh its filter held when it woke.
    public const string KeepInheritedMesh = "SpriteKeepsItsMesh";
}
