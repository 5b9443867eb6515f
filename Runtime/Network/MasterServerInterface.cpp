/*
 * Registers a running game with a master server, keeps its row there up to date and fetches the
 * list of hosts other players can join. Host traffic goes through the network manager's peer,
 * while list queries use a separate peer owned here. Neither path waits for a connection: the wish
 * is kept in m_PendingRegister or m_PendingQuery, and ProcessPacket carries it out when the
 * connection is accepted. NetworkUpdate has to be called regularly, because it sends the periodic
 * host updates and drains the query peer's packets. An address of 0 means "not resolved yet"
 * throughout, and a host identifier of -1 means the server has assigned none.
 */
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include <arpa/inet.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/DS_Table.h"
#include "External/RakNet/RakPeerInterface.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    std::time_t DefaultClock() { return std::time(nullptr); }
    // The clock, the message sender and the default host are shared by the whole process, not held
    // per instance. The two function pointers are never null, because their setters turn null back
    // into the default, so callers use them without a check.
    MasterServerInterface::ClockFunction gClock = &DefaultClock;
    MasterServerInterface::MessageSender gSender = &SendMessageToEveryActiveGameObject;
    std::string gDefaultHost;

    std::time_t Now() { return gClock(); }

    // The index of a cell is a contract between this table, kCellTypes, the values filled in by
    // UpdateHostData and the cells 2, 3 and 4 that SendRegistration reads back for its log line.
    // Reordering one means reordering them all. The strings are also the column names sent to the
    // server.
    const char* const kCellNames[MasterServerInterface::kHostDataCellCount] = {
        "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
    const DataStructures::Table::ColumnType kCellTypes[MasterServerInterface::kHostDataCellCount] = {
        DataStructures::Table::NUMERIC, DataStructures::Table::STRING, DataStructures::Table::NUMERIC,
        DataStructures::Table::NUMERIC, DataStructures::Table::NUMERIC, DataStructures::Table::BINARY,
        DataStructures::Table::NUMERIC, DataStructures::Table::STRING};

    // Plain log lines gated by the network manager's log level.
    void NetLog(int level, int required, const std::string& text)
    {
        // A message passes when the level is at least the required one. LogLevel gives 0 without a
        // network manager, so lines that require 1 or 2 stay silent then.
        if (level >= required)
            LogString(text);
    }
    std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    std::string Format(const char* format, ...)
    {
        // Text beyond 1023 characters is cut, since vsnprintf keeps the last byte for the
        // terminator. That is acceptable here because the results are only logged, never sent to
        // the server or parsed.
        char buffer[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        return buffer;
    }
    // A cell this host built from its own integers.
    int CellInt(const DataStructures::Table::Cell& cell) { return cell.isEmpty ? 0 : (int)cell.i; }

    // A numeric cell from the network as a 32-bit integer (fractions dropped toward zero; an
    // empty cell is 0). False for a value that is not finite or does not fit.
    bool ReadIntCell(const DataStructures::Table::Cell& cell, SInt32& out)
    {
        if (cell.isEmpty)
        {
            out = 0;
            return true;
        }
        // Truncation comes before the range test, so 2147483647.5 becomes 2147483647 and is
        // accepted, and -3.9 becomes -3. NaN and infinity survive trunc and are turned away by
        // isfinite. The test must stay ahead of the cast, because converting a double that does
        // not fit an int is undefined behaviour.
        const double value = std::trunc(cell.i);
        if (!std::isfinite(value) || value < (double)INT32_MIN || value > (double)INT32_MAX)
            return false;
        out = (SInt32)value;
        return true;
    }
}

void MasterServerInterface::SetClock(ClockFunction clock) { gClock = clock ? clock : &DefaultClock; }
void MasterServerInterface::SetMessageSender(MessageSender sender)
{
    gSender = sender ? sender : &SendMessageToEveryActiveGameObject;
}
void MasterServerInterface::SetDefaultMasterServerHost(const char* host) { gDefaultHost = host ? host : ""; }

// Creates the query peer without starting it; ConnectQueryPeer does that on first need. The query
// time starts at the present so that the 20-second idle rule in NetworkUpdate counts from
// creation.
MasterServerInterface::MasterServerInterface(MemLabelId label)
    : GlobalGameManager(label), m_Peer(RakNetworkFactory::GetRakPeerInterface()),
      m_HostDatabaseClient(new LightweightDatabaseClient), m_LastQueryTime(Now())
{
}

// Plugins are detached before the objects behind them go away: the host client is attached to the
// network manager's peer, which can outlive this object, and would otherwise keep a pointer to
// deleted memory. Each peer is used only by its own client.
MasterServerInterface::~MasterServerInterface()
{
    NetworkManager* network = GetNetworkManager();
    if (network != nullptr)
        network->GetPeer()->DetachPlugin(m_HostDatabaseClient);
    m_Peer->DetachPlugin(&m_QueryDatabaseClient);
    RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
    delete m_HostDatabaseClient;
}

void MasterServerInterface::SetAddress(const char* address)
{
    SystemAddress parsed(0, 0);
    // Text that does not parse stores 0, which makes the next ResolveAddress fall back to the
    // default host. The port is left as it was.
    m_MasterServerAddress = parsed.SetBinaryAddress(address) ? parsed.binaryAddress : 0;
}

std::string MasterServerInterface::GetAddress() const
{
    return m_MasterServerAddress == 0 ? std::string() : SystemAddress(m_MasterServerAddress, 0).ToString(false);
}

int MasterServerInterface::LogLevel() const
{
    NetworkManager* network = GetNetworkManager();
    return network ? network->GetDebugLevel() : 0;
}

// The value tells scripts which case occurred. For kMasterServerEvent it is 0 for an empty game
// type, 1 for an empty game name, 2 for a host that is not running, 3 when the identifier arrives
// and 4 when a host list has been read.
void MasterServerInterface::SendToScripts(const MessageIdentifier& message, int value)
{
    MessagePayload payload = MessagePayload::FromInt(value);
    gSender(message, payload);
}

void MasterServerInterface::ResolveAddress()
{
    // An address that is already known is kept, so an explicit SetAddress or a redirect wins over
    // the default host, and the name lookup is not repeated on every call.
    if (m_MasterServerAddress != 0)
        return;
    if (!gDefaultHost.empty())
    {
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid. Only
        // the first result is used, and getaddrinfo blocks the caller until the lookup ends.
        hints.ai_family = AF_INET;
        addrinfo* result = nullptr;
        if (getaddrinfo(gDefaultHost.c_str(), nullptr, &hints, &result) == 0 && result != nullptr)
        {
            m_MasterServerAddress = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
            freeaddrinfo(result);
            return;
        }
    }
    ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or set the address to something accessible to you.");
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Set before the early returns, so even a call that is dropped because a query is pending
    // counts as activity and postpones the idle shutdown of the query peer.
    m_LastQueryTime = Now();
    // While a query waits for its connection, further calls are ignored, including their game
    // type: the query sent later uses the type of the first call.
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    ResolveAddress();
    // With a live connection the query leaves at once and its answer arrives as
    // ID_DATABASE_QUERY_REPLY. Otherwise the connection is started and
    // ID_CONNECTION_REQUEST_ACCEPTED calls this method again with the stored m_GameType.
    if (m_Peer->IsActive() && m_Peer->IsConnected(GetMasterServerSystemAddress()))
    {
        m_QueryDatabaseClient.QueryTable(m_Version, m_GameType.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0,
            GetMasterServerSystemAddress(), false);
        return;
    }
    ConnectQueryPeer();
    m_PendingQuery = true;
}

void MasterServerInterface::ConnectQueryPeer()
{
    ResolveAddress();
    SocketDescriptor descriptor;
    // The peer may be inactive on the first query, after the idle shutdown or after a redirect, so
    // it is started on demand. It allows a single connection, which is all it needs for the one
    // master server.
    if (!m_Peer->IsActive() && !m_Peer->Startup(1, 30, &descriptor, 1, kDefaultThreadPriority))
    {
        SendToScripts(kFailedToConnectToMasterServer, -2);
        return;
    }
    // Attached here rather than in the constructor because Redirect and NetworkOnApplicationQuit
    // detach this plugin; the next connection has to put it back or no query could be sent.
    m_Peer->AttachPlugin(&m_QueryDatabaseClient);
    const SystemAddress master = GetMasterServerSystemAddress();
    if (m_Peer->IsConnected(master, true))
        return;  // an attempt is already under way
    // Connect only begins the attempt, with 12 tries 500 ms apart, about 6 seconds in all. Success
    // or failure is reported later as a packet; the false result handled here means the attempt
    // could not even be started.
    if (!m_Peer->Connect(master.ToString(false), master.port, nullptr, 0, 0, 12, 500, 0))
    {
        if (m_Peer->NumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers())
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            SendToScripts(kFailedToConnectToMasterServer, -3);
        }
    }
}

