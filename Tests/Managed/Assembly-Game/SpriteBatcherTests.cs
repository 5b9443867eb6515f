using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using OrvelEngineTests;
using Object = OrvelEngine.Object;

namespace GameTests
{
    // Batched sprites and the batcher's slots, orders and sends, over the 2 × 2 checker atlas.
    public abstract class BatcherFixture : HeadlessCameraFixture
    {
        protected Material material;
        protected Texture atlas;
        protected readonly List<string> logged = new List<string>();

        [SetUp]
        public void MakeAtlas()
        {
            // The shader needs the device (this set-up may run before the camera fixture's).
            if (!GraphicsProbe.StartHeadlessDevice())
                Assert.Ignore("no headless OpenGL ES 2.0 context");
            // The frame's managers (deferred destruction, delayed calls) exist without a frame run.
            EngineProbe.RunFrames(0, 0f);
            material = GraphicsProbe.NewShaderMaterial(SpritePixelTests.SpriteShader);
            Assert.IsTrue(material != null, "the sprite shader compiles");
            atlas = GraphicsProbe.NewCheckerTexture();
            material.mainTexture = atlas;
            logged.Clear();
            Application.RegisterLogCallback((condition, stackTrace, type) =>
            {
                if (type == LogType.Error || type == LogType.Warning)
                    logged.Add(condition);
            });
            SetUpScene();
        }

        // What a fixture builds on the atlas before each test (NUnit runs the set-ups of a
        // fixture's several classes in no order one can rely on).
        protected virtual void SetUpScene() { }

        [TearDown]
        public void DestroyAtlas()
        {
            Application.RegisterLogCallback(null);
            DestroyMade();
            Object.DestroyImmediate(material);
            Object.DestroyImmediate(atlas);
        }

        // A batcher with its skinned renderer, not yet initialised.
        protected SpriteBatcher Batcher(int growStep = 10, int winding = 1, bool withRenderer = true)
        {
            var go = new GameObject("batcher");
            made.Add(go);
            if (withRenderer)
                go.AddComponent<SkinnedMeshRenderer>().sharedMaterial = material;
            SpriteBatcher b = go.AddComponent<SpriteBatcher>();
            b.growStep = growStep;
            b.triangleWinding = winding;
            return b;
        }

        // An 8 × 8 batched sprite showing the checker texel at that pixel origin.
        protected StaticSprite Sprite(SpriteBatcher b, string name, Vector3 position, int drawOrder = 0,
                                      float originX = 1, float originY = 1)
        {
            var go = new GameObject(name);
            made.Add(go);
            go.SetActive(false);
            go.transform.position = position;
            StaticSprite s = go.AddComponent<StaticSprite>();
            s.batched = true;
            s.batcher = b;
            s.width = 8;
            s.height = 8;
            s.drawOrder = drawOrder;
            s.framePixelOrigin = new Vector2(originX, originY);
            s.framePixelSize = new Vector2(1, 1);
            go.SetActive(true);
            return s;
        }

        protected static int Slot(SpriteRoot s)
        {
            SpriteBatchedMesh m = s.Geometry as SpriteBatchedMesh;
            return m != null ? m.slotIndex : -1;
        }
    }

    [TestFixture]
    public class SpriteBatcherTests : BatcherFixture
    {
        [Test]
        public void SpritesQueueUntilTheBatcherIsReadyAndTakeSlotsInQueueOrder()
        {
            SpriteBatcher b = Batcher();
            StaticSprite a = Sprite(b, "a", Vector3.zero);
            StaticSprite gone = Sprite(b, "gone", Vector3.zero);
            StaticSprite c = Sprite(b, "c", Vector3.zero);
            StaticSprite off = Sprite(b, "off", Vector3.zero);
            Assert.IsNull(a.Geometry, "queued, no slot yet");
            Assert.IsNull(b.RegisterSprite(a), "registering again while not ready queues nothing new");
            Object.DestroyImmediate(gone.gameObject);
            off.gameObject.SetActive(false);   // leaves the queue
            b.Initialize();
            Assert.IsTrue(b.IsReady);
            Assert.AreEqual(new[] { 9, 8 }, new[] { Slot(a), Slot(c) });
            Assert.IsTrue(a.Registered && c.Registered);
            Assert.IsNull(off.Geometry);
            Assert.IsFalse(b.IsRegistered(off));
            CollectionAssert.IsEmpty(logged);
        }

