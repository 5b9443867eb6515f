/*
 * Drives the master server client against real peers on loopback and, in the second half, against
 * bytes built in memory. In the fixture tests a server peer answers on its own thread while the
 * test thread runs client frames until a message or state appears. The client reads a clock that
 * stands still until a test advances it, so intervals of many seconds are crossed in one step and
 * only network traffic takes real time. Events go to a recorder and are counted by name and value.
 * Clock, recorder and context managers are shared by the whole process, so SetUp() resets them and
 * TearDown() detaches them around the objects' lifetime.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <limits>
#include <net/if.h>
#include <netinet/in.h>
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
#include "Tests/Common/FuzzSeedFiles.h"
#include "Tests/Runtime/Utilities/ConsoleCapture.h"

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
            // These nine columns follow four that the server adds in front, so template column n
            // is cell n + 4 of a row: "Game name" (1) is cells[5], "IP address" (5) is cells[9]
            // and "Comment" (8) is cells[12]. The tests index rows by these numbers, so a
            // reordered template breaks them.
            database.SetColumnTemplate({{"NAT", Table::NUMERIC}, {"Game name", Table::STRING},
                {"Connected players", Table::NUMERIC}, {"Player limit", Table::NUMERIC},
                {"Password protected", Table::NUMERIC}, {"IP address", Table::BINARY}, {"Port", Table::NUMERIC},
                {"Guid", Table::STRING}, {"Comment", Table::STRING}});
            // The answer is the byte 200 and then the row id in 32 bits, sent to the row's owner
            // alone. Tests notice its arrival when GetHostIdentifier() stops being -1.
            database.onRowAdded = [this](const SystemAddress& owner, unsigned rowId) {
                RakNet::BitStream out;
                out.Write((std::uint8_t)200);
                out.Write((std::uint32_t)rowId);
                peer.Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, owner, false);
            };
            // Port 0 lets the system pick a free port, so several of these servers can run in one
            // test. The port in use has to be read back through Port().
            SocketDescriptor descriptor(0, "127.0.0.1");
            peer.SetMaximumIncomingConnections(8);
            EXPECT_TRUE(peer.Startup(8, 5, &descriptor, 1));
            // Attached before the thread starts, so the first Receive() already passes its packets
            // through the database.
            peer.AttachPlugin(&database);
            thread = std::thread([this] {
                while (!quit)
                {
                    // The database does its work inside Receive(), so a packet that still comes
                    // out needs nothing but to be handed back to the peer.
                    for (Packet* p = peer.Receive(); p != nullptr; p = peer.Receive())
                        peer.DeallocatePacket(p);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
        }
        ~LoopbackMasterServer() { Stop(); }
        // The thread is joined before the peer shuts down, so Receive() is not running on a
        // closing peer. The joinable() test lets the destructor call this again after an explicit
        // Stop(); without the join, destroying a running std::thread would end the process.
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
        // Atomic because the test thread sets it while the server thread reads it in its loop.
        std::atomic<bool> quit{false};
        std::thread thread;
    };

    // The client's time in seconds. The real sleeps in Pump() do not move it; a test has to add to
    // it.
    std::time_t gServerNow = 1000000;
    std::time_t FakeServerClock() { return gServerNow; }
    // Grows through a whole test, so a second event of the same kind is expected as a count of 2,
    // not 1.
    std::vector<std::pair<std::string, int>> gMessages;
    void RecordMessage(const MessageIdentifier& message, MessagePayload& payload)
    {
        gMessages.push_back({message.messageName, payload.GetInt()});
    }
    // In these tests value 3 accompanies a registration's identifier, 4 a received host list, and
    // 0 to 2 a refused registration.
    int CountMessage(const std::string& name, int value)
    {
        int count = 0;
        for (const auto& m : gMessages)
            count += m.first == name && m.second == value ? 1 : 0;
        return count;
    }

    // A new fixture is built for each test, so each one begins with its own server and an empty
    // database. Whether StartHost() has been called decides if the test plays a host or a plain
    // client, for which network stays null.
    class MasterServerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The server member is already running here, since members are constructed before
            // SetUp(), and it names its own address. This default has to be in place before
            // StartHost(), whose descriptor names none.
            RakPeer::SetDefaultBindAddress("127.0.0.1");
            gServerNow = 1000000;
            gMessages.clear();
            // Installed before the interface is constructed, so nothing it does can reach the real
            // clock or sender.
            MasterServerInterface::SetClock(&FakeServerClock);
            MasterServerInterface::SetMessageSender(&RecordMessage);
            master = new MasterServerInterface(kMemManager);
            SetManagerInContext(ManagerContext::kMasterServerInterface, master);
            master->SetAddress("127.0.0.1");
            master->SetPort(server.Port());
        }
        // The context entries are cleared first, so no lookup can find a manager that is about to
        // be deleted. Clock and sender are put back only after both deletes, so the destructors
        // still run against the fakes. The server member outlives all this, as members are
        // destroyed after TearDown().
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
        // A failed ASSERT_TRUE leaves this function but not the test that called it. network is
        // assigned before that point, so TearDown() frees it either way.
        void StartHost()
        {
            network = new NetworkManager(kMemManager);
            network->SetIsServer(true);
            // The host takes a place too, so 4 connections are registered as a player limit of 5,
            // and a later change to 6 as 7.
            network->SetMaxConnections(4);
            SocketDescriptor descriptor;
            ASSERT_TRUE(network->GetPeer()->Startup(5, 5, &descriptor, 1));
            SetManagerInContext(ManagerContext::kNetworkManager, network);
        }
        // Runs frames until the condition holds (at most two seconds of real time).
        template<class F>
        bool Pump(F condition)
        {
            // A condition that is constantly false runs all 400 frames of 5 ms. Tests use this to
            // show that something does not happen: a wrongly sent packet would have had two
            // seconds to arrive. The condition is checked after the updates, so at least one frame
            // runs even if it already holds.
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
        // -1 means that no identifier has come back from the server yet.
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
        // The cell is made of 16-byte address slots. No slots at all also passes, as on a machine
        // whose only interface is loopback.
        EXPECT_EQ(0u, row.cells[9].c.size() % 16);

        // Debounce: a second registration within 2 seconds sends nothing.
        const unsigned updates = server.database.updateCount;
        gServerNow += 1;
        master->RegisterHost("bagging", "Other", "x");
        // Waiting out the whole pump gives an update sent by mistake time to reach the server, so
        // an unchanged count means that none was sent.
        Pump([] { return false; });
        EXPECT_EQ(updates, server.database.updateCount);
        EXPECT_EQ("My game", ServerTable("bagging")->GetRows()[0].cells[5].c);
    }

    // StartHost() is not called, so the third call finds no network manager even though its type
    // and name are valid. The counts show that values 0, 1 and 2 were each reported once; they do
    // not tie a value to a particular call.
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

    // The registration goes out at 1000000. At 1000010 exactly ten seconds have passed and nothing
    // may be sent; at 1000011 the interval is exceeded and the changed limit goes out.
    TEST_F(MasterServerTest, PeriodicUpdatesFollowTheIntervalAndOnlyWhenChanged)
    {
        StartHost();
        master->RegisterHost("bagging", "My game", "");
        ASSERT_TRUE(Pump([&] { return master->GetHostIdentifier() != -1; }));
        network->SetMaxConnections(6);  // a change to report
        gServerNow += 10;
        Pump([] { return false; });
        EXPECT_EQ(1u, server.database.updateCount);  // not more than 10 s yet
        gServerNow += 1;
        // The registration itself was counted as the first update, so the periodic one brings the
        // count to 2.
        ASSERT_TRUE(Pump([&] { return server.database.updateCount == 2; }));
        EXPECT_EQ(7.0, ServerTable("bagging")->GetRows()[0].cells[7].i);
        EXPECT_EQ(1u, ServerTable("bagging")->GetRowCount());  // updated by identifier
        // Eleven seconds exceed the interval again, so if the count stays at 2 the reason can only
        // be the unchanged data, not the time.
        gServerNow += 11;  // nothing changed: no update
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
        // The list arrives over the network, so it may be read only after event 4 has been
        // recorded.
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
        // The clock has not moved since the query, so this is exactly 20 seconds and the peer must
        // still be active; one second more stops it. A single update is enough for each check, as
        // the decision depends on the fake clock and not on traffic.
        gServerNow += 20;
        master->NetworkUpdate();
        EXPECT_TRUE(master->GetQueryPeer()->IsActive());
        gServerNow += 1;
        master->NetworkUpdate();
        EXPECT_FALSE(master->GetQueryPeer()->IsActive());
    }

    TEST_F(MasterServerTest, RedirectOnAClientRepeatsTheQueryAgainstTheNewServer)
    {
        LoopbackMasterServer second;
        // No host registers in this test, so nothing else would create the table. Each server gets
        // an empty one to answer the query from.
        server.database.AddTable("bagging");
        second.database.AddTable("bagging");
        master->QueryHostList("bagging");
        ASSERT_TRUE(Pump([&] { return CountMessage("OnMasterServerEvent", 4) == 1; }));
        EXPECT_EQ(1u, server.database.queryCount);
        EXPECT_FALSE(master->IsQueryPending());
        // A redirect is the byte 201, then the master server's address (32 bits) and port (16
        // bits), then the facilitator's in the same form. This client has no network manager, so
        // the facilitator part just completes the packet.
        RakNet::BitStream redirect;
        redirect.Write((std::uint8_t)201);
        SystemAddress target;
        target.SetBinaryAddress("127.0.0.1");
        redirect.Write((std::uint32_t)~target.binaryAddress);
        redirect.Write((std::uint16_t)second.Port());
        redirect.Write((std::uint32_t)~target.binaryAddress);
        redirect.Write((std::uint16_t)1);
        // The packet points into the stream's buffer without copying it, so redirect has to
        // outlive it. The sender is given as the current master server, as if the redirect had
        // come from there.
        Packet packet{master->GetMasterServerSystemAddress(), redirect.GetNumberOfBytesUsed(),
            redirect.GetNumberOfBitsUsed(), const_cast<unsigned char*>(redirect.GetData())};
        master->ProcessPacket(&packet);
        // The address changes inside ProcessPacket(), before a frame has run; the repeated query
        // then needs the pump to complete.
        EXPECT_EQ(second.Port(), master->GetPort());
        ASSERT_TRUE(Pump([&] { return CountMessage("OnMasterServerEvent", 4) == 2; }));
        EXPECT_EQ(1u, second.database.queryCount);
        EXPECT_EQ(1u, server.database.queryCount) << "the repeated query goes to the new server only";
    }

    // Writes a redirect (message 201) to a master server and a facilitator on loopback.
    Packet RedirectPacket(RakNet::BitStream& out, const SystemAddress& from, unsigned short masterPort,
        unsigned short facilitatorPort)
    {
        // The packet returned points into out, so the caller keeps out alive and unchanged until
        // the packet has been processed. out must be empty on entry, because the fields are
        // appended and the packet is read from the start of the buffer.
        SystemAddress loopback;
        loopback.SetBinaryAddress("127.0.0.1");
        out.Write((std::uint8_t)201);
        out.Write((std::uint32_t)~loopback.binaryAddress);
        out.Write((std::uint16_t)masterPort);
        out.Write((std::uint32_t)~loopback.binaryAddress);
        out.Write((std::uint16_t)facilitatorPort);
        return Packet{from, out.GetNumberOfBytesUsed(), out.GetNumberOfBitsUsed(), const_cast<unsigned char*>(out.GetData())};
    }

    // A redirect right after the registration (well within the 2 s that separate script
    // registrations) still registers the host with the new server.
    TEST_F(MasterServerTest, RedirectOnAHostRegistersWithTheNewServerAtOnce)
    {
        StartHost();
        master->RegisterHost("bagging", "My game", "hello");
        ASSERT_TRUE(Pump([&] { return master->GetHostIdentifier() != -1; }));
        LoopbackMasterServer second;
        RakNet::BitStream out;
        Packet packet = RedirectPacket(out, master->GetMasterServerSystemAddress(), second.Port(), 1);
        gServerNow += 1;
        master->ProcessPacket(&packet);
        EXPECT_EQ(second.Port(), master->GetPort());
        // Checked before the next frame, so the new registration must have been started by the
        // redirect itself.
        EXPECT_TRUE(master->IsRegistrationPending());
        ASSERT_TRUE(Pump([&] { return CountMessage("OnMasterServerEvent", 3) == 2; }));
        EXPECT_TRUE(master->IsRegistered());
        EXPECT_FALSE(master->IsRegistrationPending());
        Table* table = second.database.GetTable("bagging");
        ASSERT_NE(nullptr, table);
        ASSERT_EQ(1u, table->GetRowCount());
        // The redirect carries neither name nor comment, so the client has to have kept both from
        // the first registration.
        EXPECT_EQ("My game", table->GetRows()[0].cells[5].c);
        EXPECT_EQ("hello", table->GetRows()[0].cells[12].c);

        // Script registrations are still debounced against that send.
        const unsigned updates = second.database.updateCount;
        // The clock has not moved since the redirect was processed, so this call comes 0 seconds
        // after that send. The refused call must not leave a registration pending either.
        master->RegisterHost("bagging", "Other", "x");
        EXPECT_FALSE(master->IsRegistrationPending());
        Pump([] { return false; });
        EXPECT_EQ(updates, second.database.updateCount);
    }

    // The network manager moves to a new facilitator only when it was connected to the old one.
    TEST_F(MasterServerTest, NewFacilitatorIsConnectedWhenThePreviousOneWas)
    {
        StartHost();
        // These servers play the facilitators; all the test needs of them is that they accept
        // connections.
        LoopbackMasterServer first, second, third;
        const SystemAddress firstAddress(0x0100007f, first.Port());
        const SystemAddress secondAddress(0x0100007f, second.Port());
        const SystemAddress thirdAddress(0x0100007f, third.Port());
        RakPeerInterface* peer = network->GetPeer();

        network->SetFacilitatorAddress(firstAddress);  // not connected to any facilitator yet
        // With true as the second argument, attempts still in progress count as well, so a false
        // result shows that no connection was even started.
        EXPECT_FALSE(peer->IsConnected(firstAddress, true));
        // Connect() returns once the attempt has begun. The pump must see it completed, or the
        // next address change would find no connected facilitator to replace.
        ASSERT_TRUE(peer->Connect("127.0.0.1", first.Port(), nullptr, 0));
        ASSERT_TRUE(Pump([&] { return peer->IsConnected(firstAddress); }));

        network->SetFacilitatorAddress(secondAddress);
        EXPECT_FALSE(peer->IsConnected(firstAddress, true));
        EXPECT_EQ(secondAddress, network->GetFacilitatorAddress());
        ASSERT_TRUE(Pump([&] { return peer->IsConnected(secondAddress); }));

        // The connection is closed before the address changes, so the manager no longer counts as
        // connected to its facilitator when the third address arrives. The address is stored all
        // the same.
        peer->CloseConnection(secondAddress, true);
        network->SetFacilitatorAddress(thirdAddress);  // the previous one is gone: no new connection
        EXPECT_EQ(thirdAddress, network->GetFacilitatorAddress());
        EXPECT_FALSE(peer->IsConnected(thirdAddress, true));
    }

    Packet MakePacket(const std::vector<unsigned char>& bytes)
    {
        // The packet points at the caller's bytes, so the vector must be a named one that outlives
        // the packet and does not grow in between. The bit length is the byte length times 8.
        return Packet{SystemAddress(0x0100007f, 1), (unsigned)bytes.size(), (unsigned)bytes.size() * 8,
            const_cast<unsigned char*>(bytes.data())};
    }

    TEST_F(MasterServerTest, MalformedPacketsAreRefusedWithoutHarm)
    {
        ConsoleCapture console;
        // Message text whose count claims far more than the packet holds.
        std::vector<unsigned char> text = {202, 0xFF, 0xFF, 0xFF, 0xF0, 'h', 'i'};
        // Read low byte first, the count is 0xF0FFFFFF, about four billion, while two bytes
        // follow. The text shown must end with those two.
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
        // An identifier needs four bytes after the 200 and gets one. It must stay -1 rather than
        // take a value from half-read data, and event 3 must not be sent.
        Packet p3 = MakePacket(id), p4 = MakePacket(redirect);
        master->ProcessPacket(&p3);
        master->ProcessPacket(&p4);
        EXPECT_EQ(-1, master->GetHostIdentifier());
        EXPECT_EQ(0, CountMessage("OnMasterServerEvent", 3));
    }

    // The 13 columns of a host list: the server's four, then the host data.
    Table HostListTable()
    {
        // Column 9 is binary, columns 5, 11 and 12 are strings and the rest numbers. The names are
        // just "c0" to "c12", so a list that parses shows that cells are found by position and not
        // by column name.
        Table table;
        for (int i = 0; i < 13; ++i)
            table.AddColumn(("c" + std::to_string(i)).c_str(), i == 9 ? Table::BINARY : (i == 5 || i >= 11) ? Table::STRING : Table::NUMERIC);
        return table;
    }

    Table::Row* AddHostRow(Table& table, unsigned id, const std::string& ip, double port)
    {
        // Cells 0 to 3 and 11 stay empty. The row is returned so that a test can spoil or fill a
        // single cell of an otherwise valid host.
        Table::Row* row = table.AddRow(id);
        row->cells[4].Set(1.0);
        row->cells[5].Set("name");
        row->cells[6].Set(2.0);
        row->cells[7].Set(8.0);
        row->cells[8].Set(1.0);
        // The length is passed explicitly because the address data contains NUL bytes, at which a
        // plain C string would end.
        row->cells[9].Set(ip.data(), (unsigned)ip.size());
        row->cells[10].Set(port);
        row->cells[12].Set("comment");
        return row;
    }

    // Eight characters and eight NULs make up exactly one 16-byte slot.
    const std::string kOneAddress = std::string("10.0.0.2") + std::string(8, '\0');

    std::vector<unsigned char> Serialized(const Table& table)
    {
        // The bytes are copied out because the stream and its buffer end with this function. The
        // stream counts in bits, so the last byte may be only partly used.
        RakNet::BitStream out;
        TableSerializer::SerializeTable(&table, &out);
        return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    }

    TEST(MasterServerHostList, RowsAreReadByColumnAndBadIPDataGivesNoAddresses)
    {
        Table table = HostListTable();
        auto addRow = [&](unsigned id, const std::string& ip, double port) { AddHostRow(table, id, ip, port); };
        // Two 16-byte slots, with addresses at offsets 0 and 16 and NULs after each text.
        std::string two(32, '\0');
        std::memcpy(&two[0], "10.0.0.2", 8);
        std::memcpy(&two[16], "10.0.0.3", 8);
        addRow(1, two, 25000);
        // 33 is not a multiple of 16, so the data cannot be split into slots. The row is still
        // kept, with an empty address list, whereas the row with port 0 is dropped: three rows
        // give two hosts.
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

    // Numbers from the network become integers only when they are finite and fit; otherwise the
    // row is malformed (a cast of 1e300 or NaN would give any port, -2147483648 here).
    TEST(MasterServerHostList, NumericCellsThatAreNotFiniteOrDoNotFitMakeTheRowMalformed)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        struct Case { int column; double value; };
        // 2147483648 and -2147483649 lie one past either end of a 32-bit int, and a double holds
        // both exactly. The columns are NAT (4), connected players (6), player limit (7), password
        // (8) and port (10), so every number read from a row is tried.
        const Case refused[] = {{10, 1e300}, {10, nan}, {10, -inf}, {10, 2147483648.0}, {4, nan}, {6, 1e300},
            {7, -2147483649.0}, {8, inf}, {6, -1e19}};
        for (const Case& c : refused)
        {
            Table table = HostListTable();
            AddHostRow(table, 1, kOneAddress, 25000);
            // Row 1 stays valid while row 2 gets the bad value. One host with port 25000 then
            // shows that the bad row alone is dropped and that the parse as a whole still
            // succeeds.
            AddHostRow(table, 2, kOneAddress, 25001)->cells[c.column].Set(c.value);
            const std::vector<unsigned char> bytes = Serialized(table);
            std::vector<HostData> hosts;
            ConsoleCapture console;
            EXPECT_TRUE(MasterServerInterface::ParseHostList(bytes.data(), (unsigned)bytes.size(), "t", hosts));
            ASSERT_EQ(1u, hosts.size()) << "column " << c.column << " value " << c.value;
            EXPECT_EQ(25000, hosts[0].port);
            EXPECT_TRUE(console.Contains("Received malformed data in the host list")) << c.column;
        }

        // The edges of the integer range, and fractions dropped toward zero, are accepted.
        Table table = HostListTable();
        // The test is whether a number fits an int, not whether it makes sense: a port of
        // 2147483647 and -2147483648 players both pass. 7.9 becomes 7 and -0.5 becomes 0.
        Table::Row* row = AddHostRow(table, 1, kOneAddress, 2147483647.0);
        row->cells[6].Set(-2147483648.0);
        row->cells[7].Set(7.9);
        row->cells[4].Set(-0.5);
        const std::vector<unsigned char> bytes = Serialized(table);
        std::vector<HostData> hosts;
        ConsoleCapture console;
        ASSERT_TRUE(MasterServerInterface::ParseHostList(bytes.data(), (unsigned)bytes.size(), "t", hosts));
        ASSERT_EQ(1u, hosts.size());
        EXPECT_EQ(2147483647, hosts[0].port);
        EXPECT_EQ(INT32_MIN, hosts[0].connectedPlayers);
        EXPECT_EQ(7, hosts[0].playerLimit);
        EXPECT_EQ(0, hosts[0].useNat);
        EXPECT_FALSE(console.Contains("malformed"));
    }

    // The most columns a table may have, and 64 rows of empty cells.
    Table WideEmptyTable(Table::ColumnType type)
    {
        Table wide;
        for (int i = 0; i < TableSerializer::kMaxColumns; ++i)
            wide.AddColumn(std::to_string(i).c_str(), type);
        for (unsigned id = 0; id < 64; ++id)
            wide.AddRow(id);
        return wide;
    }

    // 1024 columns of empty cells cost a bit each to send and a whole cell each to hold: such a
    // table is refused before any row is read, while a real host list of many rows is read.
    TEST(MasterServerHostList, TablesThatWouldHoldFarMoreThanTheirPacketAreRefused)
    {
        // 64 rows of 1024 cells are 65536 cells. At one bit each they take about 8 KB in the
        // packet, while in memory each one costs a whole Cell.
        const std::vector<unsigned char> wideBytes = Serialized(WideEmptyTable(Table::NUMERIC));
        const std::size_t held = 64 * (sizeof(Table::Row) + TableSerializer::kMaxColumns * sizeof(Table::Cell));
        // Guards the test itself: if the cell size or the allowance changed so that this table
        // fitted, the refusals below would prove nothing.
        ASSERT_GT(held, wideBytes.size() * TableSerializer::kMaxBytesHeldPerStreamByte) << "the case must be oversized";
        Table read;
        EXPECT_FALSE(TableSerializer::DeserializeTable(wideBytes.data(), (unsigned)wideBytes.size(), &read));
        EXPECT_EQ(0u, read.GetRowCount());
        std::vector<HostData> hosts;
        EXPECT_FALSE(MasterServerInterface::ParseHostList(wideBytes.data(), (unsigned)wideBytes.size(), "t", hosts));
        EXPECT_TRUE(hosts.empty());

        // A host list with the leanest rows a host sends (short name and comment, one address,
        // the eleventh column empty; the server's own four columns filled as the server fills
        // them) stays well inside the allowance.
        Table lean = HostListTable();
        for (unsigned id = 0; id < 500; ++id)
        {
            Table::Row* row = AddHostRow(lean, id, kOneAddress, 25000 + id);
            row->cells[0].Set("1.2.3.4");
            row->cells[1].Set(40000.0);
            row->cells[2].Set(1700000000.0);
            row->cells[3].Set(1.0);
            row->cells[5].Set("g");
            row->cells[12].Set("");
        }
        const std::vector<unsigned char> leanBytes = Serialized(lean);
        // Half the allowance is used as the bound, so the test fails well before real host lists
        // would start to be refused.
        EXPECT_LT(500 * (sizeof(Table::Row) + 13 * sizeof(Table::Cell)),
            leanBytes.size() * TableSerializer::kMaxBytesHeldPerStreamByte / 2);
        ASSERT_TRUE(MasterServerInterface::ParseHostList(leanBytes.data(), (unsigned)leanBytes.size(), "t", hosts));
        EXPECT_EQ(500u, hosts.size());
    }

    TEST_F(MasterServerTest, AnOversizedHostListReplyIsAFailureNotAList)
    {
        std::vector<unsigned char> bytes = Serialized(WideEmptyTable(Table::STRING));
        // ProcessPacket() expects the message id in front, while ParseHostList() takes the table
        // bytes alone. The packet is made after this insert because inserting can move the buffer
        // that it points to.
        bytes.insert(bytes.begin(), 78);
        Packet packet = MakePacket(bytes);
        ConsoleCapture console;
        master->ProcessPacket(&packet);
        EXPECT_EQ(0, CountMessage("OnMasterServerEvent", 4));
        EXPECT_TRUE(master->GetHostList().empty());
        EXPECT_TRUE(console.Contains("Failed to read the host list from the master server"));
    }

    // The seeds of the master-server fuzz target (Tests/Fuzz/seeds/MasterServerPacketFuzz) are
    // the packets below, so the fuzzer starts inside the host-list rows. Each must reach the row
    // path, and the checked-in files must be exactly these bytes; with ORVEL_WRITE_FUZZ_SEEDS set
    // the test writes them instead.
    std::vector<std::pair<std::string, std::vector<unsigned char>>> MasterServerFuzzSeeds()
    {
        // Puts the message id before the serialized table, giving the bytes of a whole packet.
        auto packet = [](unsigned char id, const Table& table) {
            std::vector<unsigned char> bytes = Serialized(table);
            bytes.insert(bytes.begin(), id);
            return bytes;
        };
        std::vector<std::pair<std::string, std::vector<unsigned char>>> seeds;

        Table good = HostListTable();
        std::string two(32, '\0');
        std::memcpy(&two[0], "10.0.0.2", 8);
        std::memcpy(&two[16], "10.0.0.3", 8);
        AddHostRow(good, 1, two, 25000)->cells[11].Set("guid");
        AddHostRow(good, 2, kOneAddress, 25001);
        seeds.push_back({"host-list", packet(78, good)});

        Table odd = HostListTable();
        // In order: address data of a bad size, port 0, a port too large for an int, a NaN player
        // count, a cleared comment, and a plain row. The plain one comes last, so it is reached
        // only by a reader that carries on past the odd ones.
        AddHostRow(odd, 1, std::string(33, 'a'), 25000);
        AddHostRow(odd, 2, kOneAddress, 0);
        AddHostRow(odd, 3, kOneAddress, 1e300);
        AddHostRow(odd, 4, kOneAddress, 25003)->cells[6].Set(std::numeric_limits<double>::quiet_NaN());
        AddHostRow(odd, 5, kOneAddress, 25004)->cells[12].Clear();
        AddHostRow(odd, 6, kOneAddress, 25005);
        seeds.push_back({"host-list-odd-rows", packet(78, odd)});

        Table wide = HostListTable();  // with columns the client does not read, and empty rows
        // Adds 19 columns, for 32 in all. The types cycle through the enum values 0 to 2: column
        // 13 gets 1, column 14 gets 2 and column 15 gets 0.
        for (int i = 13; i < 32; ++i)
            wide.AddColumn(std::to_string(i).c_str(), (Table::ColumnType)(i % 3));
        wide.AddRow(0);
        AddHostRow(wide, 8, kOneAddress, 25000);
        AddHostRow(wide, 9, two, 25001)->cells[20].Set("extra");
        seeds.push_back({"host-list-wide", packet(78, wide)});

        // The count is four bytes, low byte first: 5, for the five letters that follow. The
        // identifier seed below holds 7 in the same layout.
        seeds.push_back({"message-text", {202, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}});
        seeds.push_back({"identifier", {200, 7, 0, 0, 0}});
        return seeds;
    }

    TEST(MasterServerFuzzSeeds, SeedsReachTheRowsAndMatchTheCheckedInFiles)
    {
        for (const auto& [name, bytes] : MasterServerFuzzSeeds())
        {
            // Only packets with id 78 carry rows; the text and identifier seeds go straight to the
            // file check.
            if (bytes[0] == 78)
            {
                std::vector<HostData> hosts;
                ConsoleCapture console;
                EXPECT_TRUE(MasterServerInterface::ParseHostList(bytes.data() + 1, (unsigned)bytes.size() - 1, "t", hosts)) << name;
                EXPECT_FALSE(hosts.empty()) << name << " reads no row";
            }
            // The files are compared byte for byte, so a change to a helper that feeds the seeds,
            // such as another cell filled by AddHostRow(), means writing them again.
            CheckOrWriteFuzzSeed("MasterServerPacketFuzz", name, bytes);
        }
    }

    // Interface lists built here, so the rules hold on any machine: up IPv4 interfaces only,
    // loopback left out, at most 10, each in a terminated 16-byte slot, in list order.
    struct FakeInterfaces
    {
        struct Entry
        {
            ifaddrs node;
            sockaddr_in address4;
            sockaddr_in6 address6;
            std::string name;
        };
        // Growing the vector can move its entries, and a pointer from a node to its own address or
        // name would then refer to the old storage. Add() therefore sets no pointers and List()
        // sets them all; after another Add(), List() has to be called again.
        std::vector<Entry> entries;

        // family AF_INET with a dotted address, AF_INET6, or AF_UNSPEC for no address at all.
        void Add(const char* name, int family, unsigned flags, const char* dotted = nullptr)
        {
            // The braces zero everything, so both families start as AF_UNSPEC. An entry added
            // without an address keeps them that way, and List() then leaves its ifa_addr null.
            Entry entry{};
            entry.name = name;
            entry.node.ifa_flags = flags;
            if (family == AF_INET)
            {
                entry.address4.sin_family = AF_INET;
                inet_pton(AF_INET, dotted, &entry.address4.sin_addr);
            }
            else if (family == AF_INET6)
                entry.address6.sin6_family = AF_INET6;
            entries.push_back(entry);
        }
        // Links the entries once they no longer move.
        const ifaddrs* List()
        {
            for (std::size_t i = 0; i < entries.size(); ++i)
            {
                Entry& entry = entries[i];
                // Set here and not in Add(), because a short string keeps its characters inside
                // the string object and they move with the entry.
                entry.node.ifa_name = entry.name.data();
                if (entry.address4.sin_family == AF_INET)
                    entry.node.ifa_addr = reinterpret_cast<sockaddr*>(&entry.address4);
                else if (entry.address6.sin6_family == AF_INET6)
                    entry.node.ifa_addr = reinterpret_cast<sockaddr*>(&entry.address6);
                entry.node.ifa_next = i + 1 < entries.size() ? &entries[i + 1].node : nullptr;
            }
            return entries.empty() ? nullptr : &entries[0].node;
        }
    };

    std::vector<std::string> SlotTexts(const std::vector<char>& slots)
    {
        std::vector<std::string> texts;
        // Bytes left over after the last whole slot are ignored, so callers check the total size
        // themselves. strnlen() stops at 16, so an unterminated slot is reported as a failure
        // without reading into the next one.
        for (std::size_t i = 0; i + 16 <= slots.size(); i += 16)
        {
            EXPECT_EQ(0, slots[i + 15]) << "slot " << i / 16 << " is not terminated";
            texts.push_back(std::string(&slots[i], strnlen(&slots[i], 16)));
        }
        return texts;
    }

    TEST(MasterServerHostList, AddressSlotsOfTheUpIPv4InterfacesWithoutLoopback)
    {
        FakeInterfaces interfaces;
        interfaces.Add("lo", AF_INET, IFF_UP | IFF_LOOPBACK, "127.0.0.1");
        interfaces.Add("eth0", AF_INET, IFF_UP, "192.168.1.20");
        interfaces.Add("eth1", AF_INET, 0, "10.1.2.3");  // down
        interfaces.Add("eth0", AF_INET6, IFF_UP);
        // An interface without an address has a null ifa_addr, which has to be checked before its
        // family is read.
        interfaces.Add("tun0", AF_UNSPEC, IFF_UP);
        interfaces.Add("wlan0", AF_INET, IFF_UP, "255.255.255.255");  // the longest text fills 15 bytes
        std::vector<char> slots = MasterServerInterface::AddressSlotsOfInterfaces(interfaces.List());
        // Two of the six entries qualify, at 16 bytes each.
        ASSERT_EQ(32u, slots.size());
        EXPECT_EQ((std::vector<std::string>{"192.168.1.20", "255.255.255.255"}), SlotTexts(slots));
        EXPECT_EQ(0, slots[12]) << "short texts are padded with NULs";

        FakeInterfaces many;
        many.Add("lo", AF_INET, IFF_UP | IFF_LOOPBACK, "127.0.0.1");
        for (int i = 0; i < 12; ++i)
            many.Add(("eth" + std::to_string(i)).c_str(), AF_INET, IFF_UP, ("10.0.0." + std::to_string(i + 1)).c_str());
        slots = MasterServerInterface::AddressSlotsOfInterfaces(many.List());
        const std::vector<std::string> texts = SlotTexts(slots);
        // Has to be an ASSERT, since front() and back() below need a list that is not empty.
        ASSERT_EQ(10u, texts.size());
        EXPECT_EQ("10.0.0.1", texts.front());
        EXPECT_EQ("10.0.0.10", texts.back());

        EXPECT_TRUE(MasterServerInterface::AddressSlotsOfInterfaces(nullptr).empty());
    }

    // The system's own list goes through the same rules.
    TEST(MasterServerHostList, SystemAddressSlotsAreTerminatedAndLeaveLoopbackOut)
    {
        // What the machine has is unknown here, so only the rules are checked: whole slots, at
        // most 10 x 16 = 160 bytes, and dotted IPv4 texts. No slots at all also passes.
        const std::vector<char> slots = MasterServerInterface::GetInternalAddressSlots();
        ASSERT_EQ(0u, slots.size() % 16);
        EXPECT_LE(slots.size(), 160u);
        for (const std::string& text : SlotTexts(slots))
        {
            EXPECT_NE("127.0.0.1", text);
            in_addr parsed;
            EXPECT_EQ(1, inet_pton(AF_INET, text.c_str(), &parsed)) << text;
        }
    }
}
