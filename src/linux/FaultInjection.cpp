/*
 * Counts file operations and makes a chosen one fail. failNth() or tearNthWrite() replaces the
 * whole plan and raises the armed flag, Check() counts down on matching calls, and reset() clears
 * both; one mutex guards the plan.
 */
#include "linux/FaultInjection.h"

#include <cerrno>
#include <mutex>

namespace sonnelo::fileio {

namespace {

struct FaultPlan {
    unsigned ops = 0;
    int nth = 0;
    int error = 0;
    bool tear = false;
    int seen[6] = {};
};

std::mutex& PlanMutex()
{
    static std::mutex mutex;
    return mutex;
}

FaultPlan& Plan()
{
    static FaultPlan plan;
    return plan;
}

int BitIndex(Op op)
{
    // Finds the position of the single set bit, the index into seen: Sync is 8, so 3.
    unsigned v = static_cast<unsigned>(op);
    int i = 0;
    while (v > 1) {
        v >>= 1;
        ++i;
    }
    return i;
}

}  // namespace

std::atomic<bool> FaultInjection::s_armedFlg{false};

void FaultInjection::failNth(Op ops, int n, int error)
{
    std::lock_guard<std::mutex> lock(PlanMutex());
    Plan() = FaultPlan{static_cast<unsigned>(ops), n, error, false, {}};
    s_armedFlg.store(true);
}

void FaultInjection::tearNthWrite(int n, int error)
{
    std::lock_guard<std::mutex> lock(PlanMutex());
    Plan() = FaultPlan{static_cast<unsigned>(Op::Write), n, error, true, {}};
    s_armedFlg.store(true);
}

void FaultInjection::reset()
{
    std::lock_guard<std::mutex> lock(PlanMutex());
    s_armedFlg.store(false);
    Plan() = FaultPlan{};
}

int FaultInjection::callsSeen(Op ops)
{
    std::lock_guard<std::mutex> lock(PlanMutex());
    int total = 0;
    for (int i = 0; i < 6; ++i)
        if (static_cast<unsigned>(ops) & (1u << i))
            total += Plan().seen[i];
    return total;
}

bool FaultInjection::Check(Op op, bool* torn)
{
    std::lock_guard<std::mutex> lock(PlanMutex());
    FaultPlan& plan = Plan();
    // Counted before the filter below, so callsSeen() also covers kinds that are not meant to
    // fail.
    ++plan.seen[BitIndex(op)];
    if ((plan.ops & static_cast<unsigned>(op)) == 0 || plan.nth <= 0)
        return false;
    // With nth at 2 the first match leaves 1 and passes, the second reaches 0 and fails; after
    // that the nth <= 0 test lets further calls through.
    if (--plan.nth != 0)
        return false;
    if (torn != nullptr)
        *torn = plan.tear;
    errno = plan.error;
    return true;
}

}  // namespace sonnelo::fileio
