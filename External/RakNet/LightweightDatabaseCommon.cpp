/*
 * Writes and reads one cell update as column name, type byte and cell; the type must come before
 * the cell, whose encoding depends on it but does not include it.
 */
#include "External/RakNet/LightweightDatabaseCommon.h"

#include "External/RakNet/BitStream.h"

void DatabaseCellUpdate::Serialize(RakNet::BitStream* out) const
{
    out->WriteCompressedString(columnName.c_str(), kDatabaseMaxColumnNameLength);
    out->Write((std::uint8_t)columnType);
    TableSerializer::SerializeCell(out, &cellValue, columnType);
}

bool DatabaseCellUpdate::Deserialize(RakNet::BitStream* in)
{
    std::uint8_t type;
    if (!in->ReadCompressedString(columnName, kDatabaseMaxColumnNameLength) || !in->Read(type) ||
        type > DataStructures::Table::BINARY)
        return false;
    columnType = (DataStructures::Table::ColumnType)type;
    return TableSerializer::DeserializeCell(in, &cellValue, columnType);
}
