using System;
using OrvelEngine;

// One input camera of the router, in the router's priority list: the camera pointers are cast
// from, the layers their rays may hit and how far they reach. An object (not a value) so that the
// scene's list and code share one entry.
[Serializable]
public class InputCameraEntry
{
    public Camera camera;
    public LayerMask layerMask = -1;
    public float rayReach = float.PositiveInfinity;
}
