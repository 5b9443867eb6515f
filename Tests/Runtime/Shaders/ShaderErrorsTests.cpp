/*
 * Checks that an error list iterates by line and then by text, holds one record per line and text
 * pair, and can be cut down to its persistent records.
 */
#include "Runtime/Shaders/ShaderErrors.h"

#include <gtest/gtest.h>

TEST(ShaderErrors, OrderedByLineThenTextWithoutDuplicates)
{
    ShaderErrors errors;
    errors.AddError("b", 2, false);
    errors.AddError("a", 2, true);
    errors.AddError("ab", 2, false);
    errors.AddError("z", -1, true);
    // The warning flag differs from the earlier record's, so it plays no part in the duplicate
    // check.
    errors.AddError("a", 2, false); // same line and text as a record already present
    errors.AddError("kept", 5, false, true);
    std::vector<std::string> order;
    for (const ShaderErrors::ShaderError& e : errors)
        order.push_back(std::to_string(e.line) + e.message);
    EXPECT_EQ(order, (std::vector<std::string>{ "-1z", "2a", "2ab", "2b", "5kept" }));
    EXPECT_TRUE(errors.HasErrors());

    errors.ClearNonPersistent();
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(errors.begin()->message, "kept");

    ShaderErrors warnings;
    warnings.AddError("only a warning", 1, true);
    EXPECT_FALSE(warnings.HasErrors());
}
