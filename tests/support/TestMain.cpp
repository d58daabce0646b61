/*
 * Registers the game types once, then runs the GoogleTest suites.
 */
#include <gtest/gtest.h>

#include "GameTypes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Tarnwick::RegisterGameTypes();
    return RUN_ALL_TESTS();
}
