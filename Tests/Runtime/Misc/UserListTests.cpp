/*
 * Checks the links between user lists, where both sides must agree on who is linked and at which
 * position. Removing an entry moves the last one into its place, so the moved entry's stored
 * position has to be updated or a later unlink would hit the wrong entry. The tests cover links
 * between two lists, single links that move between lists, and visiting a list while receivers
 * unlink.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/UserList.h"

namespace
{
    // Owners only need distinct addresses here.
    Object* Owner(int n) { return reinterpret_cast<Object*>(static_cast<intptr_t>(0x1000 * n)); }

    TEST(UserList, ClearingOneSideDropsTheOther)
    {
        UserList a(Owner(1)), b(Owner(2));
        a.AddUser(b);
        ASSERT_EQ(1u, b.GetSize());
        EXPECT_EQ(Owner(1), b.GetUserOwner(0));
        EXPECT_EQ(Owner(2), a.GetUserOwner(0));
        a.Clear();
        EXPECT_EQ(0u, a.GetSize());
        // Clear gives up the storage as well as the entries.
        EXPECT_EQ(0u, a.GetCapacity());
        EXPECT_EQ(0u, b.GetSize());
    }

    TEST(UserList, SwapRemoveKeepsBackLinks)
    {
        UserList hub(Owner(1)), x(Owner(2)), y(Owner(3)), z(Owner(4));
        hub.AddUser(x);
        hub.AddUser(y);
        hub.AddUser(z);
        hub.RemoveLinkAt(0); // z moves to 0
        ASSERT_EQ(2u, hub.GetSize());
        EXPECT_EQ(Owner(4), hub.GetUserOwner(0));
        // x still holds its entry toward hub; z's back-link must name position 0.
        z.Clear();
        ASSERT_EQ(1u, hub.GetSize());
        EXPECT_EQ(Owner(3), hub.GetUserOwner(0));
        // Clearing z moved y from position 1 to 0, so this checks the updated back-link a second
        // time.
        y.Clear();
        EXPECT_EQ(0u, hub.GetSize());
        x.RemoveLinkAt(0);
        EXPECT_EQ(0u, x.GetSize());
    }

    TEST(UserList, LinksMoveBetweenListsAndUnlink)
    {
        UserList first(Owner(1)), second(Owner(2));
        UserListLink link(Owner(3)), other(Owner(4));
        other.Unlink(); // unregistered: nothing
        EXPECT_FALSE(other.IsLinked());

        first.AddLink(other);
        first.AddLink(link);
        EXPECT_EQ(1, link.GetIndex());
        // Adding a link that is already in a list takes it out of the old one first, so it is
        // never in both.
        second.AddLink(link);
        EXPECT_EQ(1u, first.GetSize());
        EXPECT_EQ(&second, link.GetList());
        EXPECT_EQ(0, link.GetIndex());

        first.AddLink(link);
        other.Unlink(); // the link moves into position 0
        EXPECT_FALSE(other.IsLinked());
        EXPECT_EQ(0, link.GetIndex());
        link.Unlink();
        EXPECT_EQ(0u, first.GetSize());
        EXPECT_EQ(-1, link.GetIndex());

        second.AddLink(link);
        // Clearing a list detaches its links and leaves the link objects alive, with index -1.
        second.Clear();
        EXPECT_FALSE(link.IsLinked());
        EXPECT_EQ(-1, link.GetIndex());
    }

    TEST(UserList, VisitingSurvivesReceiversThatUnlink)
    {
        UserList list(Owner(1));
        std::vector<UserListLink*> links;
        for (int i = 0; i < 5; ++i)
        {
            links.push_back(new UserListLink(Owner(10 + i)));
            list.AddLink(*links.back());
        }
        std::vector<Object*> visited;
        list.ForEachUser([&](Object* owner) {
            visited.push_back(owner);
            // The receiver at position 3 unlinks itself and the first link.
            if (owner == Owner(13))
            {
                // The list 10, 11, 12, 13, 14 becomes 10, 11, 12, 14 and then 14, 11, 12, as the
                // last entry fills the gap both times.
                links[3]->Unlink();
                links[0]->Unlink();
            }
        });
        // 14, 13, then position 2 holds 12, then position 1 holds 11 and position 0 holds 14 (moved
        // twice) or is past: every visit is a live entry.
        for (Object* owner : visited)
            EXPECT_NE(nullptr, owner);
        EXPECT_EQ(Owner(14), visited[0]);
        EXPECT_EQ(Owner(13), visited[1]);
        EXPECT_EQ(3u, list.GetSize());
        EXPECT_LE(visited.size(), 5u);
        // Deleting a link also takes it out of its list, which is why the list ends up empty.
        for (UserListLink* link : links)
            delete link;
        EXPECT_EQ(0u, list.GetSize());
    }
}
