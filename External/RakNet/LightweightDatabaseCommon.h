#pragma once

// What database clients and the database server share: cell updates and the limits of the
// request fields. Requests start with the message identifier and a 3-byte protocol version.

#include <string>

#include "External/RakNet/DS_Table.h"

enum
{
    kDatabaseMaxTableNameLength = 32,
    kDatabaseMaxPasswordLength = 32,
    kDatabaseMaxColumnNameLength = 256,
    kDatabaseProtocolVersionSize = 3
};

// Row update modes: 1 updates the row when it exists and adds it otherwise.
enum RowUpdateMode
{
    RUM_UPDATE_EXISTING_ROW = 0,
    RUM_UPDATE_OR_ADD_ROW = 1,
    RUM_ADD_NEW_ROW = 2
};

struct DatabaseCellUpdate
{
    std::string columnName;
    DataStructures::Table::ColumnType columnType = DataStructures::Table::NUMERIC;
    DataStructures::Table::Cell cellValue;

    void Serialize(RakNet::BitStream* out) const;
    bool Deserialize(RakNet::BitStream* in);
};
