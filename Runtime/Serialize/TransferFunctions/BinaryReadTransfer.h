#pragma once
// The binary read family: reads a class's fields back from a block-cached input stream.
//
// Counts read from the data (array sizes, string lengths, blob sizes) are trusted only as far
// as the bytes left in the object's range can hold them: a larger or negative count is treated
// as corruption (the reader logs its one message and yields zeros from then on) and the
// container is left empty, so no input can make the reader allocate without bound.

#include "Runtime/Serialize/CachedStreamReader.h"
#include "Runtime/Serialize/FileReference.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

class BinaryReadTransfer : public TransferBase
{
public:
    explicit BinaryReadTransfer(UInt32 flags = 0, void* userData = nullptr) : TransferBase(flags, userData) {}

    static constexpr bool IsReading() { return true; }

    // Opens the cursor on bytes [position, position + size) of the source.
    void SetCachedReader(CacheReaderBase& cacher, std::size_t position, std::size_t size)
    {
        m_Cache.InitRead(cacher, position, size);
    }
    CachedStreamReader& GetCachedReader() { return m_Cache; }
    // Final position; releases the block.
    std::size_t EndReading() { return m_Cache.End(); }

    template<class T>
    void Transfer(T& data, const char* name, UInt32 metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, UInt32 metaFlags = 0)
    {
        (void)typeName;
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        m_Cache.Read(data);
        if constexpr (!TransferDetail::kNativeIsStoredOrder && sizeof(T) > 1)
            TransferDetail::SwapBytes(data);
        if constexpr (std::is_same_v<T, bool>)
        {
            // Only 0 and 1 are bools; any other stored byte reads as true.
            unsigned char byte;
            std::memcpy(&byte, &data, 1);
            data = byte != 0;
        }
    }

    // An object reference: two SInt32, converted back from (file ID, path ID) when the transfer
    // converts identifiers, else the first word is the instance ID and the second is ignored.
    void ReadPPtr(SInt32& instanceID)
    {
        FileReference reference;
        TransferBasicData(reference.fileID);
        TransferBasicData(reference.pathID);
        if (NeedsInstanceIDRemapping())
            FileAndPathIDToInstanceID(reference, instanceID);
        else
            instanceID = reference.fileID;
    }
    void TransferPPtr(SInt32& instanceID) { ReadPPtr(instanceID); }
    // Any reference type with SetInstanceID() (PPtr<T> and the like).
    template<class Reference>
    void TransferPPtr(Reference& reference)
    {
        SInt32 instanceID = 0;
        ReadPPtr(instanceID);
        reference.SetInstanceID(instanceID);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, UInt32 metaFlags = 0)
    {
        (void)metaFlags;
        typedef ContainerTraits<Container> CT;
        typedef typename CT::element_type E;

        if (m_ActiveResourceImage != kResourceImageNotSelected)
        {
            ReadArrayFromResourceImage(data);
            return;
        }

        SInt32 count = 0;
        TransferBasicData(count);
        if (!CheckCount(count, SerializeTraits<E>::MinimumByteSize()))
            count = 0;

        if constexpr (CT::kIsAssociative)
        {
            data.clear();
            for (SInt32 i = 0; i < count && !m_Cache.IsPastEnd(); ++i)
            {
                E element{};
                SerializeTraits<E>::Transfer(element, *this);
                data.insert(data.end(), std::move(element));
            }
        }
        else if constexpr (TransferDetail::IsBlockOfScalars<Container>())
        {
            CT::Resize(data, std::size_t(count));
            // A container that could not grow (out of memory, already reported) keeps the
            // stream in step but takes nothing.
            if (data.size() != std::size_t(count))
                m_Cache.Skip(std::size_t(count) * sizeof(E));
            else if (count > 0)
                m_Cache.Read(static_cast<void*>(TransferDetail::MutableElements(data)), std::size_t(count) * sizeof(E));
        }
        else if constexpr (requires { data.emplace_back(); })
        {
            // Elements of structures: the elements already there are read in place and more are
            // added one at a time, so memory grows only with the bytes really read.
            if (std::size_t(count) <= data.size())
                CT::Resize(data, std::size_t(count));
            std::size_t index = 0;
            for (auto& element : data)
            {
                SerializeTraits<E>::Transfer(element, *this);
                ++index;
            }
            for (; index < std::size_t(count) && !m_Cache.IsPastEnd(); ++index)
            {
                data.emplace_back();
                SerializeTraits<E>::Transfer(data.back(), *this);
            }
        }
        else
        {
            CT::Resize(data, std::size_t(count));
            for (auto& element : data)
                SerializeTraits<E>::Transfer(element, *this);
        }
    }

    // A blob: the SInt32 byte count here (bounded by the bytes left; 0 when it cannot be), the
    // bytes and the alignment in TransferTypelessData.
    void TransferTypeless(unsigned* byteSize, const char* name, UInt32 metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        SInt32 count = 0;
        TransferBasicData(count);
        if (!CheckCount(count, 1))
            count = 0;
        *byteSize = unsigned(count);
    }
    // Reads the bytes into data, or skips them when data is null; a count of 0 reads nothing
    // and does not align.
    void TransferTypelessData(unsigned byteSize, void* data, UInt32 metaFlags = 0)
    {
        (void)metaFlags;
        if (byteSize == 0)
            return;
        if (data != nullptr)
            m_Cache.Read(data, byteSize);
        else
            m_Cache.Skip(byteSize);
        Align();
    }

    void ReadDirect(void* data, std::size_t byteSize) { m_Cache.Read(data, byteSize); }
    void Align() { m_Cache.Align(); }

