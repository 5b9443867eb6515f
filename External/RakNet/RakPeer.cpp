#include "External/RakNet/RakPeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/PluginInterface.h"

namespace
{
    // Datagram types: the first byte of every datagram on the wire.
    enum Datagram : unsigned char
    {
        kRequest = 1,      // password bytes follow
        kAccept = 2,
        kFull = 3,
        kBadPassword = 4,
        kAlready = 5,
        kBanned = 6,
        kDisconnect = 7,
        kKeepAlive = 8,
        kReliable = 9,     // 32-bit sequence, then the message
        kAck = 10,         // 32-bit sequence
        kUnreliable = 11   // the message
    };

    const unsigned kResendMS = 100;
    const unsigned kKeepAliveMS = 1000;
    const unsigned kMaxEarlyMessages = 1024;

    std::mutex gDefaultBindMutex;
    std::string gDefaultBindAddress;

    void PutU32(std::string& out, std::uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            out.push_back((char)(v >> (8 * i)));
    }
    std::uint32_t GetU32(const unsigned char* p)
    {
        return ((std::uint32_t)p[0] << 24) | ((std::uint32_t)p[1] << 16) | ((std::uint32_t)p[2] << 8) | p[3];
    }
    bool Resolve(const char* host, std::uint32_t* address)
    {
        in_addr in;
        if (inet_pton(AF_INET, host, &in) == 1)
        {
            *address = in.s_addr;
            return true;
        }
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_INET;
        addrinfo* result = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr)
            return false;
        *address = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(result);
        return true;
    }
}

void RakPeer::SetDefaultBindAddress(const char* address)
{
    std::lock_guard<std::mutex> lock(gDefaultBindMutex);
    gDefaultBindAddress = address ? address : "";
}

RakPeer::RakPeer() { m_Bound = SystemAddress(0, 0); }

RakPeer::~RakPeer() { Shutdown(0); }

bool RakPeer::Startup(unsigned short maxConnections, int threadSleepTimer, const SocketDescriptor* socketDescriptors,
    unsigned socketDescriptorCount, int threadPriority)
{
    (void)threadPriority;  // the network thread runs at the process's normal priority
    if (m_Active.load() || socketDescriptors == nullptr || socketDescriptorCount == 0 || maxConnections == 0)
        return false;
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    sockaddr_in bindAddress;
    std::memset(&bindAddress, 0, sizeof(bindAddress));
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_port = htons(socketDescriptors[0].port);
    std::string host = socketDescriptors[0].hostAddress;
    if (host.empty())
    {
        std::lock_guard<std::mutex> lock(gDefaultBindMutex);
        host = gDefaultBindAddress;
    }
    bindAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!host.empty() && inet_pton(AF_INET, host.c_str(), &bindAddress.sin_addr) != 1)
    {
        close(s);
        return false;
    }
    socklen_t length = sizeof(bindAddress);
    if (bind(s, reinterpret_cast<sockaddr*>(&bindAddress), sizeof(bindAddress)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&bindAddress), &length) != 0)
    {
        close(s);
        return false;
    }
    m_Socket = s;
    // An unbound address reports the loopback address as this peer's own.
    m_Bound.binaryAddress = bindAddress.sin_addr.s_addr != htonl(INADDR_ANY) ? bindAddress.sin_addr.s_addr : htonl(INADDR_LOOPBACK);
    m_Bound.port = ntohs(bindAddress.sin_port);
    m_MaxConnections = maxConnections;
    m_SleepMS = threadSleepTimer > 0 ? threadSleepTimer : 1;
    m_Quit = false;
    m_Active = true;
    m_Thread = std::thread(&RakPeer::ThreadMain, this);
    return true;
}

bool RakPeer::Connect(const char* host, unsigned short remotePort, const char* passwordData, int passwordDataLength,
    unsigned connectionSocketIndex, unsigned sendConnectionAttemptCount, unsigned timeBetweenSendConnectionAttemptsMS,
    unsigned timeoutTime)
{
    (void)timeoutTime;
    std::uint32_t address;
    if (!m_Active.load() || host == nullptr || connectionSocketIndex != 0 || !Resolve(host, &address))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    const SystemAddress target(address, remotePort);
    if (m_Remotes.count(Key(target)) != 0 || m_Remotes.size() >= m_MaxConnections)
        return false;
    Remote& remote = m_Remotes[Key(target)];
    remote.address = target;
    remote.outgoing = true;
    remote.attemptsLeft = sendConnectionAttemptCount > 0 ? sendConnectionAttemptCount : 1;
    remote.attemptInterval = timeBetweenSendConnectionAttemptsMS;
    remote.nextAttempt = Clock::now();
    if (passwordData != nullptr && passwordDataLength > 0)
        remote.password.assign(passwordData, (std::size_t)passwordDataLength);
    return true;
}

