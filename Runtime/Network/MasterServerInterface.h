#pragma once

// The master-server client: lets a host register its game with a master server (a lightweight
// database server: one table per game type, one row per host) and lets a client fetch the hosts
// of a game type. Registration and host updates go through the network manager's peer; host
// lists through the client's own query peer. Results reach game code as messages to every
// active game object.

#include "Runtime/Network/MasterServerInterfaceEntryPoints.h"
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "External/RakNet/LightweightDatabaseClient.h"
#include "External/RakNet/RakNetTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

class RakPeerInterface;
struct ifaddrs;
struct MessageIdentifier;
struct MessagePayload;

struct HostData
{
    SInt32 useNat = 0;
    std::string gameType;
    std::string gameName;
    SInt32 connectedPlayers = 0;
    SInt32 playerLimit = 0;
    std::vector<std::string> IP;
    SInt32 port = 0;
    bool passwordProtected = false;
    std::string guid;     // the server's column 11
    std::string comment;
};

class MasterServerInterface : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager)
public:
    enum { kDefaultPort = 23466, kHostDataCellCount = 8, kAddressSlotSize = 16, kMaxInternalAddresses = 10 };

    explicit MasterServerInterface(MemLabelId label);
    ~MasterServerInterface() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void QueryHostList(const std::string& gameType);
    void SendHostUpdate();
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;
    // One packet from the master server, from either peer.
    void ProcessPacket(const Packet* packet);

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    // Dotted IPv4 text; anything else leaves the address unresolved (0).
    void SetAddress(const char* address);
    std::string GetAddress() const;
    std::uint32_t GetBinaryAddress() const { return m_MasterServerAddress; }
    void SetPort(unsigned short port) { m_MasterServerPort = port; }
    unsigned short GetPort() const { return m_MasterServerPort; }
    SystemAddress GetMasterServerSystemAddress() const { return SystemAddress(m_MasterServerAddress, m_MasterServerPort); }
    void SetUpdateRate(int seconds) { m_UpdateInterval = seconds; }
    int GetUpdateRate() const { return m_UpdateInterval; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    SInt32 GetHostIdentifier() const { return m_HostIdentifier; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_PendingRegister; }
    bool IsQueryPending() const { return m_PendingQuery; }
    RakPeerInterface* GetQueryPeer() const { return m_Peer; }

    // Settings and seams. The clock answers whole seconds since the epoch (std::time by default).
    typedef std::time_t (*ClockFunction)();
    static void SetClock(ClockFunction clock);
    // Messages to game code go to every active game object; a test may route them elsewhere.
    typedef void (*MessageSender)(const MessageIdentifier& message, MessagePayload& payload);
    static void SetMessageSender(MessageSender sender);
    // The host looked up while the address is unresolved. Empty (the default): no look-up.
    static void SetDefaultMasterServerHost(const char* host);

    // Host-list parsing of a query reply (the bytes after the message identifier). False when
    // the table could not be read (also when its rows would hold far more memory than its
    // bytes: no row is then read); rows read before a fault are kept. A row with a number that
    // is not finite or does not fit in 32 bits is skipped as malformed.
    static bool ParseHostList(const unsigned char* data, unsigned length, const std::string& gameType,
        std::vector<HostData>& out);
    // The dotted IPv4 texts of the up interfaces, loopback left out, at most 10, each written
    // NUL-padded into a 16-byte slot whose last byte is always 0.
    static std::vector<char> GetInternalAddressSlots();
    // The same slots from a given interface list (the system's, or one a test builds).
    static std::vector<char> AddressSlotsOfInterfaces(const ifaddrs* list);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    // RegisterHost past its guards (pending registration, 2-second spacing).
    void SendRegistration(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void ResolveAddress();
    void ConnectQueryPeer();
    bool EnsureHostConnection();
    bool UpdateHostData();
    void SendRowUpdate(bool hasRowId);
    int LogLevel() const;
    void SendToScripts(const MessageIdentifier& message, int value);
    void Redirect(const Packet* packet);

    RakPeerInterface* m_Peer;
    LightweightDatabaseClient m_QueryDatabaseClient;
    LightweightDatabaseClient* m_HostDatabaseClient;
    bool m_PendingRegister = false;
    bool m_PendingQuery = false;
    std::string m_GameType, m_GameName, m_Comment;
    std::vector<HostData> m_HostList;
    SInt32 m_HostIdentifier = -1;
    bool m_Registered = false;
    std::time_t m_LastSendTime = 0;
    std::uint32_t m_MasterServerAddress = 0;
    unsigned short m_MasterServerPort = kDefaultPort;
    unsigned char m_Version[3] = {2, 0, 0};
    int m_UpdateInterval = 10;
    DatabaseCellUpdate m_HostData[kHostDataCellCount];
    bool m_DedicatedServer = false;
    std::time_t m_LastQueryTime;
};

inline MasterServerInterface* GetMasterServerInterfacePtr()
{
    return ManagerContextDetail::ManagerInSlot<MasterServerInterface>(ManagerContext::kMasterServerInterface);
}