        [Test]
        public void SlotsAreTakenFromTheTopOfEachGrowthAndAReleasedSlotComesBackFirst()
        {
            SpriteBatcher b = Batcher();
            b.Initialize();
            var sprites = new List<StaticSprite>();
            for (int i = 0; i < 11; ++i)
                sprites.Add(Sprite(b, "s" + i, Vector3.zero));
            Assert.AreEqual(9, Slot(sprites[0]));
            Assert.AreEqual(8, Slot(sprites[1]));
            Assert.AreEqual(0, Slot(sprites[9]));
            Assert.AreEqual(19, Slot(sprites[10]));
            Assert.AreEqual(20, b.SlotCount);

            // Registering twice takes one slot.
            Assert.AreSame(sprites[3].Geometry, b.RegisterSprite(sprites[3]));

            SpriteBatchedMesh released = (SpriteBatchedMesh)sprites[4].Geometry;
            b.UnregisterSprite(sprites[4]);
            Assert.IsNull(sprites[4].Geometry);
            Assert.IsFalse(sprites[4].Registered);
            Assert.IsNull(released.sprite);
            for (int i = 0; i < 4; ++i)
                Assert.AreEqual(Vector3.zero, b.Vertices[4 * released.slotIndex + i]);
            Assert.AreSame(b.transform, b.Bones[released.slotIndex]);

            StaticSprite next = Sprite(b, "next", Vector3.zero);
            Assert.AreEqual(released.slotIndex, Slot(next), "the released slot before the lower free ones");
            Assert.AreSame(next.transform, b.Bones[released.slotIndex]);
            Assert.IsNull(b.GetSlotMesh(20));
            Assert.AreSame(released, b.GetSlotMesh(released.slotIndex));
        }

        [Test]
        public void EveryBindPoseIsTheIdentitySoARestingSpriteDrawsWhereItStands()
        {
            SpriteBatcher b = Batcher(4);
            b.transform.position = new Vector3(3, 4, 0);
            b.Initialize();
            Sprite(b, "a", new Vector3(-7, 2, 0));
            Sprite(b, "b", new Vector3(5, -1, 1));
            foreach (Matrix4x4 m in b.BindPoses)
                Assert.AreEqual(Matrix4x4.identity, m);
        }

        // Triangle entries of the quad of slot 9 (corners 36..39) after one registration.
        [TestCase(0, new[] { 36, 37, 39, 39, 37, 38 })]
        [TestCase(1, new[] { 36, 39, 37, 39, 38, 37 })]
        [TestCase(7, new[] { 36, 39, 37, 39, 38, 37 })]
        public void TrianglePatterns(int winding, int[] expected)
        {
            SpriteBatcher b = Batcher(10, winding);
            b.Initialize();
            Sprite(b, "a", Vector3.zero, 5);   // the highest layer: drawn last
            int[] t = b.Triangles;
            CollectionAssert.AreEqual(expected, new ArraySegment<int>(t, 6 * 9, 6));
        }

        static string Order(SpriteBatcher b, Dictionary<int, string> names)
        {
            var parts = new List<string>();
            int[] t = b.Triangles;
            int[] order = b.DrawOrder;
            for (int p = 0; p < order.Length; ++p)
            {
                Assert.AreEqual(order[p], t[6 * p] / 4, "the triangles follow the drawing order");
                parts.Add(names[order[p]]);
            }
            return string.Join(",", parts.ToArray());
        }

