#pragma once

// The peer behind RakPeerInterface: a UDP socket served by one network thread. Connections are
// set up with a request/accept exchange repeated at the caller's interval, kept alive by a
// keep-alive every second and lost after the time-out of silence. Reliable messages carry a
// sequence number, are acknowledged and resent every 100 ms until acknowledged, and are handed
// over in order. Messages are single datagrams: a message above kMaxMessageSize is refused.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "External/RakNet/RakPeerInterface.h"

class RakPeer : public RakPeerInterface
{
public:
    enum { kMaxMessageSize = 60000 };

    RakPeer();
    ~RakPeer() override;

    bool Startup(unsigned short maxConnections, int threadSleepTimer, const SocketDescriptor* socketDescriptors,
        unsigned socketDescriptorCount, int threadPriority = kDefaultThreadPriority) override;
    bool Connect(const char* host, unsigned short remotePort, const char* passwordData, int passwordDataLength,
        unsigned connectionSocketIndex = 0, unsigned sendConnectionAttemptCount = 12,
        unsigned timeBetweenSendConnectionAttemptsMS = 500, unsigned timeoutTime = 0) override;
    void Shutdown(unsigned blockDuration, unsigned char orderingChannel = 0,
        PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) override;
    bool IsActive() const override { return m_Active.load(); }
    bool IsConnected(const SystemAddress& address, bool includeInProgress = false,
        bool includeDisconnecting = false) override;
    void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
        unsigned char orderingChannel = 0, PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) override;
    unsigned short NumberOfConnections() const override;
    unsigned short GetMaximumNumberOfPeers() const override { return m_MaxConnections; }
    void SetMaximumIncomingConnections(unsigned short count) override { m_MaxIncoming = count; }
    unsigned short GetMaximumIncomingConnections() const override { return m_MaxIncoming; }
    Packet* Receive() override;
    void DeallocatePacket(Packet* packet) override;
    bool Send(const RakNet::BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
        char orderingChannel, const SystemAddress& target, bool broadcast) override;
    bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
        char orderingChannel, const SystemAddress& target, bool broadcast) override;
    void AttachPlugin(PluginInterface* plugin) override;
    void DetachPlugin(PluginInterface* plugin) override;
    void SetIncomingPassword(const char* passwordData, int passwordDataLength) override;
    void GetIncomingPassword(char* passwordData, int* passwordDataLength) override;
    SystemAddress GetInternalID(const SystemAddress& systemAddress = UNASSIGNED_SYSTEM_ADDRESS) const override;
    void SetTimeoutTime(unsigned timeMS, const SystemAddress& target) override;
    void AddToBanList(const char* address) override;

    // The address a socket binds to when its descriptor names none ("" = any address). Tests
    // set "127.0.0.1" so that nothing listens beyond the loopback interface.
    static void SetDefaultBindAddress(const char* address);

private:
    typedef std::chrono::steady_clock Clock;
    enum State { kConnecting, kConnected };
    struct Remote
    {
        SystemAddress address;
        State state = kConnecting;
        bool outgoing = false;
        unsigned attemptsLeft = 0;
        unsigned attemptInterval = 500;
        Clock::time_point nextAttempt;
        Clock::time_point lastReceive;
        Clock::time_point lastKeepAlive;
        std::string password;
        std::uint32_t nextSendSequence = 0;
        std::uint32_t nextReceiveSequence = 0;
        std::map<std::uint32_t, std::pair<std::string, Clock::time_point>> unacknowledged;
        std::map<std::uint32_t, std::string> early;
    };
    static std::uint64_t Key(const SystemAddress& address) { return ((std::uint64_t)address.binaryAddress << 16) | address.port; }

    void ThreadMain();
    void HandleDatagram(const unsigned char* data, unsigned length, const SystemAddress& from, Clock::time_point now);
    void Tick(Clock::time_point now);
    void SendRaw(const SystemAddress& to, const std::string& datagram);
    void SendControl(const SystemAddress& to, unsigned char type);
    void QueuePacket(const SystemAddress& from, const unsigned char* data, unsigned length);
    void QueueNotice(const SystemAddress& from, unsigned char id) { QueuePacket(from, &id, 1); }
    bool SendReliableLocked(Remote& remote, const char* data, int length, Clock::time_point now);

    std::atomic<bool> m_Active{false};
    std::atomic<bool> m_Quit{false};
    int m_Socket = -1;
    SystemAddress m_Bound;
    unsigned short m_MaxConnections = 0;
    unsigned short m_MaxIncoming = 0;
    int m_SleepMS = 10;
    unsigned m_TimeoutMS = 10000;
    std::string m_IncomingPassword;
    std::vector<std::uint32_t> m_Banned;
    std::thread m_Thread;
    mutable std::mutex m_Mutex;
    std::map<std::uint64_t, Remote> m_Remotes;
    std::deque<Packet*> m_Packets;
    std::vector<PluginInterface*> m_Plugins;
};
