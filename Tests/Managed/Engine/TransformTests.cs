using System;
using System.Collections.Generic;
using NUnit.Framework;
using OrvelEngine;
using static OrvelEngineTests.ValueAsserts;
using Object = OrvelEngine.Object;

namespace OrvelEngineTests
{
    // Transform scenarios on real game objects.
    [TestFixture]
    public class TransformTests : MadeObjectsFixture
    {
        Transform Make(string name, Transform parent = null)
        {
            GameObject made = Keep(new GameObject(name));
            if (parent != null)
                made.transform.parent = parent;
            return made.transform;
        }

        [Test]
        public void WorldAndLocalPlacementUnderAParent()
        {
            Transform parent = Make("Parent");
            parent.position = V(10f, 0f, 0f);
            parent.rotation = Quaternion.Euler(0f, 90f, 0f);
            parent.localScale = V(2f, 2f, 2f);
            Transform child = Make("Child", parent);
            SameTurn(Quaternion.identity, child.rotation);
            AreNear(V(1f, 1f, 1f), child.lossyScale, 1e-5f);
            child.localRotation = Quaternion.identity;
            child.localScale = Vector3.one;
            child.localPosition = V(0f, 0f, 1f);
            AreNear(V(12f, 0f, 0f), child.position);
            child.position = V(10f, 4f, 0f);
            AreNear(V(0f, 2f, 0f), child.localPosition);
            SameTurn(Quaternion.Euler(0f, 90f, 0f), child.rotation);
            child.rotation = Quaternion.identity;
            SameTurn(Quaternion.Euler(0f, -90f, 0f), child.localRotation);
            AreNear(V(2f, 2f, 2f), child.lossyScale);
            AreNear(V(0f, 270f, 0f), child.localEulerAngles, 1e-3f);
            child.localEulerAngles = V(0f, 45f, 0f);
            AreNear(V(0f, 135f, 0f), child.eulerAngles, 1e-3f);
            child.eulerAngles = V(0f, 360f, 0f);
            SameTurn(Quaternion.identity, child.rotation);
        }

        [Test]
        public void DirectionVectorsFollowTheWorldRotation()
        {
            Transform t = Make("Turned");
            t.rotation = Quaternion.Euler(0f, 90f, 0f);
            AreNear(V(1f, 0f, 0f), t.forward);
            AreNear(V(0f, 0f, -1f), t.right);
            AreNear(V(0f, 1f, 0f), t.up);
            t.forward = V(0f, 0f, -2f);
            AreNear(V(0f, 0f, -1f), t.forward);
            t.up = V(1f, 0f, 0f);
            AreNear(V(1f, 0f, 0f), t.up);
            t.right = V(0f, 1f, 0f);
            AreNear(V(0f, 1f, 0f), t.right);
            using (LogRecorder log = new LogRecorder())
            {
                t.forward = Vector3.zero;
                Assert.IsTrue(log.Has("Look rotation viewing vector is zero", LogType.Log));
            }
            SameTurn(Quaternion.identity, t.rotation);
        }

        [Test]
        public void TranslateInEitherSpace()
        {
            Transform t = Make("Mover");
            t.rotation = Quaternion.Euler(0f, 90f, 0f);
            t.Translate(V(0f, 0f, 1f));
            AreNear(V(1f, 0f, 0f), t.position);
            t.Translate(V(0f, 0f, 1f), TransformSpace.WorldAxes);
            AreNear(V(1f, 0f, 1f), t.position);
            t.Translate(0f, 0f, 1f, (Transform)null);
            AreNear(V(1f, 0f, 2f), t.position);
            Transform other = Make("Other");
            other.rotation = Quaternion.Euler(0f, -90f, 0f);
            t.Translate(0f, 0f, 1f, other);
            AreNear(V(0f, 0f, 2f), t.position);
            t.Translate(1f, 0f, 0f, TransformSpace.LocalAxes);
            AreNear(V(0f, 0f, 1f), t.position);
            Transform dead = Make("Dead");
            Object.DestroyImmediate(dead.gameObject);
            t.Translate(V(0f, 5f, 0f), dead);
            AreNear(V(0f, 5f, 1f), t.position, 1e-4f);
        }

        [Test]
        public void RotateInEitherSpaceKeepsThePosition()
        {
            Transform parent = Make("Parent");
            parent.rotation = Quaternion.Euler(90f, 0f, 0f);
            Transform child = Make("Child", parent);
            child.position = V(1f, 2f, 3f);
            Quaternion before = child.rotation;
            child.Rotate(V(0f, 90f, 0f));
            SameTurn(before * Quaternion.Euler(0f, 90f, 0f), child.rotation);
            AreNear(V(1f, 2f, 3f), child.position);
            before = child.rotation;
            child.Rotate(0f, 90f, 0f, TransformSpace.WorldAxes);
            SameTurn(Quaternion.Euler(0f, 90f, 0f) * before, child.rotation);
            AreNear(V(1f, 2f, 3f), child.position);
        }