        // Four sprites on layers 0, 10, 20, 30 drawn a, b, c, d; one move each.
        [TestCase("front a", "b,c,d,a", "a", 31)]
        [TestCase("front d", "a,b,c,d", "d", 31)]
        [TestCase("back d", "d,a,b,c", "d", -1)]
        [TestCase("a before c", "b,c,a,d", "a", 21)]
        [TestCase("c before a", "a,b,c,d", "c", 20)]
        [TestCase("d behind b", "a,d,b,c", "d", 9)]
        [TestCase("a behind c", "a,b,c,d", "a", 0)]
        public void SingleMoves(string move, string order, string moved, int layer)
        {
            SpriteBatcher b = Batcher(4);
            b.Initialize();
            var sprites = new Dictionary<string, StaticSprite>();
            var names = new Dictionary<int, string>();
            int n = 0;
            foreach (string name in new[] { "a", "b", "c", "d" })
            {
                sprites[name] = Sprite(b, name, Vector3.zero, 10 * n++);
                names[Slot(sprites[name])] = name;
            }
            Func<string, SpriteBatchedMesh> m = name => (SpriteBatchedMesh)sprites[name].Geometry;
            Assert.AreEqual("a,b,c,d", Order(b, names));
            switch (move)
            {
                case "front a": b.BringToFront(m("a")); break;
                case "front d": b.BringToFront(m("d")); break;
                case "back d": b.SendToBack(m("d")); break;
                case "a before c": b.PlaceInFrontOf(m("a"), m("c")); break;
                case "c before a": b.PlaceInFrontOf(m("c"), m("a")); break;
                case "d behind b": b.PlaceBehind(m("d"), m("b")); break;
                case "a behind c": b.PlaceBehind(m("a"), m("c")); break;
            }
            Assert.AreEqual(order, Order(b, names));
            Assert.AreEqual(layer, m(moved).drawLayer);
            // The new layer keeps the place through a full sort.
            b.RebuildDrawOrder();
            Assert.AreEqual(order, Order(b, names));
        }

        [Test]
        public void BringingTheLastOneToFrontAgainRaisesItsLayerAgainAndForeignMeshesMoveNothing()
        {
            SpriteBatcher b = Batcher(2);
            b.Initialize();
            StaticSprite a = Sprite(b, "a", Vector3.zero, 1);
            StaticSprite last = Sprite(b, "last", Vector3.zero, 2);
            var mesh = (SpriteBatchedMesh)last.Geometry;
            b.BringToFront(mesh);
            b.BringToFront(mesh);
            Assert.AreEqual(4, mesh.drawLayer);

            SpriteBatcher other = Batcher(2);
            other.Initialize();
            StaticSprite foreign = Sprite(other, "foreign", Vector3.zero);
            int[] before = b.DrawOrder;
            b.BringToFront((SpriteBatchedMesh)foreign.Geometry);
            b.PlaceInFrontOf((SpriteBatchedMesh)a.Geometry, (SpriteBatchedMesh)foreign.Geometry);
            b.PlaceBehind((SpriteBatchedMesh)last.Geometry, (SpriteBatchedMesh)foreign.Geometry);
            CollectionAssert.AreEqual(before, b.DrawOrder);
            Assert.IsFalse(b.IsRegistered(foreign));
            Assert.AreEqual(1, ((SpriteBatchedMesh)a.Geometry).drawLayer);
        }

        [Test]
        public void SetDrawOrderResortsABatchedSpriteAndStoresNothingForAnOwnMesh()
        {
            SpriteBatcher b = Batcher(2);
            b.Initialize();
            StaticSprite a = Sprite(b, "a", Vector3.zero, 1);
            StaticSprite z = Sprite(b, "z", Vector3.zero, 2);
            a.SetDrawOrder(5);
            CollectionAssert.AreEqual(new[] { Slot(z), Slot(a) }, b.DrawOrder);

            StaticSprite own = StaticSprite.Create("own", Vector3.zero);
            made.Add(own.gameObject);
            own.SetDrawOrder(7);
            Assert.AreEqual(0, own.drawOrder);
        }

        [Test]
        public void AFrameOfColourChangesSendsOnlyColours()
        {
            SpriteBatcher b = Batcher();
            b.Initialize();
            StaticSprite s = Sprite(b, "s", Vector3.zero);
            b.FlushChanges();
            Assert.AreEqual(1, b.uploads.fullSends, "registration sends everything");
            b.uploads.Reset();

            s.SetColor(new Color(1, 0, 0, 1));
            b.FlushChanges();
            Assert.AreEqual(new[] { 1, 0, 0, 0, 0 }, new[] { b.uploads.colorSends, b.uploads.vertexSends,
                b.uploads.uvSends, b.uploads.fullSends, b.uploads.boundsRecalcs });
            Assert.AreEqual(new Color(1, 0, 0, 1), b.SharedMesh.colors[4 * Slot(s)]);

            // Vertices without automatic bounds leave the bounds alone.
            b.uploads.Reset();
            b.autoRecalcBounds = false;
            s.SetSize(4, 4);
            b.FlushChanges();
            Assert.AreEqual(new[] { 0, 1, 0 }, new[] { b.uploads.colorSends, b.uploads.vertexSends, b.uploads.boundsRecalcs });

            // Nothing changed: nothing is sent.
            b.uploads.Reset();
            b.FlushChanges();
            Assert.AreEqual(0, b.uploads.bytes);
        }

