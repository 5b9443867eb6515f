#pragma once
// The quantised form of a mesh stored with a mesh compression level above 0: a fixed set of packed
// bit vectors. Compress fills it from a mesh at level 1, 2 or 3 (positions in 20, 16 or 10 bits,
// texture coordinates in 16, 10 or 8 bits widened by their range, normals and tangents as x and
// y in 8, 8 or 6 bits with the sign of z apart, bone weights in 31ths); Decompress rebuilds the
// mesh's vertex data, indices, bind poses and skin from it.
//
// Stored data are not trusted. Decompress first checks that every count agrees with the vertex
// count (normals, signs, tangents, colours, texture coordinates), that every vector holds the bits
// its count needs with at most 32 bits a value, that the weight walk ends exactly at the end of
// the weights and indices, and that every triangle index names a vertex; anything else refuses the
// whole record (false, the mesh unchanged). Decompressed channels use float formats.

#include "Runtime/Utilities/PackedBitVector.h"

class Mesh;

struct CompressedMesh
{
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedIntVector m_NormalSigns;
    PackedFloatVector m_Tangents;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_Weights;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;

    // Every vector holds no items and no bytes.
    bool IsEmpty() const
    {
        auto empty = [](const auto& v) { return v.m_NumItems == 0 && v.m_Data.empty(); };
        return empty(m_Vertices) && empty(m_UV) && empty(m_BindPoses) && empty(m_Normals) && empty(m_NormalSigns) &&
               empty(m_Tangents) && empty(m_TangentSigns) && empty(m_Weights) && empty(m_BoneIndices) &&
               empty(m_Triangles) && empty(m_Colors);
    }
    void Clear() { *this = CompressedMesh(); }

    // The mesh at `level`; a level outside 1-3 packs with 0 bits. A mesh with UV1 but no UV0 is
    // packed without texture coordinates (one error).
    void Compress(Mesh& mesh, int level);
    // False, with the mesh unchanged, when the record is inconsistent.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Stored order differs from the member order: the sign vectors follow the weights.
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }
};
