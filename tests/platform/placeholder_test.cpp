/*
 * Holds one test that passes whenever it compiles and runs.
 */
#include <gtest/gtest.h>
TEST(Platform, Builds) { SUCCEED(); }