// Returns true only when the master server can be sent to right now over the network manager's
// peer. Otherwise it starts a connection, unless one is already being made, and leaves
// m_PendingRegister set, so callers must simply stop on false: the accepted connection leads to
// SendRegistration with the stored names.
bool MasterServerInterface::EnsureHostConnection()
{
    NetworkManager* network = GetNetworkManager();
    if (network == nullptr)
        return false;
    ResolveAddress();
    RakPeerInterface* peer = network->GetPeer();
    const SystemAddress master = GetMasterServerSystemAddress();
    if (peer->IsConnected(master) && peer->IsActive())
        return true;
    if (!peer->IsConnected(master, true))
    {
        if (!peer->Connect(master.ToString(false), master.port, nullptr, 0, 0, 12, 500, 0))
        {
            ErrorString("Internal error while attempting to connect to master server\n");
            SendToScripts(kFailedToConnectToMasterServer, -5);
        }
    }
    NetLog(LogLevel(), 1, Format("Attempting to connect to master server at %s:%d", GetAddress().c_str(), (int)master.port));
    m_PendingRegister = true;
    return false;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment)
{
    if (m_PendingRegister)
        return;
    // Keeps script calls at least 2 seconds apart. With a last send at 100, a call at 101 is
    // dropped because 100 > 99, while one at 102 goes through because 100 > 100 is false. Dropped
    // calls are silent and are not queued.
    if (m_LastSendTime > Now() - 2)
        return;
    SendRegistration(gameType, gameName, comment);
}

