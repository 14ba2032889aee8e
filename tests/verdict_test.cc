/*
 * Pins how StatusText writes a status: 0 and 137 in decimal, negative ones in hexadecimal.
 */
#include "verdict.h"

#include <gtest/gtest.h>

namespace {

TEST(Verdict, StatusesShowAsWindowsShowsThem) {
  EXPECT_EQ(StatusText(0), "0");
  EXPECT_EQ(StatusText(137), "137");
  EXPECT_EQ(StatusText(static_cast<int>(0xC0000005u)), "0xC0000005");
  EXPECT_EQ(StatusText(-1), "0xFFFFFFFF");
}

}  // namespace
