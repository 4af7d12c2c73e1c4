/*
 * Checks the outcome a call hands back: Result is a success, a failure with a reason or a
 * cancellation, and ResultOf adds a value to the success. The tests build each outcome with its
 * factory function and read it back through the bool conversion, wasCancelled() and reason().
 * ResultOf::from turns a Result that did not succeed into a ResultOf, so that a function with a
 * value can return the outcome of an earlier step.
 */
#include "platform/Result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using sonnelo::Result;
using sonnelo::ResultOf;

TEST(Result, SuccessFailureAndCancellation)
{
    struct Case {
        const char* name;
        Result result;
        bool ok;
        // Needed beside ok, because a cancellation is no success either but carries no reason to
        // show.
        bool cancelled;
        std::string reason;
    };
    const Case cases[] = {
        {"success", Result::success(), true, false, ""},
        {"failure", Result::failure("Permission denied"), false, false, "Permission denied"},
        {"cancelled", Result::cancelled(), false, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.ok(), c.ok) << c.name;
        EXPECT_EQ(static_cast<bool>(c.result), c.ok) << c.name;
        EXPECT_EQ(c.result.wasCancelled(), c.cancelled) << c.name;
        EXPECT_EQ(c.result.reason(), c.reason) << c.name;
    }
}

TEST(ResultOf, SuccessCarriesTheValue)
{
    ResultOf<std::uint64_t> free = ResultOf<std::uint64_t>::success(4096);
    ASSERT_TRUE(free);
    EXPECT_EQ(free.value(), 4096u);
    EXPECT_TRUE(free.reason().empty());
    EXPECT_FALSE(free.wasCancelled());
    // value() of a non-const ResultOf refers to the stored value, so the write is seen by the next
    // read.
    free.value() = 1;
    EXPECT_EQ(free.value(), 1u);
}

TEST(ResultOf, FailureCarriesTheReasonAndNoValue)
{
    const ResultOf<std::string> failed = ResultOf<std::string>::failure("No such file or directory");
    EXPECT_FALSE(failed);
    EXPECT_FALSE(failed.wasCancelled());
    EXPECT_EQ(failed.reason(), "No such file or directory");
    // A missing value throws the exception of std::optional rather than giving an empty string
    // that could pass for a result.
    EXPECT_THROW(static_cast<void>(failed.value()), std::bad_optional_access);
}

TEST(ResultOf, PassesOnAnEarlierFailureOrCancellation)
{
    const ResultOf<int> failed = ResultOf<int>::from(Result::failure("The drive is busy."));
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.reason(), "The drive is busy.");

    const ResultOf<int> cancelled = ResultOf<int>::from(Result::cancelled());
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(cancelled.wasCancelled());

    // A success has no value to pass on: it cannot pose as one.
    const ResultOf<int> noValue = ResultOf<int>::from(Result::success());
    EXPECT_FALSE(noValue);
    EXPECT_FALSE(noValue.reason().empty());
}