        [Test]
        public void HidingASlotZeroesItsSharedVerticesAndShowingRebuildsThem()
        {
            SpriteBatcher b = Batcher();
            b.Initialize();
            StaticSprite s = Sprite(b, "s", Vector3.zero);
            int first = 4 * Slot(s);
            Vector3 corner = b.Vertices[first];
            Assert.AreEqual(new Vector3(-4, 4, 0), corner);
            s.Hide(true);
            for (int i = 0; i < 4; ++i)
                Assert.AreEqual(Vector3.zero, b.Vertices[first + i]);
            s.SetSize(8, 8);
            Assert.AreEqual(Vector3.zero, b.Vertices[first], "a hidden slot takes no vertices");
            s.Hide(false);
            Assert.AreEqual(corner, b.Vertices[first]);
        }

        [Test]
        public void BoundsAreMarkedEveryIntervalUntilStopped()
        {
            SpriteBatcher b = Batcher();
            b.Initialize();
            Sprite(b, "s", Vector3.zero);
            b.FlushChanges();
            b.uploads.Reset();
            b.StartBoundsRefresh(2);
            // Quarter-second frames (the engine clamps longer steps).
            var seen = new List<int>();
            for (int step = 0; step < 28; ++step)
            {
                EngineProbe.RunFrames(1, 0.25f);
                seen.Add(b.uploads.boundsRecalcs);
            }
            // Marks at 2, 4 and 6 s, each recomputed by that frame's or the next frame's flush.
            string trace = string.Join(" ", seen.ConvertAll(v => v.ToString()).ToArray());
            Assert.AreEqual(0, seen[6], "nothing by 1.75 s: " + trace);
            Assert.AreEqual(1, seen[13], "one by 3.5 s: " + trace);
            Assert.AreEqual(2, seen[21], "two by 5.5 s: " + trace);
            Assert.AreEqual(3, seen[27], "three by 7 s: " + trace);
            b.StopBoundsRefresh();
            EngineProbe.RunFrames(12, 0.25f);
            Assert.AreEqual(3, b.uploads.boundsRecalcs);
        }

        [Test]
        public void PixelToUVConversions()
        {
            SpriteBatcher b = Batcher();
            Assert.AreEqual(Vector2.zero, b.PixelPointToUV(1, 1), "no atlas before set-up");
            b.Initialize();
            Assert.AreEqual(new Vector2(0, 1), b.PixelPointToUV(0, 0));
            Assert.AreEqual(new Vector2(1, 0), b.PixelPointToUV(new Vector2(1, 1)));
            Assert.AreEqual(new Vector2(0.5f, 0.5f), b.PixelSizeToUV(1, 1));

            // A texture one pixel wide and high divides by nothing.
            var single = new Texture2D(1, 1);
            try
            {
                material.mainTexture = single;
                SpriteBatcher narrow = Batcher();
                narrow.Initialize();
                Assert.AreEqual(Vector2.zero, narrow.PixelPointToUV(0, 0));
                Assert.AreEqual(new Vector2(3, 2), narrow.PixelSizeToUV(3, 2));
            }
            finally
            {
                material.mainTexture = atlas;
                Object.DestroyImmediate(single);
            }
        }

        [Test]
        public void AGrowthStepBelowOneGrowsByOneWithOneWarning()
        {
            SpriteBatcher b = Batcher(0);
            b.Initialize();
            for (int i = 0; i < 3; ++i)
                Assert.AreEqual(i, Slot(Sprite(b, "s" + i, Vector3.zero)));
            Assert.AreEqual(3, b.SlotCount);
            Assert.AreEqual(1, logged.Count);
            StringAssert.Contains("batcher", logged[0]);
        }

        [Test]
        public void ABatcherWithoutASkinnedRendererLogsOnceAndKeepsItsSpritesQueued()
        {
            SpriteBatcher b = Batcher(10, 1, false);
            StaticSprite s = Sprite(b, "s", Vector3.zero);
            b.Initialize();
            Assert.IsFalse(b.IsReady);
            Assert.IsNull(s.Geometry);
            Assert.AreEqual(1, logged.Count);
            StringAssert.Contains("'batcher'", logged[0]);
            b.FlushChanges();

            // A batched sprite with no batcher at all logs its own name and holds no geometry.
            StaticSprite loose = Sprite(null, "loose", Vector3.zero);
            Assert.IsNull(loose.Geometry);
            StringAssert.Contains("'loose'", logged[1]);
            loose.SetSize(3, 3);
            Assert.AreEqual(8f, loose.width);
        }

