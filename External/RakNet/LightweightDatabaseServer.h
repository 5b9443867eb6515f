#pragma once

// The server side of the lightweight database: named tables whose rows clients add and update
// (message 76) and read (message 75, answered by 78, or 79 for an unknown table). Every table
// starts with four server columns (the row owner's address and port, the time of the last
// update and the update count), then the columns of the template, then any column an update
// names that the table lacks.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "External/RakNet/LightweightDatabaseCommon.h"
#include "External/RakNet/PluginInterface.h"
#include "External/RakNet/RakNetTypes.h"

class LightweightDatabaseServer : public PluginInterface
{
public:
    enum { kServerColumnCount = 4 };

    PluginReceiveResult OnReceive(RakPeerInterface* peer, Packet* packet) override;

    void SetColumnTemplate(const std::vector<DataStructures::Table::ColumnDescriptor>& columns) { m_Template = columns; }
    DataStructures::Table* GetTable(const std::string& name);
    DataStructures::Table* AddTable(const std::string& name);
    // Called after a row update created a row.
    std::function<void(const SystemAddress& owner, unsigned rowId)> onRowAdded;

    // Request counts, for tests and statistics.
    unsigned updateCount = 0;
    unsigned queryCount = 0;
    unsigned rejectedCount = 0;

private:
    bool HandleUpdate(RakNet::BitStream& in, const SystemAddress& from);
    bool HandleQuery(RakNet::BitStream& in, const SystemAddress& from);

    std::map<std::string, DataStructures::Table> m_Tables;
    std::vector<DataStructures::Table::ColumnDescriptor> m_Template;
    unsigned m_NextRowId = 1;
};
