/*
 * Keeps a table as a vector of columns and a vector of rows, and converts it to bits and back. The
 * cell at index i of a row belongs to column i; AddColumn and AddRow keep the two in step, and the
 * serializer relies on it. In a stream the columns come first, then the row count, then each row's
 * identifier and cells. Cells carry no type, so they can be read only once the columns are known.
 */
#include "External/RakNet/DS_Table.h"

#include "External/RakNet/BitStream.h"

namespace DataStructures
{
unsigned int Table::AddColumn(const char* name, ColumnType type)
{
    // A name already present keeps its first type; the type passed now has no effect.
    const int existing = ColumnIndex(name);
    if (existing >= 0)
        return (unsigned int)existing;
    m_Columns.push_back({name ? name : "", type});
    // Existing rows gain an empty cell at the end, so every column index stays valid in them. The
    // cells may be reallocated, which ends references to them.
    for (Row& row : m_Rows)
        row.cells.resize(m_Columns.size());
    return (unsigned int)m_Columns.size() - 1;
}

int Table::ColumnIndex(const char* name) const
{
    for (std::size_t i = 0; i < m_Columns.size(); ++i)
        if (m_Columns[i].columnName == (name ? name : ""))
            return (int)i;
    return -1;
}

Table::Row* Table::AddRow(std::uint32_t rowId)
{
    if (GetRowByID(rowId) != nullptr)
        return nullptr;
    m_Rows.push_back({rowId, std::vector<Cell>(m_Columns.size())});
    // The pointer holds only until m_Rows grows or shrinks, so look the row up again by identifier
    // after that.
    return &m_Rows.back();
}

Table::Row* Table::GetRowByID(std::uint32_t rowId)
{
    for (Row& row : m_Rows)
        if (row.rowId == rowId)
            return &row;
    return nullptr;
}

bool Table::RemoveRow(std::uint32_t rowId)
{
    for (std::size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i].rowId == rowId)
        {
            // Later rows shift down by one and keep their order, so pointers to them no longer
            // match their identifiers.
            m_Rows.erase(m_Rows.begin() + (std::ptrdiff_t)i);
            return true;
        }
    return false;
}

void Table::Clear()
{
    m_Columns.clear();
    m_Rows.clear();
}
}

using DataStructures::Table;

void TableSerializer::SerializeCell(RakNet::BitStream* out, const Table::Cell* cell, Table::ColumnType type)
{
    // The flag says that a value follows: an empty numeric cell takes 1 bit, a filled one 1 + 64 =
    // 65.
    out->Write(!cell->isEmpty);
    if (cell->isEmpty)
        return;
    if (type == Table::NUMERIC)
        out->Write(cell->i);
    else
    {
        // A 32-bit size is used because WriteCompressedString would stop at the first zero byte
        // and could not hold more than 65535 bytes.
        out->Write((std::uint32_t)cell->c.size());
        out->WriteBytes(cell->c.data(), (unsigned int)cell->c.size());
    }
}

bool TableSerializer::DeserializeCell(RakNet::BitStream* in, Table::Cell* cell, Table::ColumnType type)
{
    // Cleared first, so an absent value or a failed read leaves an empty cell and not the old
    // content.
    cell->Clear();
    bool present;
    if (!in->Read(present))
        return false;
    if (!present)
        return true;
    if (type == Table::NUMERIC)
    {
        double value;
        if (!in->Read(value))
            return false;
        cell->Set(value);
        return true;
    }
    std::uint32_t size;
    // The size is checked before the string is allocated. The product is taken in 64 bits because
    // 0x20000000 * 8 would wrap to 0 in 32.
    if (!in->Read(size) || (std::uint64_t)size * 8 > in->GetNumberOfUnreadBits())
        return false;
    std::string bytes(size, '\0');
    if (!in->ReadBytes(bytes.data(), size))
        return false;
    cell->Set(bytes.data(), size);
    return true;
}

void TableSerializer::SerializeTable(const Table* table, RakNet::BitStream* out)
{
    const std::vector<Table::ColumnDescriptor>& columns = table->GetColumns();
    out->Write((std::uint16_t)columns.size());
    for (const Table::ColumnDescriptor& column : columns)
    {
        out->WriteCompressedString(column.columnName.c_str(), kMaxColumnNameLength);
        out->Write((std::uint8_t)column.columnType);
    }
    out->Write((std::uint32_t)table->GetRowCount());
    for (const Table::Row& row : table->GetRows())
    {
        out->Write(row.rowId);
        for (std::size_t i = 0; i < columns.size(); ++i)
            SerializeCell(out, &row.cells[i], columns[i].columnType);
    }
}

bool TableSerializer::DeserializeTable(RakNet::BitStream* in, Table* out)
{
    out->Clear();
    // Measured before the first read, so the budget below also counts the bytes that hold the
    // columns.
    const std::uint64_t streamBytes = (in->GetNumberOfUnreadBits() + 7) / 8;
    std::uint16_t columnCount;
    if (!in->Read(columnCount) || columnCount > kMaxColumns)
        return false;
    for (unsigned int i = 0; i < columnCount; ++i)
    {
        std::string name;
        std::uint8_t type;
        if (!in->ReadCompressedString(name, kMaxColumnNameLength) || !in->Read(type) || type > Table::BINARY)
            return false;
        out->AddColumn(name.c_str(), (Table::ColumnType)type);
    }
    // A repeated column name gives one column: a stream written by SerializeTable has none.
    std::uint32_t rowCount;
    if (!in->Read(rowCount))
        return false;
    // If a Row took 32 bytes and a Cell 48, two columns would make 128 bytes a row, and a
    // 1000-byte stream could announce at most 16000 / 128 = 125 rows.
    const std::uint64_t bytesPerRow = sizeof(Table::Row) + (std::uint64_t)out->GetColumnCount() * sizeof(Table::Cell);
    if ((std::uint64_t)rowCount * bytesPerRow > streamBytes * kMaxBytesHeldPerStreamByte)
        return false;
    const unsigned int rowBits = 32 + out->GetColumnCount();  // identifier and one flag per cell
    for (std::uint32_t r = 0; r < rowCount; ++r)
    {
        // This covers the identifier, so the read below cannot fail and its result is not tested.
        if (in->GetNumberOfUnreadBits() < rowBits)
            return false;
        std::uint32_t rowId;
        in->Read(rowId);
        Table::Row* row = out->AddRow(rowId);
        Table::Row scratch;
        if (row == nullptr)  // repeated identifier: read and drop the row
        {
            // The cells of a dropped row must still be read to bring the stream to the next row;
            // the first row with an identifier wins.
            scratch.cells.resize(out->GetColumnCount());
            row = &scratch;
        }
        for (unsigned int c = 0; c < out->GetColumnCount(); ++c)
            if (!DeserializeCell(in, &row->cells[c], out->GetColumns()[c].columnType))
                return false;
    }
    return true;
}

bool TableSerializer::DeserializeTable(const unsigned char* data, unsigned int length, Table* out)
{
    RakNet::BitStream in(data, length, false);
    return DeserializeTable(&in, out);
}
