#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/LightweightDatabaseServer.h"
#include "External/RakNet/RakPeer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Tests/Runtime/Utilities/LogCapture.h"

namespace
{
    using DataStructures::Table;

    // A master server on a loopback port: a peer with the database server plug-in on its own
    // thread, answering new rows with their identifier (message 200).
    class LoopbackMasterServer
    {
    public:
        LoopbackMasterServer()
        {
            database.SetColumnTemplate({{"NAT", Table::NUMERIC}, {"Game name", Table::STRING},
                {"Connected players", Table::NUMERIC}, {"Player limit", Table::NUMERIC},
                {"Password protected", Table::NUMERIC}, {"IP address", Table::BINARY}, {"Port", Table::NUMERIC},
                {"Guid", Table::STRING}, {"Comment", Table::STRING}});
            database.onRowAdded = [this](const SystemAddress& owner, unsigned rowId) {
                RakNet::BitStream out;
                out.Write((std::uint8_t)200);
                out.Write((std::uint32_t)rowId);
                peer.Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, owner, false);
            };
            SocketDescriptor descriptor(0, "127.0.0.1");
            peer.SetMaximumIncomingConnections(8);
            EXPECT_TRUE(peer.Startup(8, 5, &descriptor, 1));
            peer.AttachPlugin(&database);
            thread = std::thread([this] {
                while (!quit)
                {
                    for (Packet* p = peer.Receive(); p != nullptr; p = peer.Receive())
                        peer.DeallocatePacket(p);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
        }
        ~LoopbackMasterServer() { Stop(); }
        void Stop()
        {
            quit = true;
            if (thread.joinable())
                thread.join();
            peer.Shutdown(50);
        }
        unsigned short Port() { return peer.GetInternalID().port; }

        RakPeer peer;
        LightweightDatabaseServer database;
        std::atomic<bool> quit{false};
        std::thread thread;
    };

    std::time_t g_Now = 1000000;
    std::time_t FakeClock() { return g_Now; }
    std::vector<std::pair<std::string, int>> g_Messages;
    void RecordMessage(const MessageIdentifier& message, MessagePayload& payload)
    {
        g_Messages.push_back({message.messageName, payload.GetInt()});
    }
    int CountMessage(const std::string& name, int value)
    {
        int count = 0;
        for (const auto& m : g_Messages)
            count += m.first == name && m.second == value ? 1 : 0;
        return count;
    }

    class MasterServerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            RakPeer::SetDefaultBindAddress("127.0.0.1");
            g_Now = 1000000;
            g_Messages.clear();
            MasterServerInterface::SetClock(&FakeClock);
            MasterServerInterface::SetMessageSender(&RecordMessage);
            master = new MasterServerInterface(kMemManager);
            SetManagerInContext(ManagerContext::kMasterServerInterface, master);
            master->SetAddress("127.0.0.1");
            master->SetPort(server.Port());
        }
        void TearDown() override
        {
            SetManagerInContext(ManagerContext::kMasterServerInterface, nullptr);
            if (network)
            {
                SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
                network->GetPeer()->Shutdown(0);
            }
            delete master;
            delete network;
            MasterServerInterface::SetClock(nullptr);
            MasterServerInterface::SetMessageSender(nullptr);
            RakPeer::SetDefaultBindAddress("");
        }
        void StartHost()
        {
            network = new NetworkManager(kMemManager);
            network->SetIsServer(true);
            network->SetMaxConnections(4);
            SocketDescriptor descriptor;
            ASSERT_TRUE(network->GetPeer()->Startup(5, 5, &descriptor, 1));
            SetManagerInContext(ManagerContext::kNetworkManager, network);
        }
        // Runs frames until the condition holds (at most two seconds of real time).
        template<class F>
        bool Pump(F condition)
        {
            for (int i = 0; i < 400; ++i)
            {
                if (network)
                    network->NetworkUpdate();
                master->NetworkUpdate();
                if (condition())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return false;
        }
        Table* ServerTable(const char* name) { return server.database.GetTable(name); }

        LoopbackMasterServer server;
        MasterServerInterface* master = nullptr;
        NetworkManager* network = nullptr;
    };

