#pragma once

// Triangle strips both ways. A strip is a sequence of vertex indices; position i (i + 2 < length)
// is the triangle (s[i], s[i+1], s[i+2]) for even i and (s[i+1], s[i], s[i+2]) for odd i, and a
// position with two equal indices is degenerate and makes no triangle.
//
// BuildTriangleStrip turns a triangle list into one strip: triangle adjacency by radix-sorted
// edges, the longest strip grown from each start triangle (fewest neighbours first), one-sided
// winding kept, and the strips joined with degenerate triangles. An edge shared by three or more
// triangles makes it fail.

#include <cstdint>
#include <vector>

int CountStripTriangles(const std::uint16_t* strip, int length);
int CountStripTriangles32(const std::uint32_t* strip, int length);

// Write the strip's triangles, three indices each, in strip order; `out` holds
// CountStripTriangles * 3 entries.
void StripToTriangles(const std::uint16_t* strip, int length, std::uint16_t* out);
void StripToTriangles16To32(const std::uint16_t* strip, int length, std::uint32_t* out);
void StripToTriangles32(const std::uint32_t* strip, int length, std::uint32_t* out);

// Append the strip's triangles after the current content of `out`.
void AppendStrip16AsTriangles(const std::uint16_t* strip, int length, std::vector<std::int32_t>& out);
void AppendStripAsTriangles(const std::int32_t* strip, int length, std::vector<std::int32_t>& out);

// The triangles (indexCount / 3 of them; a remainder is ignored) as one joined strip. False, with
// `strip` empty, for no triangles or input that is not manifold.
bool BuildTriangleStrip(const std::int32_t* triangles, int indexCount, std::vector<std::uint32_t>& strip);

// Per triangle its vertices (A, B, C) and one link per edge, in the edge order 0 = (A, B),
// 1 = (A, C), 2 = (B, C): -1, or the neighbour's triangle index in the low 30 bits with the
// neighbour's own edge number in the top 2 bits.
class TriangleAdjacency
{
public:
    struct Triangle
    {
        std::uint32_t vertices[3];
        std::int32_t links[3];
        int LinkCount() const { return (links[0] != -1) + (links[1] != -1) + (links[2] != -1); }
    };

    // False when an edge is shared by more than two triangles.
    bool Init(const std::int32_t* indices, int triangleCount);
    const std::vector<Triangle>& GetTriangles() const { return m_Triangles; }

    static std::int32_t LinkTriangle(std::int32_t link) { return link & 0x3FFFFFFF; }
    static int LinkEdge(std::int32_t link) { return int(std::uint32_t(link) >> 30); }
    // The edge number of the unordered edge (a, b) in a triangle, or -1.
    static int FindEdge(const Triangle& triangle, std::uint32_t a, std::uint32_t b);

private:
    bool UpdateLink(std::uint32_t first, std::uint32_t second, std::uint32_t a, std::uint32_t b);

    std::vector<Triangle> m_Triangles;
};

class TriangleStripifier
{
public:
    bool Stripify(const std::int32_t* indices, int triangleCount);
    // Joins the strips into one with degenerate triangles.
    void ConnectAllStrips();

    int GetStripCount() const { return int(m_StripLengths.size()); }
    const std::vector<std::uint32_t>& GetStripLengths() const { return m_StripLengths; }
    const std::vector<std::uint32_t>& GetStripIndices() const { return m_StripIndices; }
    const std::vector<std::uint32_t>& GetJoinedStrip() const { return m_Joined; }

private:
    struct Trial
    {
        std::vector<std::uint32_t> strip;
        std::vector<std::uint32_t> triangles;
        std::vector<std::uint8_t> used;
        int length = 0;
        int forwardLength = 0;
    };

    int ComputeBestStrip(std::uint32_t start);
    int TrackStrip(std::uint32_t triangle, std::uint32_t a, std::uint32_t b, int parity, std::uint32_t* strip,
        std::uint32_t* triangles, std::vector<std::uint8_t>& used) const;

    TriangleAdjacency m_Adjacency;
    std::vector<std::uint8_t> m_Used;
    std::vector<std::uint32_t> m_StripLengths;
    std::vector<std::uint32_t> m_StripIndices;
    std::vector<std::uint32_t> m_Joined;
    Trial m_Trials[3];
};
