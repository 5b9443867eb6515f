#pragma once

// The part of the network manager (manager-context slot 14) that the master-server client
// relies on: whether this game is a server, its peer, its connection counts, its NAT flag, its
// log level and where it keeps the facilitator and master-server addresses. Server set-up,
// player connections and state synchronisation are not built here. Without a manager in slot
// 14 the master-server client cannot register hosts; host-list queries still work.

#include "External/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"

class RakPeerInterface;

class NetworkManager : public GlobalGameManager
{
public:
    explicit NetworkManager(MemLabelId label);
    ~NetworkManager() override;

    bool IsServer() const { return m_IsServer; }
    void SetIsServer(bool server) { m_IsServer = server; }
    RakPeerInterface* GetPeer() const { return m_Peer; }
    int GetConnectionCount() const;
    int GetMaxConnections() const { return m_MaxConnections; }
    void SetMaxConnections(int count) { m_MaxConnections = count; }
    bool GetUseNat() const { return m_UseNat; }
    void SetUseNat(bool useNat) { m_UseNat = useNat; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }

    // Closes the connection to the current facilitator, keeps it as the previous one and, when
    // the peer was still connected to it, connects to the new one.
    void SetFacilitatorAddress(const SystemAddress& address);
    void SetMasterServerAddress(const SystemAddress& address) { m_MasterServerAddress = address; }
    const SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    const SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }

    // Takes the peer's packets; those from the master server go to the master-server client.
    void NetworkUpdate() override;

private:
    RakPeerInterface* m_Peer;
    bool m_IsServer = false;
    bool m_UseNat = false;
    int m_MaxConnections = 0;
    int m_DebugLevel = 0;
    SystemAddress m_FacilitatorAddress;
    SystemAddress m_PreviousFacilitatorAddress;
    SystemAddress m_MasterServerAddress;
};