        [Test]
        public void DisablingGivesTheSlotBackAndEnablingTakesOneAgain()
        {
            SpriteBatcher b = Batcher();
            b.Initialize();
            StaticSprite s = Sprite(b, "s", Vector3.zero);
            s.gameObject.SetActive(false);
            Assert.IsFalse(b.IsRegistered(s));
            Assert.IsNull(s.Geometry);
            s.gameObject.SetActive(true);
            Assert.IsTrue(b.IsRegistered(s));
            Rect uv = s.UVRect;
            CollectionAssert.AreEqual(new[] { 0.5f, 0f, 0.5f, 0.5f }, new[] { uv.x, uv.y, uv.width, uv.height },
                "the frame survives the new slot");
        }

        [Test]
        public void ASpriteThatLeftBatchingStaysOnItsOwnMeshAcrossDisableAndEnable()
        {
            SpriteBatcher b = Batcher();
            b.Initialize();
            StaticSprite s = Sprite(b, "s", Vector3.zero);
            s.gameObject.SetActive(false);
            s.gameObject.SetActive(true);
            s.Batched = false;
            Assert.IsInstanceOf<SpriteOwnMesh>(s.Geometry);
            Assert.IsNull(s.batcher);
            s.gameObject.SetActive(false);
            s.gameObject.SetActive(true);
            Assert.IsInstanceOf<SpriteOwnMesh>(s.Geometry);
            Assert.IsFalse(b.IsRegistered(s));

            // And back into a batcher: the own mesh goes.
            s.Batched = true;
            Assert.IsNull(s.Geometry);
            b.RegisterSprite(s);
            Assert.IsTrue(b.IsRegistered(s));
        }

        // A batcher gives back only slots of its own: another batcher's sprite, or its slot, changes
        // neither batcher, and this batcher's next registration still takes a slot of its own.
        [Test]
        public void ASpriteOfAnotherBatcherIsLeftAsItIs()
        {
            SpriteBatcher a = Batcher(2);
            a.Initialize();
            SpriteBatcher b = Batcher(2);
            b.Initialize();
            StaticSprite held = Sprite(a, "held", Vector3.zero);
            var mesh = (SpriteBatchedMesh)held.Geometry;
            Vector3[] quad = new Vector3[4];
            System.Array.Copy(a.Vertices, 4 * mesh.slotIndex, quad, 0, 4);
            Assert.AreNotEqual(Vector3.zero, quad[0]);

            b.UnregisterSprite(held);
            b.ReleaseSlot(mesh);
            Assert.AreSame(mesh, held.Geometry);
            Assert.AreSame(a, held.batcher);
            Assert.IsTrue(held.Registered);
            Assert.AreSame(held, mesh.sprite);
            Assert.IsTrue(a.IsRegistered(held));
            for (int i = 0; i < 4; ++i)
                Assert.AreEqual(quad[i], a.Vertices[4 * mesh.slotIndex + i], "the quad still drawn in its own batcher");
            Assert.AreSame(held.transform, a.Bones[mesh.slotIndex]);

            StaticSprite next = Sprite(b, "next", Vector3.zero);
            var taken = (SpriteBatchedMesh)next.Geometry;
            Assert.AreSame(b, taken.batcher, "a slot of b, not the one a holds");
            Assert.AreSame(taken, b.GetSlotMesh(1));
            Assert.AreSame(mesh, held.Geometry);
            CollectionAssert.IsEmpty(logged);
        }

        [Test]
        public void SpawnedClonesRegisterTheirSprite()
        {
            SpriteBatcher b = Batcher();
            b.Initialize();
            StaticSprite prefab = Sprite(b, "prefab", Vector3.zero);
            SpriteRoot clone = b.SpawnSpriteAt(prefab.gameObject, new Vector3(1, 2, 0), Quaternion.identity);
            Assert.IsNotNull(clone);
            made.Add(clone.gameObject);
            Assert.AreNotSame(prefab, clone);
            Assert.IsTrue(b.IsRegistered(clone));
            Assert.AreEqual(new Vector3(1, 2, 0), clone.transform.position);

            var plain = new GameObject("plain");
            made.Add(plain);
            Assert.IsNull(b.RegisterGameObject(plain));
        }
    }
}