    TEST_F(MasterServerTest, RegistrationStoresTheRowAndReceivesItsIdentifier)
    {
        StartHost();
        master->RegisterHost("bagging", "My game", "hello");
        EXPECT_TRUE(master->IsRegistrationPending());
        ASSERT_TRUE(Pump([&] { return master->GetHostIdentifier() != -1; }));
        EXPECT_TRUE(master->IsRegistered());
        EXPECT_EQ(1, CountMessage("OnMasterServerEvent", 3));
        Table* table = ServerTable("bagging");
        ASSERT_NE(nullptr, table);
        ASSERT_EQ(1u, table->GetRowCount());
        const Table::Row& row = table->GetRows()[0];
        EXPECT_EQ("My game", row.cells[5].c);
        EXPECT_EQ((double)network->GetConnectionCount() + 1, row.cells[6].i);  // the host counts itself
        EXPECT_EQ(5.0, row.cells[7].i);
        EXPECT_EQ((double)network->GetPeer()->GetInternalID().port, row.cells[10].i);
        EXPECT_EQ("hello", row.cells[12].c);
        EXPECT_EQ(0u, row.cells[9].c.size() % 16);

        // Debounce: a second registration within 2 seconds sends nothing.
        const unsigned updates = server.database.updateCount;
        g_Now += 1;
        master->RegisterHost("bagging", "Other", "x");
        Pump([] { return false; });
        EXPECT_EQ(updates, server.database.updateCount);
        EXPECT_EQ("My game", ServerTable("bagging")->GetRows()[0].cells[5].c);
    }

    TEST_F(MasterServerTest, RefusedRegistrationsReportTheirReason)
    {
        master->RegisterHost("", "name", "");
        master->RegisterHost("type", "", "");
        master->RegisterHost("type", "name", "");  // no network manager: not running
        EXPECT_EQ(1, CountMessage("OnMasterServerEvent", 0));
        EXPECT_EQ(1, CountMessage("OnMasterServerEvent", 1));
        EXPECT_EQ(1, CountMessage("OnMasterServerEvent", 2));
        EXPECT_FALSE(master->IsRegistrationPending());
    }

    TEST_F(MasterServerTest, PeriodicUpdatesFollowTheIntervalAndOnlyWhenChanged)
    {
        StartHost();
        master->RegisterHost("bagging", "My game", "");
        ASSERT_TRUE(Pump([&] { return master->GetHostIdentifier() != -1; }));
        network->SetMaxConnections(6);  // a change to report
        g_Now += 10;
        Pump([] { return false; });
        EXPECT_EQ(1u, server.database.updateCount);  // not more than 10 s yet
        g_Now += 1;
        ASSERT_TRUE(Pump([&] { return server.database.updateCount == 2; }));
        EXPECT_EQ(7.0, ServerTable("bagging")->GetRows()[0].cells[7].i);
        EXPECT_EQ(1u, ServerTable("bagging")->GetRowCount());  // updated by identifier
        g_Now += 11;  // nothing changed: no update
        Pump([] { return false; });
        EXPECT_EQ(2u, server.database.updateCount);
    }

    TEST_F(MasterServerTest, HostListQueryIdleShutdownAndQuit)
    {
        StartHost();
        master->RegisterHost("bagging", "Game one", "c1");
        ASSERT_TRUE(Pump([&] { return master->GetHostIdentifier() != -1; }));
        master->QueryHostList("bagging");
        master->QueryHostList("bagging");  // pending: ignored
        ASSERT_TRUE(Pump([&] { return CountMessage("OnMasterServerEvent", 4) == 1; }));
        ASSERT_EQ(1u, master->GetHostList().size());
        const HostData& host = master->GetHostList()[0];
        EXPECT_EQ("bagging", host.gameType);
        EXPECT_EQ("Game one", host.gameName);
        EXPECT_EQ("c1", host.comment);
        EXPECT_EQ(1u, server.database.queryCount);

        // Not registered on this side any more: the query peer stops 20 s after the last query.
        master->NetworkOnApplicationQuit();
        EXPECT_TRUE(master->GetHostList().empty());
        master->SetAddress("127.0.0.1");
        master->SetPort(server.Port());
        master->QueryHostList("bagging");
        ASSERT_TRUE(Pump([&] { return CountMessage("OnMasterServerEvent", 4) == 2; }));
        g_Now += 20;
        master->NetworkUpdate();
        EXPECT_TRUE(master->GetQueryPeer()->IsActive());
        g_Now += 1;
        master->NetworkUpdate();
        EXPECT_FALSE(master->GetQueryPeer()->IsActive());
    }

