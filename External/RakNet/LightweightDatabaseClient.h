#pragma once

// The client side of the lightweight database: writes table queries (message 75) and row
// updates (message 76) to a database server. Replies (78 query reply, 79 unknown table, 80
// incorrect password) reach the application as ordinary packets.

#include "External/RakNet/LightweightDatabaseCommon.h"
#include "External/RakNet/PluginInterface.h"
#include "External/RakNet/RakNetTypes.h"

class LightweightDatabaseClient : public PluginInterface
{
public:
    // Column-subset and filter entries are not supported by this client: pass none.
    void QueryTable(const unsigned char protocolVersion[kDatabaseProtocolVersionSize], const char* tableName,
        const char* queryPassword, const char** columnSubset, unsigned char numColumnSubset,
        const void* filter, unsigned char numFilters, const unsigned* rowIds, unsigned char numRowIDs,
        const SystemAddress& systemAddress, bool broadcast);
    void UpdateRow(const unsigned char protocolVersion[kDatabaseProtocolVersionSize], const char* tableName,
        const char* updatePassword, RowUpdateMode updateMode, bool hasRowId, unsigned rowId,
        const DatabaseCellUpdate* cellUpdates, unsigned char numCellUpdates,
        const SystemAddress& systemAddress, bool broadcast);
};
