#pragma once
// Avatar (class 90): the description of the skeleton an Animator binds to the transforms under
// its game object. It holds a Posarin avatar constant (skeleton, default pose, optional human)
// inside a constant block of its own, the path of every skeleton node by node ID (its table of
// strings), and the list of the Animators that use it; a change of the constant or the table
// reaches them as "OnDidModifyAvatar".
//
// The constant is checked when it is set; a refused constant is reported once and the avatar
// then has none. The class is registered only by programs that call RegisterClass_Avatar (the
// player's class list does not), and it keeps no stored form beyond its name.
//
// Main thread only.

#include "Runtime/Animator/PosarinConstantBlock.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/UserList.h"

#include <map>
#include <string>

namespace posarin
{
struct AvatarConstant;
}

class Avatar : public NamedObject
{
    DECLARE_OBJECT_CLASS(Avatar, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Avatar(MemLabelId label);
    ~Avatar() override;

    // Replaces the constant by a copy of the block holding it (size bytes); false, with an error
    // logged and no constant left, when the constant is refused. The users hear of it either way.
    bool SetAvatarConstant(const void* block, std::size_t size, const posarin::AvatarConstant* constant);
    // The constant when it has a skeleton with at least one node, else null.
    const posarin::AvatarConstant* GetAsset() const;

    // The table of strings: the path of each node ID.
    void SetTOS(const std::map<UInt32, std::string>& table);
    const std::map<UInt32, std::string>& GetTOS() const { return m_TOS; }
    // The path of id, or the empty string.
    const std::string& FindTOSPath(UInt32 id) const;

    UserList& GetUserList() { return m_UserList; }
    // Sends "OnDidModifyAvatar" to every user.
    void NotifyModified();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:
    PosarinConstantBlock m_Constant;
    std::map<UInt32, std::string> m_TOS;
    UserList m_UserList;
};

void RegisterClass_Avatar();
