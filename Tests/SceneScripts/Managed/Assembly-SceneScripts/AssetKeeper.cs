using System.Collections;
using OrvelEngine;

// Holds assets that scripts made across a level change: one in a static field, one in a private
// field of this (kept) script, one in a local of its running coroutine; a fourth is dropped at
// once. After the next level has loaded it prints which of them still exist and work.
public class AssetKeeper : MonoBehaviour
{
    public string mode = "";

    static Texture2D s_Held;
    Mesh m_Mesh;

    static Texture2D Make(string name)
    {
        Texture2D texture = new Texture2D(4, 4);
        texture.name = name;
        return texture;
    }

    static int CountNamed(string name)
    {
        int count = 0;
        foreach (Object found in Resources.FindObjectsOfTypeAll(typeof(Texture2D)))
            if (found.name == name)
                ++count;
        return count;
    }

    static string Works(Texture2D texture) { return texture != null && texture.width == 4 ? "yes" : "no"; }

    void Start()
    {
        if (mode != "keep")
            return;
        DontDestroyOnLoad(gameObject);
        s_Held = Make("static");
        m_Mesh = new Mesh();
        m_Mesh.vertices = new Vector3[] { Vector3.zero, Vector3.up, Vector3.right };
        Make("dropped");
        StartCoroutine(HoldAcrossTheChange());
    }

    IEnumerator HoldAcrossTheChange()
    {
        Texture2D local = Make("coroutine");
        Debug.Log("before the change: dropped=" + CountNamed("dropped"));
        Application.LoadLevel(1);
        while (Application.loadedLevel != 1)
            yield return null;
        yield return null;
        Debug.Log("after the change: static=" + Works(s_Held) + " field=" +
            (m_Mesh != null && m_Mesh.vertexCount == 3 ? "yes" : "no") + " coroutine=" + Works(local) +
            " dropped=" + CountNamed("dropped"));
        Application.Quit();
    }
}
