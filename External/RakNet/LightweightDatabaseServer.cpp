/*
 * Answers database requests that arrive as packets, with the tables held in memory by name.
 * OnReceive takes the two request identifiers, leaves other packets to the application and counts
 * a request as rejected when its handler returns false. HandleUpdate changes or adds one row and
 * stamps the server columns; HandleQuery sends back a whole table. Replies go through m_Peer, so
 * the plug-in must be attached before queries arrive. New row identifiers come from one counter
 * shared by all tables.
 */
#include "External/RakNet/LightweightDatabaseServer.h"

#include <ctime>

#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakPeerInterface.h"

using DataStructures::Table;

namespace
{
    bool ReadHeader(RakNet::BitStream& in, std::string& table)
    {
        unsigned char version[kDatabaseProtocolVersionSize];
        bool hasPassword;
        std::string password;
        if (!in.ReadBytes(version, sizeof(version)) || !in.ReadCompressedString(table, kDatabaseMaxTableNameLength) ||
            table.empty() || !in.Read(hasPassword))
            return false;
        // Without the flag the header ends here; with it the password field must be read too, so
        // that the stream stands at the request's own fields.
        return !hasPassword || in.ReadCompressedString(password, kDatabaseMaxPasswordLength);
    }
}

Table* LightweightDatabaseServer::GetTable(const std::string& name)
{
    // Uses find because operator[] would create a table for an unknown name.
    auto it = m_Tables.find(name);
    return it == m_Tables.end() ? nullptr : &it->second;
}

Table* LightweightDatabaseServer::AddTable(const std::string& name)
{
    Table* table = GetTable(name);
    if (table != nullptr)
        return table;
    table = &m_Tables[name];
    // These four must come first and in this order: HandleUpdate writes them by index, 0 to 3, and
    // kServerColumnCount marks where the other columns begin.
    table->AddColumn("System address", Table::STRING);
    table->AddColumn("System port", Table::NUMERIC);
    table->AddColumn("Last update", Table::NUMERIC);
    table->AddColumn("Update count", Table::NUMERIC);
    for (const Table::ColumnDescriptor& column : m_Template)
        table->AddColumn(column.columnName.c_str(), column.columnType);
    return table;
}

PluginReceiveResult LightweightDatabaseServer::OnReceive(RakPeerInterface* peer, Packet* packet)
{
    (void)peer;
    // The length is tested first because an empty packet has no identifier byte to look at.
    if (packet->length == 0 || (packet->data[0] != ID_DATABASE_UPDATE_ROW && packet->data[0] != ID_DATABASE_QUERY_REQUEST))
        return RR_CONTINUE_PROCESSING;
    RakNet::BitStream in(packet->data, packet->length, false);
    in.IgnoreBytes(1);
    const bool ok = packet->data[0] == ID_DATABASE_UPDATE_ROW ? HandleUpdate(in, packet->systemAddress)
                                                              : HandleQuery(in, packet->systemAddress);
    if (!ok)
        ++rejectedCount;
    // A rejected request is consumed as well, so it does not reach the application.
    return RR_STOP_PROCESSING_AND_DEALLOCATE;
}

bool LightweightDatabaseServer::HandleUpdate(RakNet::BitStream& in, const SystemAddress& from)
{
    std::string tableName;
    std::uint8_t mode, cellCount;
    bool hasRowId;
    std::uint32_t rowId = 0;
    // The tests run left to right, in the order of the fields, and rowId is read only when its
    // flag is set.
    if (!ReadHeader(in, tableName) || !in.Read(mode) || !in.Read(hasRowId) || (hasRowId && !in.Read(rowId)) ||
        !in.Read(cellCount))
        return false;
    // All cells are decoded before any table is touched, so a truncated update changes no data.
    // The one-byte count limits them to 255.
    std::vector<DatabaseCellUpdate> cells(cellCount);
    for (DatabaseCellUpdate& cell : cells)
        if (!cell.Deserialize(&in))
            return false;
    ++updateCount;
    Table* table = AddTable(tableName);
    Table::Row* row = hasRowId ? table->GetRowByID(rowId) : nullptr;
    bool added = false;
    if (row == nullptr)
    {
        if (mode == RUM_UPDATE_EXISTING_ROW)
            return false;
        // The new row gets the next free number, not the one in the request: with the counter at 5
        // and rows 5 and 6 present, it becomes 7 and the counter 8.
        while (table->GetRowByID(m_NextRowId) != nullptr)
            ++m_NextRowId;
        row = table->AddRow(m_NextRowId++);
        added = true;
    }
    for (const DatabaseCellUpdate& cell : cells)
    {
        const unsigned column = table->AddColumn(cell.columnName.c_str(), cell.columnType);
        row = table->GetRowByID(row->rowId);  // adding a column may move rows
        // A cell that names a server column is dropped: "Last update" resolves to index 2, below
        // 4, so clients cannot set it.
        if (column >= kServerColumnCount)
            row->cells[column] = cell.cellValue;
    }
    row->cells[0].Set(from.ToString(false));
    row->cells[1].Set((double)from.port);
    row->cells[2].Set((double)std::time(nullptr));
    row->cells[3].Set(row->cells[3].isEmpty ? 1.0 : row->cells[3].i + 1.0);
    // Called last, so the handler finds the row with its cells filled in; calling an unset
    // std::function would throw.
    if (added && onRowAdded)
        onRowAdded(from, row->rowId);
    return true;
}

bool LightweightDatabaseServer::HandleQuery(RakNet::BitStream& in, const SystemAddress& from)
{
    std::string tableName;
    std::uint8_t subsetCount, filterCount, rowIdCount;
    if (!ReadHeader(in, tableName) || !in.Read(subsetCount))
        return false;
    // The names have to be read to reach the filter count behind them.
    for (unsigned i = 0; i < subsetCount; ++i)
    {
        std::string column;
        if (!in.ReadCompressedString(column, kDatabaseMaxColumnNameLength))
            return false;
    }
    if (!in.Read(filterCount) || filterCount != 0 || !in.Read(rowIdCount))
        return false;
    ++queryCount;
    Table* table = GetTable(tableName);
    RakNet::BitStream out;
    if (table == nullptr)
    {
        out.Write((std::uint8_t)ID_DATABASE_UNKNOWN_TABLE);
        m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, from, false);
        // An unknown table is still an answered request, so it returns true and is not counted as
        // rejected.
        return true;
    }
    out.Write((std::uint8_t)ID_DATABASE_QUERY_REPLY);
    TableSerializer::SerializeTable(table, &out);
    m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, from, false);
    return true;
}
