/*
 * Keeps an avatar's checked constant and its table of node paths, and tells the avatar's users
 * when either is replaced. Both setters store first and then call NotifyModified, so handlers that
 * read back through GetAsset or FindTOSPath see the new data.
 */
#include "Runtime/Animator/Avatar.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Posarin/PosarinConstantChecks.h"
#include "Runtime/Utilities/LogAssert.h"

Avatar::Avatar(MemLabelId label) : NamedObject(label), m_UserList(this)
{
}

Avatar::~Avatar()
{
    m_UserList.Clear();
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Avatar)

bool Avatar::SetAvatarConstant(const void* block, std::size_t size, const posarin::AvatarConstant* constant)
{
    const bool accepted = m_Constant.AssignChecked(block, size, constant, &posarin::CheckAvatarConstant,
        "Avatar: the avatar constant lies outside its block", this);
    NotifyModified();
    return accepted;
}

const posarin::AvatarConstant* Avatar::GetAsset() const
{
    const posarin::AvatarConstant* constant = m_Constant.GetRoot<posarin::AvatarConstant>();
    // The link is tested before the skeleton is read through it. A constant with zero nodes counts
    // as absent, so callers that get a pointer may rely on at least one node.
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull() || constant->m_AvatarSkeleton->m_Count == 0)
        return nullptr;
    return constant;
}

void Avatar::SetTOS(const std::map<UInt32, std::string>& table)
{
    m_TOS = table;
    NotifyModified();
}

const std::string& Avatar::FindTOSPath(UInt32 id) const
{
    // Static, so the reference returned for an unknown ID stays valid; a found path is a reference
    // into m_TOS and lasts until SetTOS replaces the table.
    static const std::string empty;
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : empty;
}

void Avatar::NotifyModified()
{
    m_UserList.SendMessage(kDidModifyAvatar);
}

Object* Avatar::CreateInstance(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<Avatar>(label);
}

void Avatar::RegisterClassRecord()
{
    RegisterClass(ClassID(Avatar), ClassID(NamedObject), "Avatar", int(sizeof(Avatar)), &Avatar::CreateInstance, false);
}

void RegisterClass_Avatar()
{
    RegisterClassCallbacks(ClassID(Avatar), &Avatar::RegisterClassRecord, nullptr, nullptr, nullptr);
}