    // Whether `count` elements of at least `elementSize` stored bytes can still be read. A
    // negative count or one the remaining bytes cannot hold is corruption: the reader logs its
    // message and yields zeros from then on.
    bool CheckCount(SInt32 count, std::size_t elementSize)
    {
        const std::uint64_t bytes = count < 0
            ? UINT64_MAX
            : std::uint64_t(count) * std::uint64_t(elementSize > 0 ? elementSize : 1);
        return m_Cache.CheckAvailable(bytes);
    }

    // ---- Resource images -------------------------------------------------------------------
    // The three images of the file being read (any may be absent). A body selects one right
    // before an array or string field whose bytes live in it; the family then reads a UInt32
    // byte size and a UInt32 offset in place of the inline count and elements, and clears the
    // selection. Images held in memory fill the array from the image; for the streamed image
    // the array stays empty and the body fetches where the bytes are from GetStreamingInfo().

    struct StreamingInfo
    {
        UInt32 offset = 0;
        UInt32 size = 0;
        std::string path;
    };

    void SetResourceImage(int index, ResourceImage* image)
    {
        if (index >= 0 && index < kResourceImageCount)
            m_ResourceImages[index] = image;
    }
    ResourceImage* GetResourceImage(int index) const
    {
        return index >= 0 && index < kResourceImageCount ? m_ResourceImages[index] : nullptr;
    }
    void SetActiveResourceImage(ActiveResourceImage image) { m_ActiveResourceImage = image; }
    ActiveResourceImage GetActiveResourceImage() const { return m_ActiveResourceImage; }
    const StreamingInfo& GetStreamingInfo() const { return m_StreamingInfo; }

    // Address of byte `offset` of the selected in-memory image; null (with an error) when no
    // image is selected or the image does not hold that byte.
    const void* ResolveResourceImagePointer(UInt32 offset)
    {
        ResourceImage* image = GetResourceImage(m_ActiveResourceImage);
        if (image == nullptr || image->GetData() == nullptr || offset > image->GetSize())
        {
            std::string path = m_Cache.GetCacher() ? m_Cache.GetCacher()->GetSourceName() : std::string();
            ErrorString("Resource image for '" + path + "' couldn't be loaded!");
            return nullptr;
        }
        return image->GetData() + offset;
    }

private:
    template<class Container>
    void ReadArrayFromResourceImage(Container& data)
    {
        const ActiveResourceImage selected = m_ActiveResourceImage;
        UInt32 size = 0;
        UInt32 offset = 0;
        TransferBasicData(size);
        TransferBasicData(offset);
        if constexpr (!ContainerTraits<Container>::kIsAssociative)
            ContainerTraits<Container>::Resize(data, 0);
        else
            data.clear();

        if (selected == kStreamingResourceImage)
        {
            ResourceImage* image = GetResourceImage(selected);
            m_StreamingInfo.offset = offset;
            m_StreamingInfo.size = size;
            m_StreamingInfo.path = image ? image->GetPath() : std::string();
            m_ActiveResourceImage = kResourceImageNotSelected;
            return;
        }

        const unsigned char* source = static_cast<const unsigned char*>(ResolveResourceImagePointer(offset));
        m_ActiveResourceImage = kResourceImageNotSelected;
        if constexpr (TransferDetail::IsBlockOfScalars<Container>())
        {
            typedef typename ContainerTraits<Container>::element_type E;
            ResourceImage* image = GetResourceImage(selected);
            if (source == nullptr)
                return;
            if (std::uint64_t(offset) + size > image->GetSize())
            {
                ErrorString("Resource image for '" + image->GetPath() + "' is too small for the data stored in it");
                return;
            }
            const std::size_t count = size / sizeof(E);
            ContainerTraits<Container>::Resize(data, count);
            if (count > 0)
                std::memcpy(static_cast<void*>(TransferDetail::MutableElements(data)), source, count * sizeof(E));
        }
        else if constexpr (!ContainerTraits<Container>::kIsAssociative &&
            requires(typename ContainerTraits<Container>::element_type& e) { e.SetInstanceID(SInt32()); })
        {
            // References: the first word counts them; the image holds them in their inline stored
            // form. A reader over the image's remaining bytes reads them as this one would,
            // converting identifiers the same way.
            ResourceImage* image = GetResourceImage(selected);
            if (source == nullptr)
                return;
            const std::size_t available = image->GetSize() - offset;
            // A stored reference is two SInt32 (ReadPPtr).
            if (std::uint64_t(size) * (2 * sizeof(SInt32)) > available)
            {
                ErrorString("Resource image for '" + image->GetPath() + "' is too small for the data stored in it");
                return;
            }
            MemoryCacheReader imageBytes(source, available, image->GetPath());
            BinaryReadTransfer elements(GetFlags(), GetUserData());
            elements.SetCachedReader(imageBytes, 0, available);
            typedef typename ContainerTraits<Container>::element_type E;
            ContainerTraits<Container>::Resize(data, size);
            for (E& element : data)
                SerializeTraits<E>::Transfer(element, elements);
            // References that ran past the image's end (the reader has said so) are not data: the
            // array stays empty.
            if (elements.GetCachedReader().IsPastEnd())
                ContainerTraits<Container>::Resize(data, 0);
            elements.EndReading();
        }
        else
        {
            (void)source;
            ErrorString("Only arrays of plain values or references can be read from a resource image");
        }
    }

    CachedStreamReader m_Cache;
    ResourceImage* m_ResourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
    ActiveResourceImage m_ActiveResourceImage = kResourceImageNotSelected;
    StreamingInfo m_StreamingInfo;
};
