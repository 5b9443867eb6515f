// Entry point of every engine test program.
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests compare formatted numbers: keep the C locale whatever the machine says.
    std::setlocale(LC_ALL, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
