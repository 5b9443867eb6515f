#pragma once

// A network peer: one UDP socket, a network thread, connections to remote peers, and a queue of
// received packets that the application takes with Receive and gives back with
// DeallocatePacket. Create peers through RakNetworkFactory.

#include "External/RakNet/RakNetTypes.h"

namespace RakNet { class BitStream; }
class PluginInterface;

class RakPeerInterface
{
public:
    virtual ~RakPeerInterface() = default;

    // Binds the socket and starts the network thread; false when the peer cannot run (already
    // running, no descriptor, bind failure).
    virtual bool Startup(unsigned short maxConnections, int threadSleepTimer,
        const SocketDescriptor* socketDescriptors, unsigned socketDescriptorCount,
        int threadPriority = kDefaultThreadPriority) = 0;
    // Begins connecting; true when the attempt started. The outcome arrives as a packet
    // (ID_CONNECTION_REQUEST_ACCEPTED, ID_CONNECTION_ATTEMPT_FAILED, ...).
    virtual bool Connect(const char* host, unsigned short remotePort, const char* passwordData,
        int passwordDataLength, unsigned connectionSocketIndex = 0, unsigned sendConnectionAttemptCount = 12,
        unsigned timeBetweenSendConnectionAttemptsMS = 500, unsigned timeoutTime = 0) = 0;
    // Notifies every connected system, waits up to blockDuration ms for reliable messages still
    // unacknowledged, then stops the thread and closes the socket.
    virtual void Shutdown(unsigned blockDuration, unsigned char orderingChannel = 0,
        PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsConnected(const SystemAddress& address, bool includeInProgress = false,
        bool includeDisconnecting = false) = 0;
    virtual void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
        unsigned char orderingChannel = 0, PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) = 0;
    // Established connections.
    virtual unsigned short NumberOfConnections() const = 0;
    virtual unsigned short GetMaximumNumberOfPeers() const = 0;
    virtual void SetMaximumIncomingConnections(unsigned short count) = 0;
    virtual unsigned short GetMaximumIncomingConnections() const = 0;

    virtual Packet* Receive() = 0;
    virtual void DeallocatePacket(Packet* packet) = 0;

    virtual bool Send(const RakNet::BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
        char orderingChannel, const SystemAddress& target, bool broadcast) = 0;
    virtual bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
        char orderingChannel, const SystemAddress& target, bool broadcast) = 0;

    virtual void AttachPlugin(PluginInterface* plugin) = 0;
    virtual void DetachPlugin(PluginInterface* plugin) = 0;

    virtual void SetIncomingPassword(const char* passwordData, int passwordDataLength) = 0;
    // Copies up to *passwordDataLength bytes; *passwordDataLength becomes the password's length.
    virtual void GetIncomingPassword(char* passwordData, int* passwordDataLength) = 0;
    // The address and port this peer's socket is bound to (the port is 0 while not running).
    virtual SystemAddress GetInternalID(const SystemAddress& systemAddress = UNASSIGNED_SYSTEM_ADDRESS) const = 0;

    // Silence after which a connection counts as lost (milliseconds; default 10000).
    virtual void SetTimeoutTime(unsigned timeMS, const SystemAddress& target) = 0;
    // Incoming connection attempts from this IPv4 address are refused with ID_CONNECTION_BANNED.
    virtual void AddToBanList(const char* address) = 0;
};

class RakNetworkFactory
{
public:
    static RakPeerInterface* GetRakPeerInterface();
    static void DestroyRakPeerInterface(RakPeerInterface* peer);
};
