#pragma once
// The binary write family: writes a class's fields to a block-cached output stream in the
// stored binary layout (little-endian, natural sizes, padding only where the body aligns).

#include "Runtime/Serialize/CachedStreamWriter.h"
#include "Runtime/Serialize/FileReference.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferUtility.h"

class BinaryWriteTransfer : public TransferBase
{
public:
    // flags: transfer flags; targetCode: the build target written for (-2 for every write of
    // the player); userData: handed to the bodies.
    explicit BinaryWriteTransfer(UInt32 flags = 0, SInt32 targetCode = -2, void* userData = nullptr)
        : TransferBase(flags, userData), m_TargetCode(targetCode)
    {
    }

    static constexpr bool IsWriting() { return true; }

    void SetCachedWriter(CacheWriterBase& cacher) { m_Cache.InitWrite(cacher); }
    CachedStreamWriter& GetCachedWriter() { return m_Cache; }
    // Releases the block and reports the final size to the sink.
    bool CompleteWriting() { return m_Cache.CompleteWriting(); }
    SInt32 GetTargetCode() const { return m_TargetCode; }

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
        if constexpr (TransferDetail::kNativeIsStoredOrder || sizeof(T) == 1)
        {
            m_Cache.Write(data);
        }
        else
        {
            T swapped = data;
            TransferDetail::SwapBytes(swapped);
            m_Cache.Write(swapped);
        }
    }

    // An object reference: two SInt32, converted to (file ID, path ID) when the transfer
    // converts identifiers, else the instance ID and 0.
    void WritePPtr(SInt32 instanceID)
    {
        FileReference reference;
        if (NeedsInstanceIDRemapping())
            InstanceIDToFileAndPathID(instanceID, reference);
        else
            reference.fileID = instanceID;
        TransferBasicData(reference.fileID);
        TransferBasicData(reference.pathID);
    }
    void TransferPPtr(SInt32& instanceID) { WritePPtr(instanceID); }
    // Any reference type with GetInstanceID() (PPtr<T> and the like).
    template<class Reference>
    void TransferPPtr(Reference& reference) { WritePPtr(reference.GetInstanceID()); }

    template<class Container>
    void TransferSTLStyleArray(Container& data, UInt32 metaFlags = 0)
    {
        (void)metaFlags;
        SInt32 size = SInt32(data.size());
        TransferBasicData(size);
        if constexpr (TransferDetail::IsBlockOfScalars<Container>())
        {
            typedef typename ContainerTraits<Container>::element_type E;
            if (size > 0)
                m_Cache.Write(static_cast<const void*>(std::as_const(data).data()), std::size_t(size) * sizeof(E));
        }
        else
        {
            typedef typename Container::value_type V;
            for (auto& element : data)
                SerializeTraits<V>::Transfer(const_cast<V&>(element), *this);
        }
    }

    // A blob: SInt32 byte count here, the bytes and the alignment in TransferTypelessData.
    void TransferTypeless(unsigned* byteSize, const char* name, UInt32 metaFlags = 0)
    {
        (void)name;
        (void)metaFlags;
        SInt32 size = SInt32(*byteSize);
        TransferBasicData(size);
    }
    void TransferTypelessData(unsigned byteSize, void* data, UInt32 metaFlags = 0)
    {
        (void)metaFlags;
        if (data != nullptr)
        {
            m_Cache.Write(data, byteSize);
        }
        else
        {
            // Keep the layout the count promised.
            static const unsigned char zeros[64] = {};
            for (unsigned left = byteSize; left > 0;)
            {
                const unsigned piece = left < sizeof(zeros) ? left : unsigned(sizeof(zeros));
                m_Cache.Write(zeros, piece);
                left -= piece;
            }
        }
        Align();
    }

    void WriteDirect(const void* data, std::size_t byteSize) { m_Cache.Write(data, byteSize); }
    void Align() { m_Cache.Align(); }

private:
    CachedStreamWriter m_Cache;
    SInt32 m_TargetCode;
};
