/*
 * Owns one RakNet peer from construction to destruction and empties its receive queue on each
 * update. Packets whose sender is the master server go to the master-server client; the others are
 * released unread.
 */
#include "Runtime/Network/NetworkManager.h"

#include "External/RakNet/RakPeerInterface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Utilities/LogAssert.h"

NetworkManager::NetworkManager(MemLabelId label)
    : GlobalGameManager(label), m_Peer(RakNetworkFactory::GetRakPeerInterface())
{
}

NetworkManager::~NetworkManager()
{
    RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
}

int NetworkManager::GetConnectionCount() const { return m_Peer->NumberOfConnections(); }

void NetworkManager::SetFacilitatorAddress(const SystemAddress& address)
{
    // Whether to reconnect is decided by the connection as it was, before it is closed.
    const bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress);
    // The order matters here: the old address is needed to close the connection, then kept as the
    // previous one before it is overwritten.
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, LOW_PRIORITY);
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (wasConnected)
        if (!m_Peer->Connect(address.ToString(false), address.port, nullptr, 0, 0, 12, 500, 0))
            ErrorString("Internal problem connecting to new facilitator address");
}

void NetworkManager::NetworkUpdate()
{
    if (!m_Peer->IsActive())
        return;
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    for (Packet* packet = m_Peer->Receive(); packet != nullptr; packet = m_Peer->Receive())
    {
        // Address and port must both match. They are read afresh for each packet, so a change made
        // while handling one applies to the next.
        if (master != nullptr && packet->systemAddress == master->GetMasterServerSystemAddress())
            master->ProcessPacket(packet);
        m_Peer->DeallocatePacket(packet);
    }
}
