#pragma once
// A vertex buffer: the vertex streams and 16-bit indices of one mesh-like object, created and
// deleted through the device, which keeps every live buffer in its list so that the buffers can
// rebuild their GL objects after the GL context was lost.
//
// Only the part the device's list relies on is declared yet: membership of the list and
// Recreate. Uploading, drawing and stream mapping come with the vertex-buffer code (not built
// yet), and so does a buffer the device hands out (GfxDevice::CreateVBO answers null until then).

#include "Runtime/GfxDevice/GfxDevice.h"

class VBO
{
public:
    VBO() : m_ListNode{nullptr, nullptr, this} {}
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;
    // Leaves the device's list.
    virtual ~VBO() { GfxDevice::UnlinkVBO(m_ListNode); }

    // Rebuilds the buffer's GL objects after the GL context was lost (the old names are
    // forgotten, not deleted). The base has nothing to rebuild.
    virtual void Recreate() {}

    // The link the device threads through its list (GfxDevice::LinkVBO).
    VBOListNode& GetListNode() { return m_ListNode; }

private:
    VBOListNode m_ListNode;
};