// Does the registration without the spacing check of RegisterHost, so ProcessPacket can call it
// directly once a connection is up. That call passes the member strings themselves, which makes
// the assignments below harmless self-assignments.
void MasterServerInterface::SendRegistration(const std::string& gameType, const std::string& gameName,
    const std::string& comment)
{
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendToScripts(kMasterServerEvent, 0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendToScripts(kMasterServerEvent, 1);
        return;
    }
    NetworkManager* network = GetNetworkManager();
    // Without a network manager there is no running host to register.
    if (network == nullptr || network->GetPeer()->GetInternalID().port == 0 || !network->GetPeer()->IsActive())
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendToScripts(kMasterServerEvent, 2);
        return;
    }
    // The names are stored before the connection is tested because a false result ends this call,
    // and the later retry has nothing but these members to work from.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    network->GetPeer()->AttachPlugin(m_HostDatabaseClient);
    if (!EnsureHostConnection())
        return;
    // The result is ignored on purpose of order: a registration is sent even when no cell changed,
    // because the server being registered with may not hold the row yet, for instance after a
    // redirect.
    UpdateHostData();
    m_LastSendTime = Now();
    SendRowUpdate(false);
    const int players = CellInt(m_HostData[2].cellValue);
    const int limit = CellInt(m_HostData[3].cellValue);
    std::string line = Format("Sent host registration to master server, registering a %sNAT assisted game as\n",
        network->GetUseNat() ? "" : "non-");
    line += Format(" \"%s\", %d, %d, %s, \"%s\"", m_GameName.c_str(), players, limit,
        m_HostData[4].cellValue.i != 0 ? "password protected" : "not password protected", m_Comment.c_str());
    NetLog(LogLevel(), 2, line);
    m_Registered = true;
}

void MasterServerInterface::SendRowUpdate(bool hasRowId)
{
    NetworkManager* network = GetNetworkManager();
    if (network == nullptr)
        return;
    // With no row identifier the server is asked to update or add a row; with one, the update
    // names the row by the identifier received earlier. The row always carries all the cells, not
    // just those that changed.
    m_HostDatabaseClient->UpdateRow(m_Version, m_GameType.c_str(), nullptr, RUM_UPDATE_OR_ADD_ROW, hasRowId,
        (unsigned)m_HostIdentifier, m_HostData, kHostDataCellCount, GetMasterServerSystemAddress(), false);
}