void RakPeer::Shutdown(unsigned blockDuration, unsigned char orderingChannel, PacketPriority priority)
{
    (void)orderingChannel;
    (void)priority;
    if (!m_Active.load())
        return;
    // Give reliable messages still in flight up to blockDuration to be acknowledged.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(blockDuration);
    for (;;)
    {
        bool pending = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            for (const auto& entry : m_Remotes)
                pending = pending || !entry.second.unacknowledged.empty();
        }
        if (!pending || Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const auto& entry : m_Remotes)
            if (entry.second.state == kConnected)
                SendControl(entry.second.address, kDisconnect);
    }
    m_Quit = true;
    if (m_Thread.joinable())
        m_Thread.join();
    close(m_Socket);
    m_Socket = -1;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Remotes.clear();
    for (Packet* packet : m_Packets)
        DeallocatePacket(packet);
    m_Packets.clear();
    m_Bound = SystemAddress(0, 0);
    m_Active = false;
}

bool RakPeer::IsConnected(const SystemAddress& address, bool includeInProgress, bool includeDisconnecting)
{
    (void)includeDisconnecting;  // a closed connection is forgotten at once
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Remotes.find(Key(address));
    if (it == m_Remotes.end())
        return false;
    return it->second.state == kConnected || includeInProgress;
}

void RakPeer::CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
    unsigned char orderingChannel, PacketPriority priority)
{
    (void)orderingChannel;
    (void)priority;
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Remotes.find(Key(target));
    if (it == m_Remotes.end())
        return;
    if (sendDisconnectionNotification && it->second.state == kConnected && m_Socket >= 0)
        SendControl(target, kDisconnect);
    m_Remotes.erase(it);
}

unsigned short RakPeer::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    unsigned short count = 0;
    for (const auto& entry : m_Remotes)
        count += entry.second.state == kConnected ? 1 : 0;
    return count;
}

Packet* RakPeer::Receive()
{
    std::vector<PluginInterface*> plugins;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        plugins = m_Plugins;
    }
    for (PluginInterface* plugin : plugins)
        plugin->Update(this);
    for (;;)
    {
        Packet* packet = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Packets.empty())
                return nullptr;
            packet = m_Packets.front();
            m_Packets.pop_front();
        }
        bool consumed = false;
        for (PluginInterface* plugin : plugins)
            if (plugin->OnReceive(this, packet) == RR_STOP_PROCESSING_AND_DEALLOCATE)
            {
                consumed = true;
                break;
            }
        if (!consumed)
            return packet;
        DeallocatePacket(packet);
    }
}

void RakPeer::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    delete[] packet->data;
    delete packet;
}

bool RakPeer::Send(const RakNet::BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
    char orderingChannel, const SystemAddress& target, bool broadcast)
{
    return Send(reinterpret_cast<const char*>(bitStream->GetData()), (int)bitStream->GetNumberOfBytesUsed(), priority,
        reliability, orderingChannel, target, broadcast);
}

bool RakPeer::Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
    char orderingChannel, const SystemAddress& target, bool broadcast)
{
    (void)priority;
    (void)orderingChannel;  // one ordering stream per connection
    if (!m_Active.load() || data == nullptr || length <= 0 || length > kMaxMessageSize)
        return false;
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(m_Mutex);
    bool sent = false;
    for (auto& entry : m_Remotes)
    {
        Remote& remote = entry.second;
        if (remote.state != kConnected || (broadcast ? remote.address == target : remote.address != target))
            continue;
        if (reliability == UNRELIABLE || reliability == UNRELIABLE_SEQUENCED)
        {
            std::string datagram(1, (char)kUnreliable);
            datagram.append(data, (std::size_t)length);
            SendRaw(remote.address, datagram);
            sent = true;
        }
        else
            sent = SendReliableLocked(remote, data, length, now) || sent;
    }
    return sent;
}

