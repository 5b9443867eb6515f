/*
 * Keeps a private, aligned copy of a constant block, made only when the root fits inside the
 * source, and frees it under the label it was allocated with.
 */
#include "Runtime/Animator/PosarinConstantBlock.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

bool PosarinConstantBlock::Assign(const void* block, std::size_t size, const void* root, std::size_t rootSize,
    MemLabelId label)
{
    Clear();
    const std::uint8_t* begin = static_cast<const std::uint8_t*>(block);
    const std::uint8_t* at = static_cast<const std::uint8_t*>(root);
    // size is compared with rootSize first so that size - rootSize cannot wrap. With size 100 and
    // rootSize 40, the root may start at 0 to 60.
    if (block == nullptr || root == nullptr || at < begin || size < rootSize || std::size_t(at - begin) > size - rootSize ||
        size > 0x7fffffff)
        return false;
    m_Data = static_cast<std::uint8_t*>(ORVEL_MALLOC_ALIGNED_NULL(label, size, 16));
    if (m_Data == nullptr)
        return false;
    std::memcpy(m_Data, block, size);
    m_Size = size;
    m_RootOffset = std::size_t(at - begin);
    m_Label = label;
    return true;
}

void PosarinConstantBlock::Clear()
{
    if (m_Data != nullptr)
        ORVEL_FREE(m_Label, m_Data);
    // Reset so that a second Clear, or the destructor after it, frees nothing twice.
    m_Data = nullptr;
    m_Size = 0;
    m_RootOffset = 0;
}

bool PosarinConstantBlock::ReportOutside(const char* message, const Object* owner)
{
    ErrorStringObject(message, owner);
    return false;
}
