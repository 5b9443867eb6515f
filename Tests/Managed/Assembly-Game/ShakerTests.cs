using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    [TestFixture]
    public class ShakerTests : BagWorldFixture
    {
        [Test]
        public void AGroceryThatHitsTheShakerFliesOffWithGravityOnTheTossedLayer()
        {
            GameObject shaker = Keep(new GameObject("Shaker"));
            shaker.transform.position = new Vector3(40, 0, 0);
            shaker.AddComponent<BoxCollider>().size = new Vector3(2, 10, 4);
            shaker.AddComponent<GroceryShaker>();
            QOB_Grocery g = MakeGrocery(2, 0, 0);
            Keep(g.gameObject);
            g.transform.position = new Vector3(36, 0, 0);
            Frames(1);
            g.SetPhysicsMode(true);
            Rigidbody body = g.GetComponent<Rigidbody>();
            body.velocity = new Vector3(20, 0, 0);
            Frames(15);
            Assert.AreEqual(LayerMask.NameToLayer(GameNames.TossedLayer), g.gameObject.layer);
            Assert.AreEqual(RigidbodyConstraints.None, body.constraints);
            Assert.IsTrue(body.useGravity);
            Assert.Greater(body.velocity.y, 0.0f, "kicked upwards");
        }
    }
}
