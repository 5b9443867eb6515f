/*
 * Checks that a new InputEvent starts empty and that each record keeps its own command name
 * through copy construction, Assign and operator=.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Input/InputEvent.h"

namespace
{
    TEST(InputEvent, NewRecordIsIgnoredAndEmpty)
    {
        InputEvent event;
        EXPECT_EQ(11, event.type);
        EXPECT_EQ(0.0f, event.mousePosition.x);
        EXPECT_EQ(0.0f, event.delta.y);
        EXPECT_EQ(0, event.character);
        EXPECT_EQ(nullptr, event.commandName);
        event.Use();
        EXPECT_EQ(12, event.type);
    }

    TEST(InputEvent, CopiesOwnTheirCommandName)
    {
        InputEvent* source = new InputEvent;
        source->type = 4;
        source->keyCode = 273;
        source->SetCommandName("Copy");
        InputEvent copy(*source);
        ASSERT_NE(nullptr, copy.commandName);
        EXPECT_NE(source->commandName, copy.commandName);
        // Renaming and then deleting the source proves the copy independent: a shared pointer
        // would read "Paste" or freed memory.
        source->SetCommandName("Paste");
        EXPECT_STREQ("Copy", copy.GetCommandName());
        delete source;
        EXPECT_STREQ("Copy", copy.GetCommandName());
        EXPECT_EQ(4, copy.type);
        EXPECT_EQ(273, copy.keyCode);

        // A null name is copied as null, not as an empty string.
        InputEvent plain;
        InputEvent plainCopy(plain);
        EXPECT_EQ(nullptr, plainCopy.commandName);

        // Assigning a record without a name frees the old one and leaves none.
        copy.Assign(plain);
        EXPECT_EQ(nullptr, copy.commandName);
        EXPECT_EQ(11, copy.type);

        InputEvent named;
        named.SetCommandName("SelectAll");
        // Self-assignment must keep the name; freeing the old string before copying it would lose
        // the text.
        named.Assign(named);
        EXPECT_STREQ("SelectAll", named.GetCommandName());
        plain = named;
        EXPECT_STREQ("SelectAll", plain.GetCommandName());
        // Equal text must sit at different addresses, or both records would free one string.
        EXPECT_NE(named.commandName, plain.commandName);
    }
}