        [Test]
        public void RotateAboutAnAxisMatchesTheEulerForm()
        {
            Transform a = Make("A"), b = Make("B");
            a.rotation = b.rotation = Quaternion.Euler(10f, 20f, 30f);
            a.Rotate(V(0f, 1f, 0f), 180f);
            b.Rotate(V(0f, 180f, 0f));
            SameTurn(b.rotation, a.rotation);
            a.Rotate(V(0f, 1f, 0f), 180f, TransformSpace.WorldAxes);
            b.Rotate(V(0f, 180f, 0f), TransformSpace.WorldAxes);
            SameTurn(b.rotation, a.rotation);
            Quaternion before = a.rotation;
            a.Rotate(Vector3.zero, 90f);
            Assert.IsTrue(before.Equals(a.rotation), "a zero axis changes nothing");
        }

        [Test]
        public void RotateAroundAPointInDegreesAndTheOlderFormInRadians()
        {
            Transform t = Make("Orbit");
            t.position = V(1f, 0f, 0f);
            t.RotateAround(Vector3.zero, Vector3.up, 90f);
            AreNear(V(0f, 0f, -1f), t.position);
            SameTurn(Quaternion.Euler(0f, 90f, 0f), t.rotation);

            Transform old = Make("Radians");
            old.RotateAround(Vector3.up, 90f);
            SameTurn(Quaternion.AngleAxis(90f * 57.29578f, Vector3.up), old.rotation);
            Transform local = Make("Local"), viaRotate = Make("Via Rotate");
            local.rotation = viaRotate.rotation = Quaternion.Euler(0f, 0f, 90f);
            local.RotateAroundLocal(V(0f, 2f, 0f), (float)Math.PI / 2f);
            viaRotate.Rotate(V(0f, 1f, 0f), 90f);
            SameTurn(Quaternion.Euler(0f, 0f, 90f) * Quaternion.AngleAxis(90f, Vector3.up), local.localRotation);
            SameTurn(viaRotate.rotation, local.rotation);
            Quaternion unchanged = local.rotation;
            local.RotateAroundLocal(Vector3.zero, 1f);
            Assert.IsTrue(unchanged.Equals(local.rotation));

            Transform still = Make("Still");
            still.position = V(3f, 0f, 0f);
            Quaternion before = still.rotation;
            still.RotateAround(Vector3.zero, Vector3.zero, 45f);
            Assert.IsTrue(before.Equals(still.rotation), "a zero axis leaves the rotation");
            AreNear(V(3f, 0f, 0f), still.position, 1e-5f);
        }

        [Test]
        public void LookAtWithItsFallbacks()
        {
            Transform t = Make("Looker");
            t.position = V(0f, 0f, 0f);
            t.LookAt(V(5f, 0f, 0f));
            AreNear(V(1f, 0f, 0f), t.forward);
            t.LookAt(V(0f, 10f, 0f));
            AreNear(V(0f, 1f, 0f), t.forward, 1e-4f);
            SameTurn(Quaternion.FromToRotation(V(0f, 0f, 1f), V(0f, 1f, 0f)), t.rotation);
            Quaternion before = t.rotation;
            t.LookAt(V(0f, 0f, 0f));
            Assert.IsTrue(before.Equals(t.rotation), "its own position changes nothing");
            t.LookAt((Transform)null);
            Transform target = Make("Target");
            target.position = V(0f, 0f, -3f);
            t.LookAt(target);
            AreNear(V(0f, 0f, -1f), t.forward);
            t.LookAt(target, V(1f, 0f, 0f));
            AreNear(V(1f, 0f, 0f), t.up, 1e-4f);
            Object.DestroyImmediate(target.gameObject);
            before = t.rotation;
            t.LookAt(target);
            Assert.IsTrue(before.Equals(t.rotation), "a dead target does nothing");
        }

        [Test]
        public void PointsAndDirectionsBetweenSpaces()
        {
            Transform t = Make("Space");
            t.position = V(1f, 2f, 3f);
            t.rotation = Quaternion.Euler(0f, 90f, 0f);
            t.localScale = V(2f, 2f, 2f);
            AreNear(V(3f, 2f, 3f), t.TransformPoint(V(0f, 0f, 1f)));
            AreNear(V(0f, 0f, 1f), t.InverseTransformPoint(V(3f, 2f, 3f)));
            AreNear(V(1f, 0f, 0f), t.TransformDirection(0f, 0f, 1f));
            AreNear(V(0f, 0f, 1f), t.InverseTransformDirection(1f, 0f, 0f));
            AreNear(V(3f, 2f, 3f), t.TransformPoint(0f, 0f, 1f));
            AreNear(V(0f, 0f, 1f), t.InverseTransformPoint(3f, 2f, 3f));
            AreNear(V(3f, 2f, 3f), t.localToWorldMatrix.MultiplyPoint3x4(V(0f, 0f, 1f)));
            AreNear(V(0f, 0f, 1f), t.worldToLocalMatrix.MultiplyPoint3x4(V(3f, 2f, 3f)));
            Assert.IsTrue((t.localToWorldMatrix * t.worldToLocalMatrix).GetColumn(3) == new Vector4(0f, 0f, 0f, 1f));
        }

