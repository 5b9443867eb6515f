/*
 * Builds the two database requests and hands each to the attached peer. Both begin with the header
 * from WriteHeader, followed by the fields of the message in a fixed order without tags, so the
 * order of the writes is the format and has to match what the server reads. A call with no peer or
 * no table name sends nothing and reports nothing.
 */
#include "External/RakNet/LightweightDatabaseClient.h"

#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakPeerInterface.h"

namespace
{
    void WriteHeader(RakNet::BitStream& out, unsigned char id, const unsigned char* version, const char* table,
        const char* password)
    {
        out.Write((std::uint8_t)id);
        out.WriteBytes(version, kDatabaseProtocolVersionSize);
        out.WriteCompressedString(table, kDatabaseMaxTableNameLength);
        // A null and an empty password are the same: the flag is 0 and no password field follows.
        // This single bit also puts all later fields off byte boundaries.
        const bool hasPassword = password != nullptr && password[0] != 0;
        out.Write(hasPassword);
        if (hasPassword)
            out.WriteCompressedString(password, kDatabaseMaxPasswordLength);
    }
}

void LightweightDatabaseClient::QueryTable(const unsigned char protocolVersion[kDatabaseProtocolVersionSize],
    const char* tableName, const char* queryPassword, const char** columnSubset, unsigned char numColumnSubset,
    const void* filter, unsigned char numFilters, const unsigned* rowIds, unsigned char numRowIDs,
    const SystemAddress& systemAddress, bool broadcast)
{
    (void)filter;
    (void)numFilters;
    // m_Peer is null until the plug-in is attached and again after it is detached.
    if (m_Peer == nullptr || tableName == nullptr || tableName[0] == 0)
        return;
    RakNet::BitStream out;
    WriteHeader(out, ID_DATABASE_QUERY_REQUEST, protocolVersion, tableName, queryPassword);
    // A null array must write a count of 0, since the loop below then writes no entries.
    out.Write((std::uint8_t)(columnSubset ? numColumnSubset : 0));
    for (unsigned i = 0; columnSubset && i < numColumnSubset; ++i)
        out.WriteCompressedString(columnSubset[i], kDatabaseMaxColumnNameLength);
    // This is the filter count; the server refuses any value but 0.
    out.Write((std::uint8_t)0);
    out.Write((std::uint8_t)(rowIds ? numRowIDs : 0));
    for (unsigned i = 0; rowIds && i < numRowIDs; ++i)
        out.Write((std::uint32_t)rowIds[i]);
    m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, systemAddress, broadcast);
}

void LightweightDatabaseClient::UpdateRow(const unsigned char protocolVersion[kDatabaseProtocolVersionSize],
    const char* tableName, const char* updatePassword, RowUpdateMode updateMode, bool hasRowId, unsigned rowId,
    const DatabaseCellUpdate* cellUpdates, unsigned char numCellUpdates, const SystemAddress& systemAddress,
    bool broadcast)
{
    if (m_Peer == nullptr || tableName == nullptr || tableName[0] == 0)
        return;
    RakNet::BitStream out;
    WriteHeader(out, ID_DATABASE_UPDATE_ROW, protocolVersion, tableName, updatePassword);
    out.Write((std::uint8_t)updateMode);
    // The flag tells the reader whether 32 bits of row identifier come next, so it must precede
    // them.
    out.Write(hasRowId);
    if (hasRowId)
        out.Write((std::uint32_t)rowId);
    out.Write((std::uint8_t)(cellUpdates ? numCellUpdates : 0));
    for (unsigned i = 0; cellUpdates && i < numCellUpdates; ++i)
        cellUpdates[i].Serialize(&out);
    m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, systemAddress, broadcast);
}