std::vector<char> MasterServerInterface::GetInternalAddressSlots()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        std::fprintf(stderr, "Error getting interface addresses");
        return std::vector<char>();
    }
    // The slots are copies of the address text, so the interface list can be freed straight away.
    std::vector<char> slots = AddressSlotsOfInterfaces(list);
    freeifaddrs(list);
    return slots;
}

// Packs the addresses as fixed-size text slots laid end to end, so two addresses give 2 *
// kAddressSlotSize bytes. ParseHostList splits the cell by the same size; changing the slot size
// breaks the exchange between hosts and clients.
std::vector<char> MasterServerInterface::AddressSlotsOfInterfaces(const ifaddrs* list)
{
    std::vector<char> slots;
    int count = 0;
    for (const ifaddrs* entry = list; entry != nullptr && count < kMaxInternalAddresses; entry = entry->ifa_next)
    {
        // The null test has to come first, since an interface may be listed without an address.
        // Interfaces that are down or not IPv4 are passed over and do not use up one of the
        // kMaxInternalAddresses places.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        // Zero-filled so that the bytes after the text are defined. The whole slot is sent and
        // compared in UpdateHostData, and stray bytes would make an unchanged address look
        // different.
        char text[kAddressSlotSize] = {};
        if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof(text)) == nullptr)
        {
            std::printf("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        text[kAddressSlotSize - 1] = 0;  // the slot always ends in a terminator
        // The loopback address means nothing to another machine, so it is not advertised.
        if (std::strcmp(text, "127.0.0.1") == 0)
            continue;
        slots.insert(slots.end(), text, text + kAddressSlotSize);
        ++count;
    }
    return slots;
}

// Builds a fresh row from the current state and copies it to m_HostData only if some cell differs.
// False means there is nothing new to send, either because the row is unchanged or because there
// is no network manager.
bool MasterServerInterface::UpdateHostData()
{
    NetworkManager* network = GetNetworkManager();
    if (network == nullptr)
        return false;
    RakPeerInterface* peer = network->GetPeer();
    // A host that is not dedicated is itself a player. With 3 connections and a maximum of 8 it
    // reports 4 of 9, while a dedicated server reports 3 of 8.
    const int extra = m_DedicatedServer ? 0 : 1;
    int passwordLength = 0;
    // Passing a null buffer asks for the length alone; only whether a password is set goes into
    // the row, not the password.
    peer->GetIncomingPassword(nullptr, &passwordLength);
    std::vector<char> addresses = GetInternalAddressSlots();
    DataStructures::Table::Cell values[kHostDataCellCount];
    values[0].Set((double)(network->GetUseNat() ? 1 : 0));
    values[1].Set(m_GameName.c_str());
    values[2].Set((double)(network->GetConnectionCount() + extra));
    values[3].Set((double)(network->GetMaxConnections() + extra));
    values[4].Set(passwordLength != 0 ? 1.0 : 0.0);
    if (addresses.empty())
    {
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
        values[5].Set("", 0);
    }
    else
        values[5].Set(addresses.data(), (unsigned)addresses.size());
    values[6].Set((double)(peer->IsActive() ? peer->GetInternalID().port : 0));
    values[7].Set(m_Comment.c_str());
    bool changed = false;
    // A stored cell that is still empty counts as changed, which makes the first call fill the
    // row. Once a difference is found, the remaining cells are not compared.
    for (int i = 0; i < kHostDataCellCount; ++i)
        changed = changed || m_HostData[i].cellValue.isEmpty || !(m_HostData[i].cellValue == values[i]);
    if (!changed)
        return false;
    for (int i = 0; i < kHostDataCellCount; ++i)
    {
        m_HostData[i].columnName = kCellNames[i];
        m_HostData[i].columnType = kCellTypes[i];
        m_HostData[i].cellValue = values[i];
    }
    return true;
}

