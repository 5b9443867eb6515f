// The scenes of the sprite-kit benchmarks: own-mesh sprites rebuilt through the kit against the
// same arrays filled by hand, and a screen of sprites drawn through one batcher or their own meshes.
using System.Collections.Generic;
using OrvelEngine;

namespace GameBenchmarks
{
    public static class SpriteScenes
    {
        static Material s_Material;
        static readonly List<StaticSprite> s_Sprites = new List<StaticSprite>();
        static readonly List<Mesh> s_Meshes = new List<Mesh>();
        static SpriteBatcher s_Batcher;
        static int s_Round;

        // What every hand-filled rebuild writes, allocated once.
        static readonly Vector3[] s_Vertices = new Vector3[4];
        static readonly Vector2[] s_Uvs = new Vector2[4];
        static readonly Color[] s_Colors = new Color[4];

        public static void SetMaterial(Material material, Texture atlas)
        {
            s_Material = material;
            s_Material.mainTexture = atlas;
        }

        static Vector3 GridPlace(int i)
        {
            return new Vector3(-240 + 12 * (i % 40), -240 + 12 * (i / 40), 0);
        }

        // n own-mesh sprites of 8 × 8 over the atlas's first cell.
        public static void BuildOwnMeshSprites(int n)
        {
            for (int i = 0; i < n; ++i)
            {
                StaticSprite s = StaticSprite.Create("own " + i, GridPlace(i));
                s.Setup(8, 8, new Vector2(0, 31), new Vector2(32, 32), s_Material);
                s.Start();
                s_Sprites.Add(s);
                s_Meshes.Add(((SpriteOwnMesh)s.Geometry).mesh);
            }
        }

        // One batcher and n batched sprites on it, registered and sent once.
        public static void BuildBatchedSprites(int n)
        {
            var go = new GameObject("Batcher");
            go.AddComponent<SkinnedMeshRenderer>().sharedMaterial = s_Material;
            s_Batcher = go.AddComponent<SpriteBatcher>();
            s_Batcher.growStep = n;
            s_Batcher.Initialize();
            for (int i = 0; i < n; ++i)
            {
                var sprite = new GameObject("batched " + i);
                sprite.SetActive(false);
                sprite.transform.position = GridPlace(i);
                StaticSprite s = sprite.AddComponent<StaticSprite>();
                s.batched = true;
                s.batcher = s_Batcher;
                s.width = 8;
                s.height = 8;
                s.framePixelOrigin = new Vector2(0, 31);
                s.framePixelSize = new Vector2(32, 32);
                sprite.SetActive(true);
                s_Sprites.Add(s);
            }
            s_Batcher.FlushChanges();
        }

        // Every sprite of the kit rebuilt once: size, UVs and colour (each a little different
        // every round, so that nothing is skipped).
        public static int KitRebuilds(int rounds)
        {
            for (int r = 0; r < rounds; ++r)
            {
                float f = (++s_Round & 7) * 0.125f;
                Rect uv = new Rect(0, 0.875f, 0.125f, 0.125f - f * 0.01f);
                Color c = new Color(1, f, 1 - f, 1);
                foreach (StaticSprite s in s_Sprites)
                {
                    s.SetSize(8 + f, 8 - f);
                    s.SetUVs(uv);
                    s.SetColor(c);
                }
            }
            return rounds * s_Sprites.Count;
        }

        // The same vertices, UVs and colours filled by hand and given to the same meshes.
        public static int DirectRebuilds(int rounds)
        {
            for (int r = 0; r < rounds; ++r)
            {
                float f = (++s_Round & 7) * 0.125f;
                float w = 0.5f * (8 + f), h = 0.5f * (8 - f);
                float u = 0.125f, v = 0.875f, uw = 0.125f, vh = 0.125f - f * 0.01f;
                Color c = new Color(1, f, 1 - f, 1);
                s_Vertices[0] = new Vector3(-w, h, 0);
                s_Vertices[1] = new Vector3(-w, -h, 0);
                s_Vertices[2] = new Vector3(w, -h, 0);
                s_Vertices[3] = new Vector3(w, h, 0);
                s_Uvs[0] = new Vector2(u, v + vh);
                s_Uvs[1] = new Vector2(u, v);
                s_Uvs[2] = new Vector2(u + uw, v);
                s_Uvs[3] = new Vector2(u + uw, v + vh);
                for (int i = 0; i < 4; ++i)
                    s_Colors[i] = c;
                foreach (Mesh m in s_Meshes)
                {
                    m.vertices = s_Vertices;
                    m.RecalculateBounds();
                    m.uv = s_Uvs;
                    m.colors = s_Colors;
                }
            }
            return rounds * s_Meshes.Count;
        }

        // Every batched sprite's transform moved a little; nothing else changes.
        public static void MoveBatched()
        {
            float dx = (++s_Round & 1) == 0 ? 0.5f : -0.5f;
            foreach (StaticSprite s in s_Sprites)
            {
                Transform t = s.transform;
                t.position = t.position + new Vector3(dx, 0, 0);
            }
        }

        public static long BatcherUploadedBytes()
        {
            return s_Batcher != null ? s_Batcher.uploads.bytes : -1;
        }

        public static void ResetBatcherUploads()
        {
            if (s_Batcher != null)
                s_Batcher.uploads.Reset();
        }

        public static void DestroyAll()
        {
            foreach (StaticSprite s in s_Sprites)
                if (s != null)
                    Object.DestroyImmediate(s.gameObject);
            s_Sprites.Clear();
            s_Meshes.Clear();
            if (s_Batcher != null)
                Object.DestroyImmediate(s_Batcher.gameObject);
            s_Batcher = null;
        }
    }
}
