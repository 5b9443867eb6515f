// The scenes of the belt, face and critter benchmarks, over the bag world's scenes: a play frame
// with groceries on the belt and a drag in progress, a face frame applied to a 500-vertex mesh,
// and excited critters in the bag.
using System.Collections.Generic;
using OrvelEngine;

namespace GameBenchmarks
{
    // Moves the drag controller's finger to and fro over the bag, as a finger would.
    public class FingerPath : MonoBehaviour
    {
        public DragController drag;
        float m_Time;

        void Update()
        {
            m_Time += Time.deltaTime;
            drag.dragWorldPos = new Vector3(4 + 3 * Mathf.Sin(m_Time * 2), 9 + Mathf.Cos(m_Time * 3), 0);
        }
    }

    public static class BeltScenes
    {
        static ConveyorBelt s_Belt;
        static GameObject s_Finger;
        static QOB_Critter[] s_Critters = new QOB_Critter[0];
        static QOB_GroceryAnim s_Face;
        static readonly List<EyeController> s_Eyes = new List<EyeController>();

        static void AddEyes(QOB_Grocery g)
        {
            GameObject holder = new GameObject("Eyes");
            holder.transform.parent = g.transform;
            holder.transform.localPosition = new Vector3(0, 0.2f, -0.5f);
            EyeController eyes = holder.AddComponent<EyeController>();
            for (int i = 0; i < 2; ++i)
            {
                GameObject socket = new GameObject("Socket");
                socket.transform.parent = holder.transform;
                socket.transform.localPosition = new Vector3(i == 0 ? -0.2f : 0.2f, 0, 0);
                GameObject pupil = new GameObject("Pupil");
                pupil.transform.parent = socket.transform;
                pupil.transform.localPosition = Vector3.zero;
                EyePupil p = pupil.AddComponent<EyePupil>();
                if (i == 0) eyes.pupilA = p; else eyes.pupilB = p;
            }
            s_Eyes.Add(eyes);
        }

        // Twelve groceries in the bag, six on the belt and a seventh held over the bag, every one
        // with eyes.
        public static void BuildPlayFrame()
        {
            BagWorldScenes.BuildFullBag(12);
            BenchMode mode = BagWorldScenes.Mode;
            mode.modeSettings = mode.gameObject.AddComponent<TuningData>();
            mode.modeSettings.startSpeed = 0.5f;
            GameObject beltObject = new GameObject("Belt");
            beltObject.SetActive(false);
            beltObject.transform.position = new Vector3(0, 20, 0);
            BoxCollider surface = beltObject.AddComponent<BoxCollider>();
            surface.center = new Vector3(0, -0.5f, 0);
            surface.size = new Vector3(40, 1, 2);
            GameObject start = new GameObject("Spawner");
            start.transform.parent = beltObject.transform;
            start.transform.position = new Vector3(-19.5f, 20.5f, 0);
            start.AddComponent<BoxCollider>().isTrigger = true;
            start.AddComponent<GrocerySpawner>();
            s_Belt = beltObject.AddComponent<ConveyorBelt>();
            mode.belt = s_Belt;
            beltObject.SetActive(true);
            List<QOB_Grocery> groceries = BagWorldScenes.Groceries;
            for (int i = 0; i <= 6; ++i)
            {
                QOB_Grocery g = BagWorldScenes.Grocery(1 + i, 0, 0);
                g.transform.position = new Vector3(10 - 3 * i, 20.5f, 0);
                g.SetState(QOB_Grocery.StateOnBelt);
                s_Belt.AddGrocery(g);
                groceries.Add(g);
            }
            foreach (QOB_Grocery g in groceries)
                AddEyes(g);
            DragController drag = GameRoot.get_DragController();
            // No fingers reach this loop: the controller's own update would end the drag at once.
            drag.enabled = false;
            drag.dragWorldPos = new Vector3(4, 9, 0);
            drag.BeginDrag(groceries[groceries.Count - 1]);
            drag.StartCoroutine(DragController.DragRoutineName);
            s_Finger = new GameObject("Finger");
            s_Finger.AddComponent<FingerPath>().drag = drag;
        }