void MasterServerInterface::SendHostUpdate()
{
    if (!EnsureHostConnection())
        return;
    // An unchanged row is not sent, and m_LastSendTime is left alone, so once the interval has
    // passed the comparison is repeated on each NetworkUpdate and a change goes out as soon as it
    // is seen.
    if (!UpdateHostData())
        return;
    m_LastSendTime = Now();
    if (m_HostIdentifier == -1)
    {
        SendRowUpdate(false);
        NetLog(LogLevel(), 1, "Sent new host update to master server");
    }
    else
    {
        SendRowUpdate(true);
        NetLog(LogLevel(), 1, Format("Sent host update to master server with identifier %d", m_HostIdentifier));
    }
    m_Registered = true;
}

void MasterServerInterface::NetworkUpdate()
{
    if (m_Peer == nullptr)
        return;
    const std::time_t now = Now();
    // This runs before the test of the query peer because host updates use the network manager's
    // peer and must go on while the query peer is stopped. An interval below 1 turns them off.
    // With an interval of 10 and a last send at 100, time 110 is still too early and 111 sends.
    if (m_UpdateInterval >= 1 && m_Registered)
        if (now - m_LastSendTime > m_UpdateInterval && m_GameName.size() >= 2 && !m_PendingRegister)
            SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    // A client that has not queried for more than 20 seconds gives up its connection: a query at
    // 100 keeps it through 120, and it is closed at 121. A later query starts the peer again.
    if (!m_Registered && !m_PendingRegister && now > m_LastQueryTime + 20)
        m_Peer->Shutdown(50, 0, LOW_PRIORITY);
    for (Packet* packet = m_Peer->Receive(); packet != nullptr; packet = m_Peer->Receive())
    {
        // The packet goes back to the peer right after this call, so ProcessPacket must copy
        // whatever it wants to keep.
        ProcessPacket(packet);
        m_Peer->DeallocatePacket(packet);
    }
}

// Appends one HostData for each well-formed row and skips the others, so one bad row does not cost
// the whole list. The return value speaks only of the table as a whole: rows read before a failure
// are still appended, and skipped rows do not make it false.
bool MasterServerInterface::ParseHostList(const unsigned char* data, unsigned length, const std::string& gameType,
    std::vector<HostData>& out)
{
    DataStructures::Table table;
    const bool ok = TableSerializer::DeserializeTable(data, length, &table);
    // Reply rows have four leading columns that are not used here, so sent cells 0 to 6 come back
    // as 4 to 10: NAT is 4, game name 5, address 9 and port 10. Column 11 is the guid, and the
    // comment, sent as cell 7, is column 12.
    const unsigned kLastColumn = 12;
    for (const DataStructures::Table::Row& row : table.GetRows())
    {
        // Guarantees indexes 0 to 11 for the reads below. A row of exactly 12 cells passes here
        // but has no comment column, so hasComment is false and the second test rejects it.
        if (row.cells.size() <= kLastColumn - 1)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        const DataStructures::Table::Cell* cells = row.cells.data();
        const bool hasComment = row.cells.size() > kLastColumn && !cells[12].isEmpty;
        HostData host;
        SInt32 password = 0;
        const bool numbersFit = ReadIntCell(cells[4], host.useNat) && ReadIntCell(cells[6], host.connectedPlayers) &&
            ReadIntCell(cells[7], host.playerLimit) && ReadIntCell(cells[8], password) && ReadIntCell(cells[10], host.port);
        if (!numbersFit || cells[5].isEmpty || !hasComment || cells[9].isEmpty || cells[9].c.empty() || host.port == 0)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        host.gameType = gameType;
        host.gameName = cells[5].c;
        host.passwordProtected = password != 0;
        const std::string& ip = cells[9].c;
        // A size that is not a whole number of slots leaves the address list empty, but the host
        // is still listed.
        if (ip.size() % kAddressSlotSize != 0)
            ErrorString(Format("Malformed data inside IP information packet. Size was %u", (unsigned)ip.size()));
        else
            for (std::size_t slot = 0; slot < ip.size() && ip[slot] != 0; slot += kAddressSlotSize)
                host.IP.push_back(std::string(ip.data() + slot, strnlen(ip.data() + slot, kAddressSlotSize)));
        host.guid = cells[11].isEmpty ? std::string() : cells[11].c;
        host.comment = cells[12].c;
        out.push_back(host);
    }
    return ok;
}