bool RakPeer::SendReliableLocked(Remote& remote, const char* data, int length, Clock::time_point now)
{
    std::string datagram(1, (char)kReliable);
    PutU32(datagram, remote.nextSendSequence);
    datagram.append(data, (std::size_t)length);
    SendRaw(remote.address, datagram);
    remote.unacknowledged[remote.nextSendSequence] = {datagram, now};
    ++remote.nextSendSequence;
    return true;
}

void RakPeer::AttachPlugin(PluginInterface* plugin)
{
    if (plugin == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end())
            return;
        m_Plugins.push_back(plugin);
    }
    plugin->OnAttach(this);
}

void RakPeer::DetachPlugin(PluginInterface* plugin)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
        if (it == m_Plugins.end())
            return;
        m_Plugins.erase(it);
    }
    plugin->OnDetach(this);
}

void RakPeer::SetIncomingPassword(const char* passwordData, int passwordDataLength)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_IncomingPassword.assign(passwordData ? passwordData : "", passwordData && passwordDataLength > 0 ? (std::size_t)passwordDataLength : 0);
}

void RakPeer::GetIncomingPassword(char* passwordData, int* passwordDataLength)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (passwordDataLength == nullptr)
        return;
    if (passwordData != nullptr && *passwordDataLength > 0)
        std::memcpy(passwordData, m_IncomingPassword.data(), std::min<std::size_t>((std::size_t)*passwordDataLength, m_IncomingPassword.size()));
    *passwordDataLength = (int)m_IncomingPassword.size();
}

SystemAddress RakPeer::GetInternalID(const SystemAddress& systemAddress) const
{
    (void)systemAddress;
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Bound;
}

void RakPeer::SetTimeoutTime(unsigned timeMS, const SystemAddress& target)
{
    (void)target;  // one time-out for every connection
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TimeoutMS = timeMS;
}

void RakPeer::AddToBanList(const char* address)
{
    SystemAddress parsed;
    if (!parsed.SetBinaryAddress(address))
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Banned.push_back(parsed.binaryAddress);
}

void RakPeer::SendRaw(const SystemAddress& to, const std::string& datagram)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = to.binaryAddress;
    address.sin_port = htons(to.port);
    // Loss is recovered by the resend of reliable messages; nothing to do on failure here.
    (void)sendto(m_Socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
}

void RakPeer::SendControl(const SystemAddress& to, unsigned char type)
{
    SendRaw(to, std::string(1, (char)type));
}

void RakPeer::QueuePacket(const SystemAddress& from, const unsigned char* data, unsigned length)
{
    Packet* packet = new Packet;
    packet->systemAddress = from;
    packet->length = length;
    packet->bitSize = length * 8;
    packet->data = new unsigned char[length > 0 ? length : 1];
    std::memcpy(packet->data, data, length);
    m_Packets.push_back(packet);
}

