using OrvelEngine;

// A first sprite screen as a new user writes it: at start, the atlas material from the scene's
// material and atlas texture, two sprites with their own meshes and a batcher of three, one of
// them anchored to the top-right corner of the screen. The camera shows one world unit per pixel.
public class SpriteMilestone : MonoBehaviour
{
    public Material baseMaterial;
    public Texture2D atlasTexture;
    // The atlas is a grid of square cells of this many texels.
    public int cell = 32;

    void Start()
    {
        Material atlas = new Material(baseMaterial);
        atlas.mainTexture = atlasTexture;

        // Own meshes: cell (0, 0) drawn 64 × 64, cell (1, 0) at its texel size.
        StaticSprite big = StaticSprite.Create("Own Big", new Vector3(-160, 80, 0));
        big.Setup(64, 64, CellOrigin(0, 0), new Vector2(cell, cell), atlas);
        StaticSprite exact = StaticSprite.Create("Own Exact", new Vector3(-160, -80, 0));
        exact.matchScreenPixels = true;
        exact.Setup(0, 0, CellOrigin(1, 0), new Vector2(cell, cell), atlas);

        // One skinned mesh for three sprites.
        var batcherObject = new GameObject("Batcher");
        batcherObject.AddComponent<SkinnedMeshRenderer>().sharedMaterial = atlas;
        SpriteBatcher batcher = batcherObject.AddComponent<SpriteBatcher>();
        Batched(batcher, "Batched Centre", new Vector3(0, 0, 0), 2, 0, false);
        Batched(batcher, "Batched Low", new Vector3(80, -80, 0), 3, 0, false);
        Batched(batcher, "Batched Corner", new Vector3(0, 0, 0), 4, 1, true);
    }

    // The lower-left texel of cell (column, row), rows counted from the top.
    Vector2 CellOrigin(int column, int row)
    {
        return new Vector2(column * cell, row * cell + cell - 1);
    }

    void Batched(SpriteBatcher batcher, string name, Vector3 position, int column, int row, bool topRight)
    {
        var go = new GameObject(name);
        go.SetActive(false);
        go.transform.position = position;
        if (topRight)
        {
            ScreenAnchoring anchor = go.AddComponent<ScreenAnchoring>();
            anchor.reference = new ScreenAnchorReference(anchor);
            anchor.reference.horizontal = ScreenAnchorReference.SCREEN_X_REF.X_FROM_RIGHT;
            anchor.reference.vertical = ScreenAnchorReference.SCREEN_Y_REF.Y_FROM_TOP;
            anchor.screenPos = new Vector3(-40, -40, 10);
            // Started now, so that the sprite's start, which hands it the camera, places it.
            anchor.Initialize();
        }
        StaticSprite s = go.AddComponent<StaticSprite>();
        s.batched = true;
        s.batcher = batcher;
        s.width = cell;
        s.height = cell;
        s.framePixelOrigin = CellOrigin(column, row);
        s.framePixelSize = new Vector2(cell, cell);
        go.SetActive(true);
    }
}
