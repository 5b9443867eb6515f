#pragma once
// Linking procedural materials through the kit: the package (as far as linking uses it, with its
// cache of linked data by prototype name), PackSubstances, which links a list of materials into
// one shared handle record, and ShuffleOutputs, which re-wires every texture's output into the
// channel layout and pixel format the engine wants.
//
// The cache keeps the size of each linked block with it, so a handle made from cached data gets
// the data's real size.
//
// PackSubstances runs with the input mutex held by its caller's thread (it takes it itself, and
// the mutex is recursive); the material being packed is process-wide state read by the kit's
// identifier callback, so two links never run at once.

#include "Runtime/BaseClasses/NamedObject.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ProceduralMaterial;
class ProceduralTexture;
struct SubstanceInput;
struct SubstanceLinkerHandle;

// Package (class 184): the package bytes as stored, and the cache of linked data by prototype
// name. Stored form (our own): the name, then "m_PackageData" (bytes, aligned to 4). The bytes are
// kept as they were read; the kit checks them when they are pushed into a linker, so a package
// that does not parse breaks the materials that use it there. The cache is not stored and is
// emptied whenever new bytes are read.
class SubstanceArchive : public NamedObject
{
    DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SubstanceArchive(MemLabelId label);
    ~SubstanceArchive() override;

    static SubstanceArchive* Produce(MemLabelId label);

    void SetPackageData(const std::uint8_t* data, std::size_t size);
    const std::uint8_t* GetPackageData() const { return m_Data.data(); }
    std::size_t GetPackageSize() const { return m_Data.size(); }

    bool HasLinkedData(const std::string& prototype) const { return m_Cache.count(prototype) != 0; }
    // Null when the cache has no entry; `size` receives the entry's byte count.
    std::uint8_t* GetLinkedData(const std::string& prototype, std::size_t* size) const;
    bool SaveLinkedData(const std::string& prototype, const void* data, std::size_t size);

    bool m_Pushed = false;

private:
    struct CachedLink
    {
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };
    void FreeCache();
    std::vector<std::uint8_t> m_Data;
    std::map<std::string, CachedLink> m_Cache;
};

void PackSubstances(std::vector<ProceduralMaterial*>& materials);
bool ShuffleOutputs(SubstanceLinkerHandle* linker, const std::vector<ProceduralTexture*>& textures,
    std::vector<SubstanceInput>& inputs);
