using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // Grocery faces read back from the merged mesh, and the pupils' limits and return.
    [TestFixture]
    public class FaceTests : BagWorldFixture
    {
        static readonly Vector2 EyeOffset = new Vector2(0.25f, 0);
        static readonly Vector2 MouthOffset = new Vector2(0, 0.5f);

        // A grocery of the type whose model mesh has `vertices` vertices in two sub-meshes, with
        // frames "wide" (eyes and mouth), "closed" twice (the later wins) and the presets.
        QOB_GroceryAnim MakeFace(int type, int vertices) { return MakeFace(type, vertices, 2); }

        // Combining copies the model's vertices once per sub-mesh, so the face ranges index the
        // first copy.
        QOB_GroceryAnim MakeFace(int type, int vertices, int subMeshes)
        {
            QOB_Grocery g = MakeGrocery(type, 2, 4);
            Keep(g.gameObject);
            g.gameObject.SetActive(false);
            g.gameObject.AddComponent<Animation>();
            GameObject model = new GameObject("Model");
            model.transform.parent = g.transform;
            Mesh mesh = new Mesh();
            Vector3[] v = new Vector3[vertices];
            Vector2[] uv = new Vector2[vertices];
            for (int i = 0; i < vertices; ++i)
            {
                v[i] = new Vector3(i % 7, i / 7, 0);
                uv[i] = new Vector2(i * 0.01f, 0.5f - i * 0.005f);
            }
            mesh.vertices = v;
            mesh.uv = uv;
            mesh.subMeshCount = subMeshes;
            int part = (vertices / subMeshes) / 3 * 3;
            for (int s = 0; s < subMeshes; ++s)
            {
                int[] triangles = new int[part];
                for (int i = 0; i < part; ++i)
                    triangles[i] = s == 0 ? i : vertices - 1 - i;
                mesh.SetTriangles(triangles, s);
            }
            model.AddComponent<MeshFilter>().sharedMesh = mesh;
            model.AddComponent("MeshRenderer");
            QOB_GroceryAnim anim = g.gameObject.AddComponent<QOB_GroceryAnim>();
            anim.model = model;
            anim.defaultFaceKey = "base";
            anim.faceFrames = new[]
            {
                new FaceFrame { name = "wide", eyesOffset = EyeOffset, mouthOffset = MouthOffset },
                new FaceFrame { name = "closed", eyesOffset = new Vector2(9, 9), mouthOffset = new Vector2(9, 9) },
                new FaceFrame { name = "closed", eyesOffset = new Vector2(0.5f, 0.5f), mouthOffset = new Vector2(0.5f, 0) },
            };
            anim.stressExpression = new FaceExpression { eyesKey = "wide", mouthKey = "wide" };
            anim.tiltedExpression = new FaceExpression { eyesKey = "closed", mouthKey = "closed" };
            g.gameObject.SetActive(true);
            Frames(2);
            return anim;
        }

        static Vector2 Uv(QOB_GroceryAnim anim, int vertex) { return anim.faceMesh.uv[vertex]; }

        static void Near(Vector2 expected, Vector2 actual, string what)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-5f, what + " x");
            Assert.AreEqual(expected.y, actual.y, 1e-5f, what + " y");
        }

        [Test]
        public void FramesMoveOnlyTheFaceVerticesFromTheirBaseAndNeverAccumulate()
        {
            QOB_GroceryAnim anim = MakeFace(1, 40);
            Assert.AreEqual(80, anim.faceMesh.vertexCount, "one copy of the vertices per sub-mesh");
            Assert.AreEqual(new[] { 0, 1, 2, 3, 4, 5 }, anim.eyeVertices, "type 1's eye range");
            Assert.AreEqual(new[] { 6, 7, 8, 9, 10, 11 }, anim.mouthVertices, "type 1's mouth range");
            for (int round = 0; round < 3; ++round)
            {
                anim.ShowExpression(QOB_GroceryAnim.StressKind, true);
                Frames(1);
                Near(anim.baseUVs[2] + EyeOffset, Uv(anim, 2), "eye vertex 2, round " + round);
                Near(anim.baseUVs[7] + MouthOffset, Uv(anim, 7), "mouth vertex 7");
                Near(anim.baseUVs[20], Uv(anim, 20), "a body vertex");
                anim.HideExpression(QOB_GroceryAnim.StressKind);
                Frames(1);
                Near(anim.baseUVs[2], Uv(anim, 2), "back to the base face");
            }
        }

        // The merged mesh is the grocery's own: destroying the grocery destroys it (a critter of the
        // menu's showcase is made and destroyed each round); the meshes it was merged from stay.
        [Test]
        public void TheMergedFaceMeshGoesWithItsGroceryAndItsSourceStays()
        {
            Mesh source = new Mesh();
            source.vertices = new Vector3[] { Vector3.zero, Vector3.up, Vector3.right };
            source.uv = new Vector2[3];
            source.triangles = new[] { 0, 1, 2 };
            QOB_GroceryAnim anim = MakeFace(1, 40);
            Mesh merged = anim.faceMesh;
            Assert.IsNotNull(merged);
            anim.model.GetComponent<MeshFilter>().sharedMesh = source;
            anim.BuildFaceMesh();
            Mesh second = anim.faceMesh;
            Assert.AreEqual(3, second.vertexCount, "merged again from the source");
            Frames(1);
            Assert.IsTrue(merged == null, "a face built again replaces its earlier merged mesh");
            Object.Destroy(anim.gameObject);
            Frames(2);
            Assert.IsTrue(second == null, "the merged face mesh is destroyed with its grocery");
            Assert.IsFalse(source == null, "the mesh it was merged from stays");
            Object.DestroyImmediate(source);
        }

        [Test]
        public void TheHighestPriorityShowsAndTheEarlierOfEqualsWins()
        {
            QOB_GroceryAnim anim = MakeFace(2, 40);
            anim.ShowExpression(QOB_GroceryAnim.StressKind, true);   // priority 5: "wide"
            anim.ShowExpression(QOB_GroceryAnim.TiltedKind, true);   // priority 20: "closed"
            Frames(1);
            Near(anim.baseUVs[0] + new Vector2(0.5f, 0.5f), Uv(anim, 0), "20 over 5, the later \"closed\" frame");
            anim.HideExpression(QOB_GroceryAnim.TiltedKind);
            Frames(1);
            Near(anim.baseUVs[0] + EyeOffset, Uv(anim, 0), "5 again");
            anim.ShowExpression(QOB_GroceryAnim.TiltedKind, true);
            anim.ShowExpression(QOB_GroceryAnim.TiltedKind, true);
            Assert.AreEqual(2, anim.eyeRequests.Count, "a standing request is not added twice");
            anim.ClearExpressions();
            FaceExpression first = new FaceExpression { eyesKey = "wide", priority = 3, kind = 40 };
            FaceExpression second = new FaceExpression { eyesKey = "closed", priority = 3, kind = 41 };
            anim.AddEyesRequest(first, true);
            anim.AddEyesRequest(second, true);
            Frames(1);
            Near(anim.baseUVs[0] + EyeOffset, Uv(anim, 0), "equal priorities show the one added first");
        }

        [Test]
        public void UnknownKindsAndTypeZeroChangeNothing()
        {
            QOB_GroceryAnim anim = MakeFace(1, 40);
            anim.ShowExpression(3);
            anim.HideExpression(3);
            Assert.AreEqual(0, anim.eyeRequests.Count + anim.mouthRequests.Count, "kind 3 has no preset");
            QOB_GroceryAnim plain = MakeFace(0, 40);
            plain.ShowExpression(QOB_GroceryAnim.StressKind, true);
            Frames(1);
            for (int i = 0; i < 40; ++i)
                Near(plain.baseUVs[i], Uv(plain, i), "type 0 vertex " + i);
        }

        [Test]
        public void AFaceRangePastTheMeshIsClippedWithAnError()
        {
            using (LogRecorder log = new LogRecorder())
            {
                QOB_GroceryAnim anim = MakeFace(6, 25, 1);
                Assert.IsTrue(log.Contains("pass the face mesh's 25 vertices"), string.Join("|", log.lines.ToArray()));
                Assert.AreEqual(21, anim.eyeVertices.Length);
                Assert.AreEqual(4, anim.mouthVertices.Length, "21..30 clipped to 21..24");
                anim.ShowExpression(QOB_GroceryAnim.StressKind, true);
                Frames(1);
                Near(anim.baseUVs[24] + MouthOffset, Uv(anim, 24), "the last vertex");
            }
        }

        [Test]
        public void AFramedEyeHidesThePupilsAndAnUnknownKeyShowsThem()
        {
            QOB_GroceryAnim anim = MakeFace(1, 40);
            GameObject eyesObject = new GameObject("Eyes");
            eyesObject.transform.parent = anim.transform;
            anim.eyes = eyesObject.AddComponent<EyeController>();
            // A controller on the grocery itself hides its pupils, never the grocery.
            EyeController onGrocery = anim.gameObject.AddComponent<EyeController>();
            GameObject pupil = new GameObject("Pupil");
            pupil.transform.parent = anim.transform;
            onGrocery.pupilA = pupil.AddComponent<EyePupil>();
            onGrocery.SetVisible(false);
            Assert.IsTrue(anim.gameObject.activeSelf);
            Assert.IsFalse(pupil.activeSelf);
            onGrocery.SetVisible(true);
            Assert.IsTrue(pupil.activeSelf);
            anim.ShowExpression(QOB_GroceryAnim.StressKind, true);
            Frames(1);
            Assert.IsFalse(anim.eyes.visible, "a drawn eye frame hides the pupils");
            Assert.IsFalse(eyesObject.activeSelf);
            anim.ClearExpressions();
            Frames(1);
            Assert.IsTrue(anim.eyes.visible, "the base face (\"base\" names no frame) shows them");
            Near(anim.baseUVs[1], Uv(anim, 1), "offset zero");
        }

        [Test]
        public void ATimedPresetEndsAfterItsDuration()
        {
            QOB_GroceryAnim anim = MakeFace(1, 40);
            anim.stressExpression.duration = 0.5f;
            anim.ShowExpression(QOB_GroceryAnim.StressKind);
            Frames(20);
            Assert.AreEqual(1, anim.eyeRequests.Count, "standing at 1/3 s");
            Frames(20);
            Assert.AreEqual(0, anim.eyeRequests.Count, "removed after 0.5 s");
            Near(anim.baseUVs[0], Uv(anim, 0), "the base face again");
        }

        [Test]
        public void ATimedPresetWithALongerClipEndsItsFaceThenItsClipBackOnTheFirstFrame()
        {
            QOB_GroceryAnim anim = MakeFace(1, 40);
            GameObject pose = new GameObject("Pose");
            pose.transform.parent = anim.transform;
            pose.transform.localPosition = Vector3.zero;
            AnimationClip clip = new AnimationClip();
            clip.name = "wobble";
            clip.SetCurve("Pose", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0f, 0f, 2f, 4f));
            anim.stressExpression.clip = clip;
            anim.stressExpression.duration = 0.5f;
            anim.PlayExpression(QOB_GroceryAnim.StressKind);
            Frames(40);
            Assert.AreEqual(0, anim.eyeRequests.Count + anim.mouthRequests.Count, "the face ends after 0.5 s");
            Near(anim.baseUVs[0], Uv(anim, 0), "the base eyes");
            Assert.AreEqual(1, anim.playingClips.Count, "the clip plays on");
            Assert.IsTrue(anim.animationComponent.IsPlaying(clip.ToString()));
            // Wherever the clip has left the pose, stopping samples its first frame.
            pose.transform.localPosition = new Vector3(3, 0, 0);
            Frames(90);
            Assert.AreEqual(0, anim.playingClips.Count, "stopped after its 2 s");
            Assert.AreEqual(0, pose.transform.localPosition.x, 1e-4f, "the pose is back at the clip's first frame");
            Object.DestroyImmediate(clip);
        }

        [Test]
        public void AModelWithoutAMeshLogsAndAppliesNothing()
        {
            QOB_Grocery g = MakeGrocery(1, 2, 4);
            Keep(g.gameObject);
            g.gameObject.SetActive(false);
            GameObject model = new GameObject("Model");
            model.transform.parent = g.transform;
            model.AddComponent<MeshFilter>();
            model.AddComponent("MeshRenderer");
            QOB_GroceryAnim anim = g.gameObject.AddComponent<QOB_GroceryAnim>();
            anim.model = model;
            using (LogRecorder log = new LogRecorder())
            {
                g.gameObject.SetActive(true);
                Frames(2);
                Assert.IsTrue(log.Contains("the face model has no mesh"));
            }
            Assert.IsNull(anim.faceMesh);
            anim.OffsetEyesUV(new Vector2(1, 1));
        }

        // A pupil moved only by the test: its controller's own steps are off.
        EyePupil LonePupil(Vector3 at)
        {
            EyeController eyes = MakeEyes(at);
            eyes.enabled = false;
            Frames(1);
            return eyes.pupilA;
        }

        // The pupil's limit: 0.43 - 0.115 x size.
        [TestCase(0.8f, 0.338f)]
        [TestCase(1.0f, 0.315f)]
        [TestCase(2.7f, 0.1195f)]
        [TestCase(4.6f, 0.0f)]
        public void APupilMovesAtMostItsLimit(float size, float limit)
        {
            EyePupil pupil = LonePupil(new Vector3(100, 0, 0));
            pupil.SetScale(size);
            pupil.FollowPoint(new Vector3(120, 0, 0));
            Assert.AreEqual(limit, pupil.transform.position.x - 100, 1e-4f, "a far target gives the limit");
            pupil.FollowPoint(new Vector3(100, 0, 0));
            Assert.AreEqual(100, pupil.transform.position.x, 1e-4f, "the rest point itself gives 0");
        }

        [Test]
        public void TheReturnHoldsHalfASecondThenEasesBackInHalfASecond()
        {
            Assert.AreEqual(0.0f, EyePupil.ReturnFraction(0.25f, 0.5f), 1e-6f);
            Assert.AreEqual(0.0f, EyePupil.ReturnFraction(0.5f, 0.5f), 1e-6f);
            Assert.AreEqual(Mathf.Sin(1.5707964f * 0.5f), EyePupil.ReturnFraction(0.75f, 0.5f), 1e-6f);
            Assert.AreEqual(1.0f, EyePupil.ReturnFraction(1.0f, 0.5f), 1e-6f);
            EyePupil pupil = LonePupil(Vector3.zero);
            pupil.FollowPoint(new Vector3(10, 0, 0));
            float moved = pupil.transform.localPosition.x;
            pupil.StartReturn();
            Frames(29);
            Assert.AreEqual(moved, pupil.transform.localPosition.x, 1e-5f, "held");
            Frames(32);
            Assert.AreEqual(0, pupil.transform.localPosition.x, 1e-5f, "at rest after 1 s");
            Assert.IsFalse(pupil.returning);
        }

        [Test]
        public void SetPupilScaleMapsOntoTheSizeRange()
        {
            EyeController eyes = MakeEyes(Vector3.zero);
            Frames(1);
            float[] t = { 0, 1, 2 };
            float[] size = { 0.8f, 2.7f, 4.6f };
            for (int i = 0; i < 3; ++i)
            {
                eyes.SetPupilScale(t[i]);
                Assert.AreEqual(size[i], eyes.pupilA.pupilScale, 1e-5f);
            }
        }

        [Test]
        public void GlanceModeOneNeverGlancesAndOtherModesGlanceAfterTheIdleDelay()
        {
            GameObject holder = Keep(new GameObject("Eyes"));
            EyeController eyes = holder.AddComponent<EyeController>();
            eyes.glanceMode = 1;
            Frames(240);
            Assert.IsFalse(eyes.glancePending);
            eyes.glanceMode = 0;
            eyes.glanceTimer = 0;
            Frames(170);
            Assert.IsFalse(eyes.glancePending, "not before 3 s");
            Frames(15);
            Assert.IsTrue(eyes.glancePending);
            Assert.That(eyes.glanceWait, Is.InRange(2.0f, 5.0f));
        }
    }
}
