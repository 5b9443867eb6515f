using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Records the collisions and triggers its object receives.
    public class ContactRecorder : MonoBehaviour
    {
        public List<string> events = new List<string>();
        public List<Collision> enters = new List<Collision>();
        public List<Collision> stays = new List<Collision>();
        public List<Collider> triggers = new List<Collider>();
        public List<Rigidbody> triggerBodies = new List<Rigidbody>();

        void OnCollisionEnter(Collision collision) { events.Add("Enter " + collision.collider.gameObject.name); enters.Add(collision); }
        void OnCollisionStay(Collision collision) { stays.Add(collision); }
        void OnCollisionExit(Collision collision) { events.Add("Exit " + collision.collider.gameObject.name); }
        void OnTriggerEnter(Collider other)
        {
            events.Add("TriggerEnter " + other.gameObject.name);
            triggers.Add(other);
            triggerBodies.Add(other.attachedRigidbody);
        }
        void OnTriggerExit(Collider other) { events.Add("TriggerExit " + other.gameObject.name); }
    }

    // A grocery as the game moves it in physics mode: pushed towards a target each fixed step
    // with a speed clamp.
    public class PushedGrocery : MonoBehaviour
    {
        public Vector3 acceleration = new Vector3(20, 0, 0);
        public float maxSpeed = 3;
        public Rigidbody body;

        public void SwitchToPhysics()
        {
            body = gameObject.AddComponent<Rigidbody>();
            body.constraints = (RigidbodyConstraints)56;
            body.interpolation = RigidbodyInterpolation.Interpolate;
            body.useGravity = false;
            body.mass = 1;
        }

        void FixedUpdate()
        {
            if (body == null)
                return;
            body.AddForce(acceleration, ForceMode.Acceleration);
            Vector3 v = body.velocity;
            if (v.magnitude > maxSpeed)
                body.velocity = v.normalized * maxSpeed;
        }
    }

    // A bag floor: counts the bodies resting on it whose own-side normal lies within 45 degrees of up.
    public class BagFloor : MonoBehaviour
    {
        public int supports;
        void FixedUpdate() { supports = 0; }
        void OnCollisionStay(Collision collision)
        {
            foreach (ContactPoint contact in collision.contacts)
            {
                // The floor's own normal points from the grocery to the floor: down.
                if (Vector3.Angle(-contact.normal, Vector3.up) < 45)
                {
                    ++supports;
                    return;
                }
            }
        }
    }

    [TestFixture]
    public class PhysicsTests : MadeObjectsFixture
    {
        const float Step = 0.02f;

        [SetUp]
        public void StartScenario()
        {
            EngineProbe.SetFixedDeltaTime(Step);
            EngineProbe.RunFrames(3, Step);
        }

        [TearDown]
        public void EndScenario()
        {
            DestroyMade();
            EngineProbe.RunFrames(1, Step);
        }

        GameObject Box(string name, Vector3 position, Vector3 size, bool body)
        {
            GameObject made = Keep(new GameObject(name));
            made.transform.position = position;
            made.AddComponent<BoxCollider>().size = size;
            if (body)
                made.AddComponent<Rigidbody>();
            return made;
        }

        static void Frames(int count) { EngineProbe.RunFrames(count, Step); }

        [Test]
        public void ZeroDirectionsHitNothingBeforeTheSceneIsAsked()
        {
            Box("Floor", Vector3.zero, new Vector3(10, 1, 10), false);
            RaycastHit hit;
            Assert.IsFalse(Physics.Raycast(new Vector3(0, 5, 0), Vector3.zero, out hit, 100, -1));
            Assert.IsNull(hit.collider);
            Assert.AreEqual(0, Physics.RaycastAll(new Vector3(0, 5, 0), Vector3.zero, 100, -1).Length);
            Assert.AreEqual(0, Physics.CapsuleCastAll(Vector3.zero, Vector3.zero, 1, Vector3.zero, 100, -1).Length);
            Assert.AreEqual(0, Physics.SphereCastAll(new Ray(new Vector3(0, 5, 0), Vector3.zero), 1, 100, -1).Length);
            // Unnormalised directions are normalised.
            Assert.IsTrue(Physics.Raycast(new Vector3(0, 5, 0), new Vector3(0, -7, 0), out hit, 100, -1));
            Assert.AreEqual(4.5f, hit.distance, 1e-4f);
        }

        [Test]
        public void LayerMasksDefaultsAndHitTransforms()
        {
            GameObject low = Box("Low", Vector3.zero, Vector3.one, false);
            GameObject ignored = Box("Ignored", new Vector3(0, 3, 0), Vector3.one, false);
            ignored.layer = 2;
            RaycastHit[] hits = Physics.RaycastAll(new Ray(new Vector3(0, 10, 0), Vector3.down));
            Assert.AreEqual(1, hits.Length, "the one-argument form skips layer 2");
            Assert.AreSame(low.GetComponent<BoxCollider>(), hits[0].collider);
            Assert.AreSame(low.transform, hits[0].transform, "no body: the collider's transform");
            Assert.AreEqual(2, Physics.RaycastAll(new Ray(new Vector3(0, 10, 0), Vector3.down), float.PositiveInfinity, -1).Length);
            Assert.AreEqual(2, Physics.OverlapSphere(new Vector3(0, 1.5f, 0), 1.2f).Length, "every layer");
            Assert.AreEqual(0, Physics.OverlapSphere(new Vector3(50, 0, 0), 1).Length);

            // A child collider under a body: the hit's transform is the body's.
            GameObject parent = Keep(new GameObject("Parent"));
            parent.transform.position = new Vector3(5, 0, 0);
            Rigidbody body = parent.AddComponent<Rigidbody>();
            body.useGravity = false;
            GameObject child = Keep(new GameObject("Child"));
            child.transform.parent = parent.transform;
            child.transform.localPosition = Vector3.zero;
            BoxCollider childCollider = child.AddComponent<BoxCollider>();
            Assert.AreSame(body, childCollider.attachedRigidbody);
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Vector3(5, 10, 0), Vector3.down, out hit, 100, -1));
            Assert.AreSame(childCollider, hit.collider);
            Assert.AreSame(body, hit.rigidbody);
            Assert.AreSame(parent.transform, hit.transform);

            // Its own ray cast answers with the very wrapper it was called on.
            Assert.IsTrue(childCollider.Raycast(new Ray(new Vector3(5, 10, 0), Vector3.down), out hit, 100));
            Assert.AreSame(childCollider, hit.collider);
            Assert.AreEqual(Vector2.zero, hit.textureCoord);
        }

        [Test]
        public void SphereCastsAreCapsuleCastsWithOnePoint()
        {
            Box("Wall", new Vector3(0, 0, 10), new Vector3(4, 4, 1), false);
            Box("Start", Vector3.zero, Vector3.one, false);
            Ray ray = new Ray(Vector3.zero, Vector3.forward);
            RaycastHit[] spheres = Physics.SphereCastAll(ray, 0.5f, float.PositiveInfinity, -1);
            RaycastHit[] capsules = Physics.CapsuleCastAll(Vector3.zero, Vector3.zero, 0.5f, Vector3.forward, float.PositiveInfinity, -1);
            Assert.AreEqual(2, spheres.Length);
            Assert.AreEqual(capsules.Length, spheres.Length);
            for (int i = 0; i < spheres.Length; ++i)
            {
                Assert.AreSame(capsules[i].collider, spheres[i].collider);
                Assert.AreEqual(capsules[i].distance, spheres[i].distance);
                if (spheres[i].collider.gameObject.name == "Start")
                    Assert.AreEqual(0, spheres[i].distance, "overlapping at the start");
                else
                    Assert.AreEqual(9.0f, spheres[i].distance, 0.02f);
            }
        }

        [Test]
        public void ADroppedBoxSeesItsImpactAndEachSideSeesTheOther()
        {
            GameObject floor = Box("Floor", new Vector3(0, -0.5f, 0), new Vector3(10, 1, 10), false);
            GameObject box = Box("Box", new Vector3(0, 1.5f, 0), Vector3.one, true);
            ContactRecorder floorRecorder = floor.AddComponent<ContactRecorder>();
            ContactRecorder boxRecorder = box.AddComponent<ContactRecorder>();
            for (int i = 0; i < 60 && boxRecorder.enters.Count == 0; ++i)
                Frames(1);
            Assert.AreEqual(1, boxRecorder.enters.Count);
            Assert.AreEqual(1, floorRecorder.enters.Count);
            Collision onBox = boxRecorder.enters[0];
            Collision onFloor = floorRecorder.enters[0];
            Assert.AreEqual(4.43f, onBox.relativeVelocity.magnitude, 0.25f);
            Assert.AreEqual(-onBox.relativeVelocity.y, onFloor.relativeVelocity.y, 1e-5f, "negated between the sides");
            Assert.Greater(onBox.relativeVelocity.y, 0, "the floor's velocity minus the falling box's");
            Assert.IsNull(onBox.rigidbody, "the floor has no body");
            Assert.AreSame(floor.GetComponent<BoxCollider>(), onBox.collider);
            Assert.AreSame(box.GetComponent<Rigidbody>(), onFloor.rigidbody);
            Assert.AreSame(box.transform, onFloor.transform);
            Assert.Greater(onBox.contacts.Length, 0);
            foreach (ContactPoint contact in onBox.contacts)
            {
                Assert.AreSame(box.GetComponent<BoxCollider>(), contact.ownCollider);
                Assert.AreSame(floor.GetComponent<BoxCollider>(), contact.partnerCollider);
            }
            foreach (ContactPoint contact in onFloor.contacts)
                Assert.AreSame(floor.GetComponent<BoxCollider>(), contact.ownCollider);

            // At rest on the floor every normal of the box's side is within a degree of up.
            Frames(50);
            boxRecorder.stays.Clear();
            Frames(1);
            Assert.Greater(boxRecorder.stays.Count, 0);
            foreach (ContactPoint contact in boxRecorder.stays[0].contacts)
                Assert.Less(Vector3.Angle(contact.normal, Vector3.up), 1.0f);
        }

        [Test]
        public void AGroceryInPhysicsModeIsPushedWithAClampedSpeedAndCarriesItsChildColliders()
        {
            GameObject grocery = Keep(new GameObject("Grocery"));
            GameObject part = Keep(new GameObject("Part"));
            part.transform.parent = grocery.transform;
            BoxCollider partCollider = part.AddComponent<BoxCollider>();
            Assert.IsNull(partCollider.attachedRigidbody);
            PushedGrocery pushed = grocery.AddComponent<PushedGrocery>();
            pushed.SwitchToPhysics();
            Assert.AreSame(pushed.body, partCollider.attachedRigidbody, "the child's collider was rebuilt onto the body");
            Frames(50);
            Vector3 v = pushed.body.velocity;
            // Clamped in FixedUpdate, then the step adds one more step of the push.
            Assert.AreEqual(3.0f + 20 * Step, v.magnitude, 0.01f);
            Assert.AreEqual(0, v.y, 1e-5f, "no gravity");
            Assert.AreEqual(0, v.z, 1e-5f, "constraints 56 hold z");
            Assert.Greater(grocery.transform.position.x, 1.0f);

            // Launch: constraints off, gravity on, a velocity change and a spin.
            pushed.enabled = false;
            pushed.body.constraints = RigidbodyConstraints.None;
            pushed.body.useGravity = true;
            pushed.body.AddForce(new Vector3(0, 5, 0), ForceMode.VelocityChange);
            pushed.body.AddTorque(1, 2, 3, ForceMode.VelocityChange);
            Frames(1);
            Assert.Greater(pushed.body.velocity.y, 4.0f);
        }

        [Test]
        public void AKillZoneTriggerSeesTheBodyAndTheBodyHearsIt()
        {
            GameObject zone = Box("KillZone", new Vector3(0, -5, 0), new Vector3(20, 2, 20), false);
            zone.GetComponent<BoxCollider>().isTrigger = true;
            Assert.IsTrue(zone.GetComponent<BoxCollider>().isTrigger);
            ContactRecorder zoneRecorder = zone.AddComponent<ContactRecorder>();
            GameObject grocery = Keep(new GameObject("Grocery"));
            grocery.transform.position = new Vector3(0, 0, 0);
            Rigidbody body = grocery.AddComponent<Rigidbody>();
            ContactRecorder groceryRecorder = grocery.AddComponent<ContactRecorder>();
            GameObject part = Keep(new GameObject("Part"));
            part.transform.parent = grocery.transform;
            part.transform.localPosition = Vector3.zero;
            part.AddComponent<SphereCollider>().radius = 0.5f;
            Frames(60);
            Assert.Contains("TriggerEnter Part", zoneRecorder.events);
            Assert.AreSame(body, zoneRecorder.triggerBodies[0], "attachedRigidbody of the part");
            Assert.Contains("TriggerEnter KillZone", groceryRecorder.events, "the body's object gets it too");
        }

        [Test]
        public void ABagFloorCountsTheGroceriesRestingOnIt()
        {
            GameObject floor = Box("BagFloor", new Vector3(0, -0.5f, 0), new Vector3(10, 1, 10), false);
            BagFloor bag = floor.AddComponent<BagFloor>();
            Box("A", new Vector3(-2, 0.6f, 0), Vector3.one, true);
            Box("B", new Vector3(2, 0.6f, 0), Vector3.one, true);
            Frames(40);
            Assert.AreEqual(2, bag.supports);
        }

        [Test]
        public void DestroyingABodyLeavesItsChildrenStaticAndDeadComponentsRaise()
        {
            GameObject grid = Keep(new GameObject("Grid"));
            Rigidbody body = grid.AddComponent<Rigidbody>();
            body.useGravity = false;
            GameObject cell = Keep(new GameObject("Cell"));
            cell.transform.parent = grid.transform;
            BoxCollider cellCollider = cell.AddComponent<BoxCollider>();
            Assert.AreSame(body, cellCollider.attachedRigidbody);
            Object.Destroy(body);
            Frames(1);
            Assert.IsTrue(body == null);
            Assert.IsNull(cellCollider.attachedRigidbody, "the cell's collider is static now");
            RaycastHit hit;
            Assert.IsTrue(Physics.Raycast(new Vector3(0, 10, 0), Vector3.down, out hit, 100, -1));
            Assert.AreSame(cellCollider, hit.collider);

            Object.DestroyImmediate(cellCollider);
            Assert.Throws<NullReferenceException>(() => { bool t = cellCollider.isTrigger; });
            Assert.Throws<NullReferenceException>(() => body.velocity = Vector3.zero);
        }

        // Two up-facing triangles: one on the ground over x + z < 2, one a metre up over
        // x in 3..5, z in 0..2 with x - 3 + z < 2; the UVs are the ground coordinates halved.
        static Mesh TwoTriangles()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {
                new Vector3(0, 0, 0), new Vector3(0, 0, 2), new Vector3(2, 0, 0),
                new Vector3(3, 1, 0), new Vector3(3, 1, 2), new Vector3(5, 1, 0) };
            mesh.uv = new Vector2[] {
                new Vector2(0, 0), new Vector2(0, 1), new Vector2(1, 0),
                new Vector2(1.5f, 0), new Vector2(1.5f, 1), new Vector2(2.5f, 0) };
            mesh.triangles = new int[] { 0, 1, 2, 3, 4, 5 };
            mesh.RecalculateBounds();
            return mesh;
        }

        [Test]
        public void AScriptBuiltMeshColliderIsHitWhereItsTrianglesAre()
        {
            Mesh mesh = TwoTriangles();
            GameObject ground = Keep(new GameObject("Ground"));
            ground.transform.position = new Vector3(10, 0, 0);
            MeshCollider collider = ground.AddComponent<MeshCollider>();
            Assert.IsNull(collider.sharedMesh);
            collider.sharedMesh = mesh;
            Assert.AreSame(mesh, collider.sharedMesh);
            Frames(1);

            // x and z relative to the object; expected triangle (-1: no hit), height and UV.
            var cases = new[] {
                new { x = 0.5f, z = 0.5f, face = 0, y = 0f, u = 0.25f, v = 0.25f },
                new { x = 1.5f, z = 0.2f, face = 0, y = 0f, u = 0.75f, v = 0.1f },
                new { x = 1.8f, z = 1.8f, face = -1, y = 0f, u = 0f, v = 0f },  // inside the bounds, past the hypotenuse
                new { x = 2.5f, z = 0.5f, face = -1, y = 0f, u = 0f, v = 0f },  // between the triangles
                new { x = 3.5f, z = 1.0f, face = 1, y = 1f, u = 1.75f, v = 0.5f },
                new { x = 4.9f, z = 1.9f, face = -1, y = 0f, u = 0f, v = 0f },
            };
            foreach (var c in cases)
            {
                string where = "(" + c.x + ", " + c.z + ")";
                RaycastHit hit;
                bool struck = Physics.Raycast(new Vector3(10 + c.x, 5, c.z), Vector3.down, out hit, 100, -1);
                Assert.AreEqual(c.face >= 0, struck, where);
                if (!struck)
                {
                    Assert.IsNull(hit.collider, where);
                    continue;
                }
                Assert.AreSame(collider, hit.collider, where);
                Assert.AreEqual(c.face, hit.triangleIndex, where);
                Assert.AreEqual(5 - c.y, hit.distance, 1e-4f, where);
                Assert.AreEqual(10 + c.x, hit.point.x, 1e-4f, where);
                Assert.AreEqual(c.y, hit.point.y, 1e-4f, where);
                Assert.AreEqual(1, hit.normal.y, 1e-4f, where);
                Assert.AreEqual(c.u, hit.textureCoord.x, 1e-4f, where);
                Assert.AreEqual(c.v, hit.textureCoord.y, 1e-4f, where);
            }

            // Without a mesh there is no shape; the mesh back gives it again.
            collider.sharedMesh = null;
            Assert.IsNull(collider.sharedMesh);
            Frames(1);
            RaycastHit miss;
            Assert.IsFalse(Physics.Raycast(new Vector3(10.5f, 5, 0.5f), Vector3.down, out miss, 100, -1));
            collider.sharedMesh = mesh;
            Frames(1);
            Assert.IsTrue(Physics.Raycast(new Vector3(10.5f, 5, 0.5f), Vector3.down, out miss, 100, -1));

            // A destroyed mesh reads back as none and leaves nothing to hit.
            Object.DestroyImmediate(mesh);
            Frames(1);
            Assert.IsTrue(collider.sharedMesh == null);
            Assert.IsFalse(Physics.Raycast(new Vector3(10.5f, 5, 0.5f), Vector3.down, out miss, 100, -1));

            Object.DestroyImmediate(collider);
            Assert.Throws<NullReferenceException>(() => { Mesh m = collider.sharedMesh; });
            Assert.Throws<NullReferenceException>(() => collider.sharedMesh = null);
        }

        [Test]
        public void TheSameScenarioPlaysTheSameThreeTimes()
        {
            string first = null;
            for (int run = 0; run < 3; ++run)
            {
                GameObject floor = Box("Floor", new Vector3(0, -0.5f, 0), new Vector3(10, 1, 10), false);
                List<GameObject> boxes = new List<GameObject>();
                for (int i = 0; i < 5; ++i)
                    boxes.Add(Box("Box" + i, new Vector3(i * 0.3f, 1 + i * 1.1f, 0), Vector3.one, true));
                ContactRecorder recorder = boxes[0].AddComponent<ContactRecorder>();
                Frames(80);
                string state = string.Join(";", recorder.events.ToArray());
                foreach (GameObject box in boxes)
                    state += "|" + box.transform.position.x.ToString("R") + "," + box.transform.position.y.ToString("R");
                if (first == null)
                    first = state;
                else
                    Assert.AreEqual(first, state, "run " + run);
                Object.DestroyImmediate(floor);
                foreach (GameObject box in boxes)
                    Object.DestroyImmediate(box);
                Frames(1);
            }
        }
    }
}
