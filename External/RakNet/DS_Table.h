#pragma once

// A table of rows of cells, the unit the lightweight database stores and sends: named, typed
// columns and rows keyed by a 32-bit row identifier. TableSerializer writes and reads tables
// and cells in bit streams; reading checks every count against the bits left, and charges the
// cells a table's rows will hold against a small multiple of the stream's size, so a hostile
// stream cannot make it allocate more than its own size suggests (an empty cell costs one bit
// to send but a whole Cell to hold).

#include <cstdint>
#include <string>
#include <vector>

namespace RakNet { class BitStream; }

namespace DataStructures
{
class Table
{
public:
    enum ColumnType { NUMERIC = 0, STRING = 1, BINARY = 2 };

    struct Cell
    {
        bool isEmpty = true;
        double i = 0.0;       // numeric value; for strings and binary data the byte count
        std::string c;        // string or binary bytes

        void Set(double value) { isEmpty = false; i = value; c.clear(); }
        void Set(const char* text) { isEmpty = false; c = text ? text : ""; i = (double)c.size(); }
        void Set(const char* data, unsigned int size) { isEmpty = false; c.assign(data, size); i = size; }
        void Clear() { isEmpty = true; i = 0.0; c.clear(); }
        bool operator==(const Cell& other) const { return isEmpty == other.isEmpty && i == other.i && c == other.c; }
    };

    struct ColumnDescriptor
    {
        std::string columnName;
        ColumnType columnType;
    };

    struct Row
    {
        std::uint32_t rowId;
        std::vector<Cell> cells;
    };

    // Index of the new column (or of the existing one with that name); every row gets a cell.
    unsigned int AddColumn(const char* name, ColumnType type);
    // -1 when absent.
    int ColumnIndex(const char* name) const;
    // A new row with empty cells; null when a row with that identifier exists.
    Row* AddRow(std::uint32_t rowId);
    Row* GetRowByID(std::uint32_t rowId);
    bool RemoveRow(std::uint32_t rowId);
    void Clear();

    const std::vector<ColumnDescriptor>& GetColumns() const { return m_Columns; }
    const std::vector<Row>& GetRows() const { return m_Rows; }
    std::vector<Row>& GetRows() { return m_Rows; }
    unsigned int GetColumnCount() const { return (unsigned int)m_Columns.size(); }
    unsigned int GetRowCount() const { return (unsigned int)m_Rows.size(); }

private:
    std::vector<ColumnDescriptor> m_Columns;
    std::vector<Row> m_Rows;
};
}

class TableSerializer
{
public:
    enum { kMaxColumnNameLength = 256, kMaxColumns = 1024 };
    // Bytes of rows and cells a table read from a stream may hold per byte of that stream.
    // A host list whose rows carry their cells' values needs well under half of it.
    enum { kMaxBytesHeldPerStreamByte = 16 };

    static void SerializeTable(const DataStructures::Table* table, RakNet::BitStream* out);
    // False on a malformed or truncated stream, or one whose rows would hold more than
    // kMaxBytesHeldPerStreamByte times the stream's size; the table then holds what was read
    // before (no row of an oversized table is read).
    static bool DeserializeTable(RakNet::BitStream* in, DataStructures::Table* out);
    static bool DeserializeTable(const unsigned char* data, unsigned int length, DataStructures::Table* out);

    static void SerializeCell(RakNet::BitStream* out, const DataStructures::Table::Cell* cell,
        DataStructures::Table::ColumnType type);
    static bool DeserializeCell(RakNet::BitStream* in, DataStructures::Table::Cell* cell,
        DataStructures::Table::ColumnType type);
};