void MasterServerInterface::Redirect(const Packet* packet)
{
    RakNet::BitStream in(packet->data, packet->length, false);
    in.IgnoreBytes(1);
    std::uint32_t masterAddress, facilitatorAddress;
    std::uint16_t masterPort, facilitatorPort;
    if (!in.Read(masterAddress) || !in.Read(masterPort) || !in.Read(facilitatorAddress) || !in.Read(facilitatorPort))
    {
        ErrorString("Received a malformed redirect from the master server");
        return;
    }
    // The addresses arrive with their bits inverted and are flipped back here; a received
    // 0xF0F0F0F0 becomes 0x0F0F0F0F. The ports are used as read.
    const SystemAddress newMaster(~masterAddress, masterPort);
    const SystemAddress facilitator(~facilitatorAddress, facilitatorPort);
    // Taken before the members are overwritten, because the old connection is closed by this
    // address further down.
    const SystemAddress previous = GetMasterServerSystemAddress();
    NetworkManager* network = GetNetworkManager();
    if (network != nullptr)
    {
        network->SetFacilitatorAddress(facilitator);
        network->SetMasterServerAddress(previous);
    }
    else
        ErrorString("No network manager: the new facilitator address is not stored");
    m_MasterServerAddress = newMaster.binaryAddress;
    m_MasterServerPort = newMaster.port;
    m_PendingRegister = false;
    m_Registered = false;
    const std::string newText = newMaster.ToString(true);
    const std::string facilitatorText = facilitator.ToString(true);
    if (network != nullptr && network->IsServer())
    {
        network->GetPeer()->CloseConnection(previous, true, 0, LOW_PRIORITY);
        NetLog(LogLevel(), 1, Format("Redirecting master server host updates to %s", newText.c_str()));
        NetLog(LogLevel(), 1, Format("Changing facilitator location to %s", facilitatorText.c_str()));
        // There is no connection to the new server yet, so this starts one and marks the
        // registration pending; the full row is sent when the connection is accepted.
        SendHostUpdate();
    }
    else
    {
        NetLog(LogLevel(), 1, Format("Redirecting master server host list queries to %s", newText.c_str()));
        NetLog(LogLevel(), 1, Format("Changing facilitator location to %s", facilitatorText.c_str()));
        // The query peer has room for one connection, so it is shut down completely. QueryHostList
        // then finds it inactive, restarts it and attaches the plugin again.
        m_Peer->Shutdown(200, 0, LOW_PRIORITY);
        m_Peer->DetachPlugin(&m_QueryDatabaseClient);
        m_PendingQuery = false;  // the query to the old server is gone with its connection
        QueryHostList(m_GameType);
    }
}

