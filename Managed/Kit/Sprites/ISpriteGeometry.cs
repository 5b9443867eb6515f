using OrvelEngine;

// The four-vertex store a sprite writes into; entries run top-left, bottom-left, bottom-right, top-right.
public interface ISpriteGeometry
{
    SpriteRoot sprite { get; set; }
    Texture texture { get; }
    Material material { get; }
    Vector3[] vertices { get; }
    Vector2[] uvs { get; }
    Vector2[] uvs2 { get; }
    bool UseUV2 { get; set; }
    void Init();
    void UpdateVerts();
    void UpdateUVs();
    void SetColor(Color color);
    void Hide(bool hide);
    bool IsHidden();
}
