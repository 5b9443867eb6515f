using NUnit.Framework;
using OrvelEngine;

namespace GameTests
{
    // The achievements' frame on a narrow screen: a frame whose pictures reach past the screen's
    // left edge moves right until they are whole, with the margin; a whole one stays where it is.
    [TestFixture]
    public class AchievementsScreenTests
    {
        [Test]
        public void AFrameCutByTheLeftEdgeMovesRightUntilItIsWholeAndAWholeOneStays()
        {
            GameObject frame = new GameObject("AchievementsFrame");
            GameObject picture = new GameObject("FramePicture");
            Mesh cube = new Mesh();
            var corners = new Vector3[8];
            for (int i = 0; i < 8; ++i)
                corners[i] = new Vector3((i & 1) - 0.5f, ((i >> 1) & 1) - 0.5f, ((i >> 2) & 1) - 0.5f);
            cube.vertices = corners;
            cube.triangles = new[] { 0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7 };
            picture.AddComponent<MeshFilter>().sharedMesh = cube;
            picture.AddComponent("MeshRenderer");
            picture.transform.parent = frame.transform;
            try
            {
                // The cube is a unit wide about its centre: at x = -2 it spans -2.5 to -1.5.
                frame.transform.position = new Vector3(-2f, 0f, 0f);
                AchievementsScreen.KeepOnScreen(frame.transform, -3f);
                Assert.AreEqual(-2f, frame.transform.position.x, 1e-4f, "a whole frame moved");

                AchievementsScreen.KeepOnScreen(frame.transform, -2.4f);
                float wholeFrom = -2.4f + AchievementsScreen.FrameMargin;
                Assert.AreEqual(wholeFrom + 0.5f, frame.transform.position.x, 1e-4f, "a cut frame");
                Assert.AreEqual(wholeFrom, picture.GetComponent<Renderer>().bounds.min.x, 1e-4f);
            }
            finally
            {
                Object.DestroyImmediate(picture);
                Object.DestroyImmediate(frame);
                Object.DestroyImmediate(cube);
            }
        }
    }
}
