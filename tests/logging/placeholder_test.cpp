/*
 * Asserts nothing, so it passes once the test program builds and runs.
 */
#include <gtest/gtest.h>
TEST(LoggingLibrary, Builds) { SUCCEED(); }
