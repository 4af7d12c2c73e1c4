#pragma once

#include <atomic>

// A test seam in the file layer: makes the Nth call of a kind fail with a chosen errno,
// or tears it (a write that lands half of its bytes, then fails). Process-wide and off
// by default; when off, each call costs one relaxed atomic load.
namespace sonnelo::fileio {

enum class Op : unsigned {
    Open = 1,
    Read = 2,
    Write = 4,
    Sync = 8,
    Rename = 16,
    Unlink = 32,
};

constexpr Op operator|(Op a, Op b)
{
    return static_cast<Op>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

class FaultInjection {
public:
    // The nth (1-based) call of any kind in ops from now on fails with error.
    static void failNth(Op ops, int n, int error);
    // The nth write from now on writes the first half of its bytes, then fails.
    static void tearNthWrite(int n, int error);
    static void reset();
    // How many calls of the kinds in ops passed the seam while it was armed.
    static int callsSeen(Op ops);

    // For the file layer: true when this call is to fail (errno is then set); torn tells
    // a write to land half its bytes first.
    static bool shouldFail(Op op, bool* torn = nullptr)
    {
        if (!s_armedFlg.load(std::memory_order_relaxed))
            return false;
        return Check(op, torn);
    }

private:
    static bool Check(Op op, bool* torn);
    static std::atomic<bool> s_armedFlg;
};

// Arms the seam for one scope and disarms it at the end, also when a test fails.
class ScopedFault {
public:
    ScopedFault(Op ops, int n, int error) { FaultInjection::failNth(ops, n, error); }
    ~ScopedFault() { FaultInjection::reset(); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
};

}  // namespace sonnelo::fileio
