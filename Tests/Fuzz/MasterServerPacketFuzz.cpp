// Feeds arbitrary bytes to the master-server client as packets from the master server, and to
// the host-list parser directly. The seeds (seeds/MasterServerPacketFuzz, written and checked by
// the host-list tests) are host-list replies, so mutations start inside the rows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "External/RakNet/RakNetTypes.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Network/MasterServerInterface.h"

namespace
{
    void IgnoreMessage(const MessageIdentifier&, MessagePayload&) {}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MasterServerInterface* master = [] {
        MasterServerInterface::SetMessageSender(&IgnoreMessage);
        return new MasterServerInterface(kMemManager);
    }();
    if (size == 0)
        return 0;
    std::vector<unsigned char> bytes(data, data + size);
    // Redirects would start network traffic: leave them to the host-list and text paths.
    if (bytes[0] == 201)
        bytes[0] = 78;
    Packet packet{SystemAddress(0x0100007f, 23466), (unsigned)bytes.size(), (unsigned)bytes.size() * 8, bytes.data()};
    master->ProcessPacket(&packet);
    std::vector<HostData> hosts;
    MasterServerInterface::ParseHostList(data, (unsigned)size, "fuzz", hosts);
    return 0;
}
