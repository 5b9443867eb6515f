#include "External/RakNet/RakNetTypes.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS(0xFFFFFFFFu, 0xFFFF);

void SystemAddress::ToString(bool writePort, char* dest) const
{
    in_addr in;
    in.s_addr = binaryAddress;
    char text[INET_ADDRSTRLEN] = "";
    if (inet_ntop(AF_INET, &in, text, sizeof(text)) == nullptr)
        text[0] = 0;
    if (writePort)
        std::snprintf(dest, 22, "%s|%u", text, (unsigned)port);
    else
        std::snprintf(dest, 22, "%s", text);
}

const char* SystemAddress::ToString(bool writePort) const
{
    static thread_local char buffer[32];
    ToString(writePort, buffer);
    return buffer;
}

bool SystemAddress::SetBinaryAddress(const char* text)
{
    in_addr in;
    if (text == nullptr || inet_pton(AF_INET, text, &in) != 1)
        return false;
    binaryAddress = in.s_addr;
    return true;
}

SocketDescriptor::SocketDescriptor() : port(0) { hostAddress[0] = 0; }

SocketDescriptor::SocketDescriptor(unsigned short bindPort, const char* bindAddress) : port(bindPort)
{
    hostAddress[0] = 0;
    if (bindAddress != nullptr)
    {
        std::strncpy(hostAddress, bindAddress, sizeof(hostAddress) - 1);
        hostAddress[sizeof(hostAddress) - 1] = 0;
    }
}
