// Arbitrary bytes read as object data: through the binary read family over the memory reader,
// and through the block reader with small blocks, driving the cursor's reads, skips and
// alignment. Nothing may crash, read out of bounds or allocate more than the input can hold.

#include "Runtime/Serialize/CachedStreamReader.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{
    // Puts each input through two separate readings of the same bytes. FuzzObject, with its nested
    // FuzzElement and FuzzRef, transfers its fields in a fixed order, so each byte's meaning
    // depends on what was read before it. The entry function makes that pass twice with fresh
    // state, then copies inputs of two bytes or more into blocks for a CachedStreamReader, where
    // two bytes set the range and later ones act as commands. The values read are never checked.
    struct FuzzRef
    {
        SInt32 id = 0;
        static const char* GetTypeString() { return "PPtr<Object>"; }
        SInt32 GetInstanceID() const { return id; }
        void SetInstanceID(SInt32 value) { id = value; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*this); }
    };

    struct FuzzElement
    {
        UInt8 flag = 0;
        std::string name;
        std::vector<FuzzRef> refs;
        DECLARE_TRANSFER_TYPE(FuzzElement)
        {
            transfer.Transfer(flag, "flag");
            transfer.Align();
            transfer.Transfer(name, "name");
            transfer.Transfer(refs, "refs");
        }
    };

    struct FuzzObject
    {
        bool enabled = false;
        UInt16 tag = 0;
        SInt32 layer = 0;
        float weight = 0;
        double precise = 0;
        EngineString title;
        std::vector<SInt32> integers;
        dynamic_array<float> floats;
        std::vector<std::vector<UInt8>> byteArrays;
        std::vector<FuzzElement> elements;
        std::map<std::string, FuzzRef> container;
        std::vector<UInt8> blob;

        DECLARE_TRANSFER_TYPE(FuzzObject)
        {
            transfer.Transfer(enabled, "enabled");
            transfer.Transfer(tag, "tag");
            transfer.Align();
            transfer.Transfer(layer, "layer");
            transfer.Transfer(weight, "weight");
            transfer.Transfer(precise, "precise");
            transfer.Transfer(title, "title");
            transfer.Transfer(integers, "integers");
            transfer.Transfer(floats, "floats");
            transfer.Transfer(byteArrays, "byteArrays");
            transfer.Transfer(elements, "elements");
            transfer.Transfer(container, "container");
            // The count is read first and blob resized to it before data() is taken, since
            // resizing can move the buffer.
            unsigned size = 0;
            transfer.TransferTypeless(&size, "blob");
            blob.resize(size);
            transfer.TransferTypelessData(size, blob.data());
        }
    };

    void IgnoreLog(const char*, const char*, LogType) {}
    void IgnoreConsole(int, const char*, va_list) {}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static initializer installs the silent callbacks on the first input only.
    static bool quiet = [] {
        SetLogCallback(&IgnoreLog, true);
        SetConsoleCallback(&IgnoreConsole);
        return true;
    }();
    (void)quiet;

    // The whole input as one object, with and without file references.
    for (UInt32 flags : {0u, UInt32(kReadWriteFromSerializedFile)})
    {
        MemoryCacheReader reader(data, size);
        BinaryReadTransfer transfer(flags);
        transfer.SetCachedReader(reader, 0, size);
        FuzzObject object;
        object.Transfer(transfer);
        transfer.EndReading();
    }

    // The cursor alone over 16-byte blocks, opened at an offset the input chooses and driven by
    // the input's bytes: read, skip or align.
    if (size >= 2)
    {
        // Rounds up to whole blocks, zero-filled: 17 input bytes give two blocks, the second
        // holding one input byte and 15 zeros.
        std::vector<std::vector<unsigned char>> storage((size + 15) / 16, std::vector<unsigned char>(16));
        std::vector<unsigned char*> blocks;
        for (std::size_t i = 0; i < storage.size(); ++i)
        {
            const std::size_t count = size - i * 16 < 16 ? size - i * 16 : 16;
            std::memcpy(storage[i].data(), data + i * 16, count);
            blocks.push_back(storage[i].data());
        }
        MemoryCacherReadBlocks source(blocks.data(), size, 16);
        // The modulus is size + 1, so a start exactly at the end is possible: with size 2, a first
        // byte of 5 gives 2.
        const std::size_t start = data[0] % (size + 1);
        // Not clipped to what remains after start, so the range may reach past the input: size 20,
        // start 18, length 200.
        const std::size_t length = data[1];
        CachedStreamReader reader;
        reader.InitRead(source, start, length);
        unsigned char out[80];
        // Bytes 2 to 65 at most, so a run has no more than 64 commands.
        for (std::size_t i = 2; i < size && i < 66; ++i)
        {
            // The low two bits pick the operation and the upper six the amount: 45 is operation 1
            // with amount 11, a skip of 11 bytes.
            const unsigned command = data[i];
            switch (command & 3)
            {
                // The count runs from 1 to 64, never zero, and fits the 80-byte buffer.
                case 0: reader.Read(out, (command >> 2) + 1); break;
                case 1: reader.Skip(command >> 2); break;
                case 2: reader.Align(); break;
                default:
                {
                    // Earlier commands can leave the cursor anywhere, so these four bytes may
                    // straddle two blocks.
                    SInt32 value;
                    reader.Read(value);
                    break;
                }
            }
        }
        reader.End();
    }
    return 0;
}
