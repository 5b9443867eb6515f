#pragma once

// A plug-in extends a peer: it is told when it is attached and detached, runs once per
// Receive call, and sees every packet before the application does.

struct Packet;
class RakPeerInterface;

enum PluginReceiveResult
{
    RR_STOP_PROCESSING_AND_DEALLOCATE = 0,  // consumed: the application never sees it
    RR_CONTINUE_PROCESSING = 1
};

class PluginInterface
{
public:
    virtual ~PluginInterface() = default;
    virtual void OnAttach(RakPeerInterface* peer) { m_Peer = peer; }
    virtual void OnDetach(RakPeerInterface* peer) { (void)peer; m_Peer = nullptr; }
    virtual void Update(RakPeerInterface* peer) { (void)peer; }
    virtual PluginReceiveResult OnReceive(RakPeerInterface* peer, Packet* packet)
    {
        (void)peer;
        (void)packet;
        return RR_CONTINUE_PROCESSING;
    }
    RakPeerInterface* GetPeer() const { return m_Peer; }

protected:
    RakPeerInterface* m_Peer = nullptr;
};