void RakPeer::ThreadMain()
{
    std::vector<unsigned char> buffer(65536);
    while (!m_Quit.load())
    {
        pollfd descriptor = {m_Socket, POLLIN, 0};
        const int ready = poll(&descriptor, 1, m_SleepMS);
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (ready > 0)
        {
            for (;;)
            {
                sockaddr_in from;
                socklen_t fromLength = sizeof(from);
                const ssize_t received = recvfrom(m_Socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                    reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (received <= 0)
                    break;
                HandleDatagram(buffer.data(), (unsigned)received, SystemAddress(from.sin_addr.s_addr, ntohs(from.sin_port)), now);
            }
        }
        Tick(now);
    }
}

void RakPeer::HandleDatagram(const unsigned char* data, unsigned length, const SystemAddress& from, Clock::time_point now)
{
    auto it = m_Remotes.find(Key(from));
    const unsigned char type = data[0];
    if (type == kRequest)
    {
        if (it != m_Remotes.end())
        {
            if (!it->second.outgoing)
                SendControl(from, kAlready);
            return;
        }
        if (std::find(m_Banned.begin(), m_Banned.end(), from.binaryAddress) != m_Banned.end())
            return SendControl(from, kBanned);
        if (std::string(reinterpret_cast<const char*>(data) + 1, length - 1) != m_IncomingPassword)
            return SendControl(from, kBadPassword);
        unsigned incoming = 0;
        for (const auto& entry : m_Remotes)
            incoming += entry.second.outgoing ? 0 : 1;
        if (incoming >= m_MaxIncoming || m_Remotes.size() >= m_MaxConnections)
            return SendControl(from, kFull);
        Remote& remote = m_Remotes[Key(from)];
        remote.address = from;
        remote.state = kConnected;
        remote.lastReceive = now;
        remote.lastKeepAlive = now;
        SendControl(from, kAccept);
        QueueNotice(from, ID_NEW_INCOMING_CONNECTION);
        return;
    }
    if (it == m_Remotes.end())
        return;
    Remote& remote = it->second;
    remote.lastReceive = now;
    if (remote.state == kConnecting)
    {
        unsigned char notice = 0;
        switch (type)
        {
        case kAccept:
            remote.state = kConnected;
            remote.lastKeepAlive = now;
            QueueNotice(from, ID_CONNECTION_REQUEST_ACCEPTED);
            return;
        case kFull: notice = ID_NO_FREE_INCOMING_CONNECTIONS; break;
        case kBadPassword: notice = ID_INVALID_PASSWORD; break;
        case kAlready: notice = ID_ALREADY_CONNECTED; break;
        case kBanned: notice = ID_CONNECTION_BANNED; break;
        default: return;
        }
        m_Remotes.erase(it);
        QueueNotice(from, notice);
        return;
    }
    switch (type)
    {
    case kDisconnect:
        m_Remotes.erase(it);
        QueueNotice(from, ID_DISCONNECTION_NOTIFICATION);
        return;
    case kUnreliable:
        if (length > 1)
            QueuePacket(from, data + 1, length - 1);
        return;
    case kAck:
        if (length >= 5)
            remote.unacknowledged.erase(GetU32(data + 1));
        return;
    case kReliable:
    {
        if (length < 6)
            return;
        const std::uint32_t sequence = GetU32(data + 1);
        std::string ack(1, (char)kAck);
        PutU32(ack, sequence);
        SendRaw(from, ack);
        const std::uint32_t ahead = sequence - remote.nextReceiveSequence;
        if (ahead == 0)
        {
            QueuePacket(from, data + 5, length - 5);
            ++remote.nextReceiveSequence;
            for (auto early = remote.early.find(remote.nextReceiveSequence); early != remote.early.end();
                 early = remote.early.find(remote.nextReceiveSequence))
            {
                QueuePacket(from, reinterpret_cast<const unsigned char*>(early->second.data()), (unsigned)early->second.size());
                remote.early.erase(early);
                ++remote.nextReceiveSequence;
            }
        }
        else if (ahead < kMaxEarlyMessages && remote.early.size() < kMaxEarlyMessages)
            remote.early[sequence].assign(reinterpret_cast<const char*>(data) + 5, length - 5);
        return;
    }
    default:
        return;  // keep-alive and stray control datagrams only refresh the connection
    }
}

void RakPeer::Tick(Clock::time_point now)
{
    for (auto it = m_Remotes.begin(); it != m_Remotes.end();)
    {
        Remote& remote = it->second;
        if (remote.state == kConnecting)
        {
            if (now >= remote.nextAttempt)
            {
                if (remote.attemptsLeft == 0)
                {
                    const SystemAddress address = remote.address;
                    it = m_Remotes.erase(it);
                    QueueNotice(address, ID_CONNECTION_ATTEMPT_FAILED);
                    continue;
                }
                std::string request(1, (char)kRequest);
                request += remote.password;
                SendRaw(remote.address, request);
                --remote.attemptsLeft;
                remote.nextAttempt = now + std::chrono::milliseconds(remote.attemptInterval);
            }
            ++it;
            continue;
        }
        if (now - remote.lastReceive > std::chrono::milliseconds(m_TimeoutMS))
        {
            const SystemAddress address = remote.address;
            it = m_Remotes.erase(it);
            QueueNotice(address, ID_CONNECTION_LOST);
            continue;
        }
        if (now - remote.lastKeepAlive >= std::chrono::milliseconds(kKeepAliveMS))
        {
            SendControl(remote.address, kKeepAlive);
            remote.lastKeepAlive = now;
        }
        for (auto& pending : remote.unacknowledged)
            if (now - pending.second.second >= std::chrono::milliseconds(kResendMS))
            {
                SendRaw(remote.address, pending.second.first);
                pending.second.second = now;
            }
        ++it;
    }
}

RakPeerInterface* RakNetworkFactory::GetRakPeerInterface() { return new RakPeer; }

void RakNetworkFactory::DestroyRakPeerInterface(RakPeerInterface* peer) { delete peer; }
