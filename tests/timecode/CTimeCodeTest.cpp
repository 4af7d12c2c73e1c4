/*
 * Checks that a default-constructed CTimeCode returns 0 from GetTotalWord().
 */
#include "timecode/CTimeCode.h"

#include <gtest/gtest.h>

TEST(CTimeCode, Placeholder) { CTimeCode tc; EXPECT_EQ(tc.GetTotalWord(), 0u); }
