namespace OrvelEngine
{
    // The mouse messages to scripts. Once a frame (while the build uses them) the engine calls
    // DoSendMouseEvents, which finds what lies under the mouse for every camera (a GUI element
    // through the camera's GUI layer in slot 0, a collider through a ray in slot 1), compares it
    // with what lay there last frame and at the last press, and sends the messages by name.
    //
    // Each record is tested again before every message: a receiver may destroy the target (even
    // immediately) and the next message must not go to a dead object. A slot's state is stored
    // before its receivers run, so whatever they do the next frame starts from this frame's hit.
    // Receivers that throw are logged by the message path; the other messages still go out.
    internal static class SendMouseEvents
    {
        const int kSlotCount = 2;
        const int kGUIElementSlot = 0;
        const int kColliderSlot = 1;

        struct HitInfo
        {
            public GameObject target;
            public Camera camera;

            public void SendMessage(string name)
            {
                if (this)
                    target.SendMessage(name, null, SendMessageOptions.ReceiverOptional);
            }

            public static implicit operator bool(HitInfo exists)
            {
                return exists.target != null && exists.camera != null;
            }

            public static bool Compare(HitInfo lhs, HitInfo rhs)
            {
                return lhs.target == rhs.target && lhs.camera == rhs.camera;
            }
        }

        static readonly HitInfo[] m_LastHit = { new HitInfo(), new HitInfo() };
        static readonly HitInfo[] m_MouseDownHit = { new HitInfo(), new HitInfo() };

        static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
            HitInfo[] hits = new HitInfo[kSlotCount];
            Vector3 mousePosition = Input.mousePosition;
            if (mouseUsed == 0)
            {
                Camera[] cameras = Camera.allCameras;
                for (int c = 0; c < cameras.Length; ++c)
                {
                    Camera camera = cameras[c];
                    if (skipRTCameras != 0 && camera.targetTexture != null)
                        continue;
                    if (!camera.pixelRect.Contains(mousePosition))
                        continue;

                    GUILayer layer = (GUILayer)camera.GetComponent(typeof(GUILayer));
                    if (layer != null)
                    {
                        GUIElement element = HitTestGUILayer(layer, mousePosition);
                        if (element != null)
                        {
                            hits[kGUIElementSlot].target = element.gameObject;
                            hits[kGUIElementSlot].camera = camera;
                        }
                    }

                    int eventMask = camera.eventMask;
                    if (eventMask == 0)
                        continue;
                    float distance = camera.farClipPlane;
                    if (distance > 0.0f)
                    {
                        Ray ray = camera.ScreenPointToRay(mousePosition);
                        RaycastHit hit;
                        if (Physics.Raycast(ray, out hit, distance, camera.cullingMask & eventMask & ~Physics.kIgnoreRaycastLayer))
                        {
                            Rigidbody body = hit.rigidbody;
                            hits[kColliderSlot].target = body != null ? body.gameObject : hit.collider.gameObject;
                            hits[kColliderSlot].camera = camera;
                            continue;
                        }
                    }
                    int clearFlags = camera.clearFlags;
                    if (clearFlags == 1 || clearFlags == 2)
                        hits[kColliderSlot] = new HitInfo();
                }
            }
            for (int slot = 0; slot < kSlotCount; ++slot)
                SendEvents(slot, hits[slot]);
        }

        // Kept out of line: the layer's hit test is resolved only when a camera has a GUI layer.
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
        static GUIElement HitTestGUILayer(GUILayer layer, Vector3 position)
        {
            return layer.HitTest(position);
        }

        static void SendEvents(int slot, HitInfo hit)
        {
            bool pressed = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);

            if (pressed)
            {
                if (hit)
                {
                    m_MouseDownHit[slot] = hit;
                    hit.SendMessage("OnMouseDown");
                }
            }
            else if (!held)
            {
                HitInfo down = m_MouseDownHit[slot];
                if (down)
                {
                    m_MouseDownHit[slot] = new HitInfo();
                    if (HitInfo.Compare(hit, down))
                        down.SendMessage("OnMouseUpAsButton");
                    down.SendMessage("OnMouseUp");
                }
            }
            else
            {
                m_MouseDownHit[slot].SendMessage("OnMouseDrag");
            }

            HitInfo last = m_LastHit[slot];
            m_LastHit[slot] = hit;
            if (HitInfo.Compare(hit, last))
            {
                hit.SendMessage("OnMouseOver");
            }
            else
            {
                last.SendMessage("OnMouseExit");
                hit.SendMessage("OnMouseEnter");
                hit.SendMessage("OnMouseOver");
            }
        }
    }
}
