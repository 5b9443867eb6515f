#pragma once
// The quantised form of a mesh stored with a mesh compression level above 0: a fixed set of packed
// bit vectors. Only the stored form lives here; a mesh read in this form is refused by the mesh
// (it names itself in one error and keeps no geometry) until the encoder and decoder exist.

#include "Runtime/Utilities/PackedBitVector.h"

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
