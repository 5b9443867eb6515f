// This program links every engine library whole, as the player does: every class of the list
// registers with its code, through the slot its owner fills.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistrationSlots.h"
#include "Runtime/Camera/RenderingClassRegistrations.h"
#include "Runtime/Textures/Texture2D.h"

TEST(ClassRegistrationSlots, EveryOwnerFillsItsSlotWithItsRegistration)
{
    for (int slot = 0; slot < kClassRegistrationSlotCount; ++slot)
        EXPECT_NE(GetClassRegistration(slot), nullptr) << GetClassRegistrationSlotName(slot) << " has no registration";
    EXPECT_EQ(GetClassRegistration(kClassRegistrationSlot_Camera), &RegisterClass_Camera);
    EXPECT_EQ(GetClassRegistration(kClassRegistrationSlot_Texture2D), &RegisterClass_Texture2D);
    EXPECT_EQ(GetClassRegistration(kClassRegistrationSlot_GUIElement), &RegisterClass_GUIElement);
}