void MasterServerInterface::ProcessPacket(const Packet* packet)
{
    if (packet == nullptr || packet->data == nullptr || packet->length == 0)
        return;
    NetworkManager* network = GetNetworkManager();
    const int level = LogLevel();
    const std::string from = packet->systemAddress.ToString(true);
    switch (packet->data[0])
    {
    case ID_CONNECTION_REQUEST_ACCEPTED:
        NetLog(level, 1, Format("Connected to master server at %s", from.c_str()));
        if (m_PendingRegister)
        {
            // The registration that waited for this connection passed the 2-second spacing when
            // it was asked for; a re-registration after a redirect or a lost connection may come
            // within 2 s of the last send and must not be dropped by it.
            m_PendingRegister = false;
            SendRegistration(m_GameType, m_GameName, m_Comment);
        }
        if (m_PendingQuery)
        {
            // Cleared before the call, because QueryHostList returns at once while a query is
            // pending.
            m_PendingQuery = false;
            QueryHostList(m_GameType);
        }
        break;
    case ID_CONNECTION_ATTEMPT_FAILED:
        ErrorString(Format("Failed to connect to master server at %s", from.c_str()));
        SendToScripts(kFailedToConnectToMasterServer, 15);
        m_PendingRegister = false;
        m_Registered = false;
        break;
    case ID_ALREADY_CONNECTED:
        if (level >= 0)
            ErrorString("Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.");
        SendToScripts(kFailedToConnectToMasterServer, 16);
        m_PendingQuery = false;
        break;
    case ID_DISCONNECTION_NOTIFICATION:
        NetLog(level, 1, "Disconnected from master server");
        SendToScripts(kDisconnectedFromMasterServer, 19);
        m_PendingQuery = false;
        break;
    case ID_CONNECTION_LOST:
        if (network != nullptr && network->IsServer())
        {
            NetLog(level, 1, "Lost connection to master server, reconnecting and resending host info");
            m_PendingRegister = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            ErrorString("Connection with master server lost");
            SendToScripts(kDisconnectedFromMasterServer, 20);
            m_PendingQuery = false;
        }
        break;
    case ID_CONNECTION_BANNED:
        ErrorString("Temporarily banned from the master server");
        SendToScripts(kFailedToConnectToMasterServer, 22);
        break;
    case ID_DATABASE_QUERY_REPLY:
    {
        NetLog(level, 1, "Incoming host list query response from master server.");
        // ParseHostList appends, so the old list is dropped first. The list is therefore also
        // replaced when the reply cannot be read, and scripts get no event in that case.
        m_HostList.clear();
        if (ParseHostList(packet->data + 1, packet->length - 1, m_GameType, m_HostList))
            SendToScripts(kMasterServerEvent, 4);
        else
        {
            // A reply that cannot be read is a failure, not a received list.
            ErrorString("Failed to read the host list from the master server");
        }
        break;
    }
    case ID_DATABASE_UNKNOWN_TABLE:
        ErrorString("Unkown game type");
        break;
    case ID_DATABASE_INCORRECT_PASSWORD:
        ErrorString("Incorrect master server password");
        break;
    case ID_USER_PACKET_ENUM:
    {
        RakNet::BitStream in(packet->data, packet->length, false);
        in.IgnoreBytes(1);
        std::uint32_t identifier;
        if (!in.Read(identifier))
        {
            ErrorString("Received a malformed host identifier from the master server");
            break;
        }
        NetLog(level, 1, Format("Received identifier %u from master server", identifier));
        SendToScripts(kMasterServerEvent, 3);
        // Stored as signed so that -1 can stand for "none"; SendRowUpdate casts it back to
        // unsigned, which restores the value that was received.
        m_HostIdentifier = (SInt32)identifier;
        break;
    }
    case ID_USER_PACKET_ENUM + 1:
        Redirect(packet);
        break;
    case ID_USER_PACKET_ENUM + 2:
    {
        RakNet::BitStream in(packet->data, packet->length, false);
        in.IgnoreBytes(1);
        std::uint32_t count;
        if (!in.Read(count))
            break;
        // The count comes from the network: never read past the packet.
        const std::uint32_t available = in.GetNumberOfUnreadBits() / 8;
        if (count > available)
        {
            ErrorString(Format("Message from master server claims %u bytes but carries %u", count, available));
            // A message that claims 500 bytes with 20 left in the packet is read as 20, which also
            // bounds the string allocated below.
            count = available;
        }
        if (count > 0)
        {
            std::string text(count, '\0');
            in.ReadBytes(text.data(), count);
            // Passing c_str() ends the logged text at the first zero byte, so a terminator or
            // padding sent with the message is not printed.
            LogString(std::string("Message from master server: ") + text.c_str());
        }
        break;
    }
    default:
        if (level >= 0)
            ErrorString(Format("Unknown message from master server (%s) %d", from.c_str(), (int)packet->data[0]));
        break;
    }
}

// Returns the object to an unregistered, unconnected state but keeps the peer, so it can be used
// again afterwards. Clearing the address makes the next use resolve the default host again, even
// if SetAddress or a redirect had chosen another.
void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_Peer->Shutdown(100, 0, LOW_PRIORITY);
    m_Peer->DetachPlugin(&m_QueryDatabaseClient);
    m_HostList.clear();
    m_MasterServerAddress = 0;
    m_MasterServerPort = kDefaultPort;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegister = false;
    m_PendingQuery = false;
    m_Registered = false;
    m_HostIdentifier = -1;
    m_UpdateInterval = 10;
    m_DedicatedServer = false;
}

Object* MasterServerInterface::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<MasterServerInterface>(label);
}

void MasterServerInterface::RegisterClassRecord()
{
    // The base class record must exist before this class is registered on top of it. The test
    // allows for any order of registration and avoids registering the base twice.
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(MasterServerInterface), sizeof(MasterServerInterface), &MasterServerInterface::CreateInstance);
}

void RegisterClass_MasterServerInterface()
{
    RegisterClassCallbacks(ClassID(MasterServerInterface), &MasterServerInterface::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(MasterServerInterface);