    TEST_F(MasterServerTest, RedirectOnAClientRepeatsTheQueryAgainstTheNewServer)
    {
        LoopbackMasterServer second;
        second.database.AddTable("bagging");
        master->QueryHostList("bagging");
        ASSERT_TRUE(Pump([&] { return server.database.queryCount == 1; }));
        Pump([&] { return CountMessage("OnMasterServerEvent", 4) == 0 && false; });
        RakNet::BitStream redirect;
        redirect.Write((std::uint8_t)201);
        SystemAddress target;
        target.SetBinaryAddress("127.0.0.1");
        redirect.Write((std::uint32_t)~target.binaryAddress);
        redirect.Write((std::uint16_t)second.Port());
        redirect.Write((std::uint32_t)~target.binaryAddress);
        redirect.Write((std::uint16_t)1);
        Packet packet{master->GetMasterServerSystemAddress(), redirect.GetNumberOfBytesUsed(),
            redirect.GetNumberOfBitsUsed(), const_cast<unsigned char*>(redirect.GetData())};
        master->ProcessPacket(&packet);
        EXPECT_EQ(second.Port(), master->GetPort());
        ASSERT_TRUE(Pump([&] { return second.database.queryCount == 1; }));
    }

    Packet MakePacket(const std::vector<unsigned char>& bytes)
    {
        return Packet{SystemAddress(0x0100007f, 1), (unsigned)bytes.size(), (unsigned)bytes.size() * 8,
            const_cast<unsigned char*>(bytes.data())};
    }

    TEST_F(MasterServerTest, MalformedPacketsAreRefusedWithoutHarm)
    {
        ConsoleCapture console;
        // Message text whose count claims far more than the packet holds.
        std::vector<unsigned char> text = {202, 0xFF, 0xFF, 0xFF, 0xF0, 'h', 'i'};
        Packet p1 = MakePacket(text);
        master->ProcessPacket(&p1);
        EXPECT_TRUE(console.Contains("Message from master server: hi"));
        // A truncated query reply: no "host list received".
        std::vector<unsigned char> reply = {78, 0x00, 0x05, 0x00};
        Packet p2 = MakePacket(reply);
        master->ProcessPacket(&p2);
        EXPECT_EQ(0, CountMessage("OnMasterServerEvent", 4));
        // Truncated identifier and redirect.
        std::vector<unsigned char> id = {200, 1}, redirect = {201, 1, 2};
        Packet p3 = MakePacket(id), p4 = MakePacket(redirect);
        master->ProcessPacket(&p3);
        master->ProcessPacket(&p4);
        EXPECT_EQ(-1, master->GetHostIdentifier());
        EXPECT_EQ(0, CountMessage("OnMasterServerEvent", 3));
    }

    TEST(MasterServerHostList, RowsAreReadByColumnAndBadIPDataGivesNoAddresses)
    {
        Table table;
        for (int i = 0; i < 13; ++i)
            table.AddColumn(("c" + std::to_string(i)).c_str(), i == 9 ? Table::BINARY : (i == 5 || i >= 11) ? Table::STRING : Table::NUMERIC);
        auto addRow = [&](unsigned id, const std::string& ip, double port) {
            Table::Row* row = table.AddRow(id);
            row->cells[4].Set(1.0);
            row->cells[5].Set("name");
            row->cells[6].Set(2.0);
            row->cells[7].Set(8.0);
            row->cells[8].Set(1.0);
            row->cells[9].Set(ip.data(), (unsigned)ip.size());
            row->cells[10].Set(port);
            row->cells[12].Set("comment");
        };
        std::string two(32, '\0');
        std::memcpy(&two[0], "10.0.0.2", 8);
        std::memcpy(&two[16], "10.0.0.3", 8);
        addRow(1, two, 25000);
        addRow(2, std::string(33, 'a'), 25001);
        addRow(3, two, 0);  // port 0: skipped
        RakNet::BitStream out;
        TableSerializer::SerializeTable(&table, &out);
        std::vector<HostData> hosts;
        ConsoleCapture console;
        ASSERT_TRUE(MasterServerInterface::ParseHostList(out.GetData(), out.GetNumberOfBytesUsed(), "t", hosts));
        ASSERT_EQ(2u, hosts.size());
        EXPECT_EQ((std::vector<std::string>{"10.0.0.2", "10.0.0.3"}), hosts[0].IP);
        EXPECT_TRUE(hosts[0].passwordProtected);
        EXPECT_EQ(8, hosts[0].playerLimit);
        EXPECT_TRUE(hosts[1].IP.empty());
        EXPECT_TRUE(console.Contains("Size was 33"));
        EXPECT_TRUE(console.Contains("Received malformed data in the host list"));
    }

    TEST(MasterServerHostList, AddressSlotsAreTerminated)
    {
        const std::vector<char> slots = MasterServerInterface::GetInternalAddressSlots();
        ASSERT_EQ(0u, slots.size() % 16);
        for (std::size_t i = 0; i < slots.size(); i += 16)
        {
            EXPECT_EQ(0, slots[i + 15]);
            EXPECT_STRNE("127.0.0.1", &slots[i]);
        }
    }
}