        [Test]
        public void ReparentingKeepsTheWorldPlacement()
        {
            Transform parent = Make("Parent");
            parent.position = V(5f, 0f, 0f);
            parent.rotation = Quaternion.Euler(0f, 45f, 0f);
            Transform child = Make("Child");
            child.position = V(1f, 1f, 1f);
            child.parent = parent;
            AreNear(V(1f, 1f, 1f), child.position);
            Assert.AreSame(parent, child.parent);
            Assert.AreSame(parent, child.root);
            Assert.AreSame(parent, parent.root);
            Assert.IsNull(parent.parent);
            child.parent = null;
            AreNear(V(1f, 1f, 1f), child.position);
            Assert.IsNull(child.parent);
            Transform dead = Make("Dead");
            Object.DestroyImmediate(dead.gameObject);
            child.parent = parent;
            child.parent = dead;
            Assert.IsNull(child.parent, "a dead parent means no parent");
        }

        [Test]
        public void ACycleIsRefused()
        {
            Transform top = Make("Top");
            Transform middle = Make("Middle", top);
            Transform bottom = Make("Bottom", middle);
            top.parent = bottom;
            Assert.IsNull(top.parent);
            Assert.AreSame(top, bottom.root);
            Assert.IsTrue(bottom.IsChildOf(top));
            Assert.IsTrue(bottom.IsChildOf(bottom), "itself counts");
            Assert.IsFalse(top.IsChildOf(bottom));
            Assert.Throws<NullReferenceException>(() => bottom.IsChildOf(null));
        }

        [Test]
        public void ChildrenByIndexFindAndDetach()
        {
            Transform root = Make("Root");
            Transform a = Make("A", root);
            Transform b = Make("B", root);
            Transform deep = Make("Deep", b);
            deep.gameObject.SetActive(false);
            Assert.AreEqual(2, root.childCount);
            Assert.AreSame(b, root.GetChild(root.childCount - 1));
            Assert.AreEqual("Transform child out of bounds", Assert.Throws<OrvelException>(() => root.GetChild(-1)).Message);
            Assert.Throws<OrvelException>(() => root.GetChild(2));
            List<Transform> seen = new List<Transform>();
            foreach (Transform child in root)
                seen.Add(child);
            Assert.AreEqual(new[] { a, b }, seen.ToArray());

            Assert.AreSame(deep, root.Find("B/Deep"), "inactive objects are found");
            Assert.AreSame(deep, root.FindChild("B/Deep"));
            Assert.AreSame(root, a.Find(".."));
            Assert.AreSame(deep, a.Find("../B/Deep"));
            Assert.AreSame(root, a.Find("/Root"));
            Assert.IsNull(root.Find("Deep"), "only direct children by a plain name");
            Assert.IsNull(root.Find("B/Nothing"));

            root.position = V(0f, 10f, 0f);
            Vector3 bWorld = b.position;
            root.DetachChildren();
            Assert.AreEqual(0, root.childCount);
            Assert.IsNull(a.parent);
            AreNear(bWorld, b.position);
            Assert.AreSame(b, deep.parent, "grandchildren stay with their parents");
        }

        [Test]
        public void HasChangedIsSetByChangesAndClearedByScripts()
        {
            Transform parent = Make("Parent");
            Transform child = Make("Child", parent);
            parent.hasChanged = false;
            child.hasChanged = false;
            Assert.IsFalse(child.hasChanged);
            parent.position = V(0f, 1f, 0f);
            Assert.IsTrue(parent.hasChanged);
            Assert.IsTrue(child.hasChanged, "an ancestor's change counts");
        }

        [Test]
        public void ADeadTransformRaisesBeforeAnythingHappens()
        {
            Transform t = Make("Doomed");
            Transform other = Make("Other");
            Object.DestroyImmediate(t.gameObject);
            Assert.Throws<NullReferenceException>(() => { Vector3 p = t.position; });
            Assert.Throws<NullReferenceException>(() => { t.position = Vector3.one; });
            Assert.Throws<NullReferenceException>(() => t.Rotate(V(0f, 1f, 0f)));
            Assert.Throws<NullReferenceException>(() => t.LookAt(Vector3.one));
            Assert.Throws<NullReferenceException>(() => t.DetachChildren());
            Assert.Throws<NullReferenceException>(() => { t.parent = other; });
            Assert.Throws<NullReferenceException>(() => { Matrix4x4 m = t.localToWorldMatrix; });
            Assert.Throws<NullReferenceException>(() => { bool c = t.hasChanged; });
            Assert.AreEqual(0, other.childCount, "nothing was re-parented");
        }
    }
}