        public static void SetPlayScriptsEnabled(bool on)
        {
            BagWorldScenes.SetScriptsEnabled(on);
            s_Belt.enabled = on;
            s_Belt.spawner.enabled = on;
            foreach (EyeController eyes in s_Eyes)
            {
                eyes.enabled = on;
                eyes.pupilA.enabled = on;
                eyes.pupilB.enabled = on;
            }
            s_Finger.GetComponent<FingerPath>().enabled = on;
            DragController drag = GameRoot.get_DragController();
            if (on)
                drag.StartCoroutine(DragController.DragRoutineName);
            else
                drag.StopCoroutine(DragController.DragRoutineName);
        }

        public static void DestroyPlayFrame()
        {
            DragController drag = GameRoot.get_DragController();
            drag.StopCoroutine(DragController.DragRoutineName);
            drag.draggedGrocery = null;
            drag.enabled = true;
            s_Eyes.Clear();
            Object.DestroyImmediate(s_Finger);
            Object.DestroyImmediate(s_Belt.gameObject);
            BagWorldScenes.DestroyAll();
        }

        // A type-6 grocery (21 eye and 10 mouth vertices) on a 500-vertex model.
        public static void BuildFace()
        {
            QOB_Grocery g = BagWorldScenes.Grocery(6, 30, 0);
            g.gameObject.SetActive(false);
            GameObject model = new GameObject("Model");
            model.transform.parent = g.transform;
            Mesh mesh = new Mesh();
            Vector3[] v = new Vector3[500];
            Vector2[] uv = new Vector2[500];
            int[] triangles = new int[498];
            for (int i = 0; i < 500; ++i)
            {
                v[i] = new Vector3(i % 20, i / 20, 0);
                uv[i] = new Vector2(i / 500f, 1 - i / 500f);
            }
            for (int i = 0; i < triangles.Length; ++i)
                triangles[i] = i;
            mesh.vertices = v;
            mesh.uv = uv;
            mesh.triangles = triangles;
            model.AddComponent<MeshFilter>().sharedMesh = mesh;
            model.AddComponent("MeshRenderer");
            s_Face = g.gameObject.AddComponent<QOB_GroceryAnim>();
            s_Face.model = model;
            g.gameObject.SetActive(true);
            s_Face.BuildFaceMesh();
        }

        public static float FaceLoop(int count)
        {
            Vector2 a = new Vector2(0.25f, 0), b = new Vector2(0.5f, 0.25f);
            for (int i = 0; i < count; ++i)
                s_Face.OffsetEyesUV((i & 1) == 0 ? a : b);
            return s_Face.eyeVertices.Length;
        }

        public static void DestroyFace()
        {
            Object.DestroyImmediate(s_Face.gameObject);
        }

        // `count` restless critters at level 1 in the bag, two rows of them.
        public static void BuildCritters(int count)
        {
            BagWorldScenes.BuildFullBag(0);
            s_Critters = new QOB_Critter[count];
            for (int i = 0; i < count; ++i)
            {
                QOB_Critter c = BagWorldScenes.Grocery<QOB_Critter>(4, i % 8, i / 8);
                c.level1Threshold = 30;
                c.level2Threshold = 70;
                c.calmRate = -0.01f;
                c.excitement = 50;
                c.placed = true;
                c.SetState(QOB_Grocery.StateReleased);
                EventDispatcher.Raise(new GroceryReleasedEvent(c.record));
                BagWorldScenes.Groceries.Add(c);
                s_Critters[i] = c;
            }
        }

        public static void SetCrittersEnabled(bool on)
        {
            foreach (QOB_Critter c in s_Critters)
                c.enabled = on;
        }

        public static void DestroyCritters()
        {
            BagWorldScenes.DestroyAll();
            s_Critters = new QOB_Critter[0];
        }
    }
}
