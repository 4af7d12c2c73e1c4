/*
 * Makes chosen file calls fail, tear or throw on their way to an inner file system, and counts
 * them. A test arms a plan; a counted call then asks shouldFail, under one mutex, and on false
 * goes on to the inner layer. Opened files come back as WrappedFile, which asks the same layer, so
 * one plan and one set of counts cover calls on paths and on open files. A plan fires once.
 * FaultInjection shares one layer across the process, installs it on the first arming and restores
 * the earlier file system on reset.
 */
#include "support/FaultyFileSystem.h"

#include "linux/LocalFileSystem.h"
#include "linux/PosixErrors.h"

#include <cerrno>
#include <new>

namespace sonnelo::test {

namespace {

// Turns a kind into its slot in Plan::seen by counting shifts: Op::Sync is 8, three shifts from 1,
// so slot 3. Expects a single bit; a combination would give the slot of its highest one.
int indexOf(Op op)
{
    unsigned v = static_cast<unsigned>(op);
    int i = 0;
    while (v > 1) {
        v >>= 1;
        ++i;
    }
    return i;
}

bool endsWith(const std::string& text, const std::string& ending)
{
    // The length test must come first: without it the subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

// A file of the inner layer whose reads, writes, truncations and syncs pass the plan.
class FaultyFileSystem::WrappedFile final : public File {
public:
    WrappedFile(FaultyFileSystem& layer, std::unique_ptr<File> inner, std::string path)
        : m_layer(layer)
        , m_pInner(std::move(inner))
        , m_strPath(std::move(path))
    { }

    ResultOf<std::size_t> readAt(std::uint64_t offset, void* buffer, std::size_t count) override
    {
        Result failure = Result::success();
        if (m_layer.shouldFail(Op::Read, m_strPath, std::string(), failure))
            return ResultOf<std::size_t>::from(failure);
        return m_pInner->readAt(offset, buffer, count);
    }
    Result writeAt(std::uint64_t offset, const void* buffer, std::size_t count) override
    {
        Result failure = Result::success();
        bool torn = false;
        // Only this call passes torn, so a tearing plan that falls on a truncate, which also
        // counts as Op::Write, fails it without touching the file.
        if (!m_layer.shouldFail(Op::Write, m_strPath, std::string(), failure, &torn))
            return m_pInner->writeAt(offset, buffer, count);
        if (torn) {
            // shouldFail has set errno to the armed error; the inner write may change it, so it is
            // kept here and put back afterwards.
            const int err = errno;
            // Half is rounded down: of 7 bytes 3 land, of 1 byte none. If this write itself fails,
            // its own failure is returned in place of the armed one.
            const Result half = m_pInner->writeAt(offset, buffer, count / 2);
            if (!half)
                return half;
            errno = err;
        }
        return failure;
    }
    ResultOf<std::uint64_t> size() override { return m_pInner->size(); }
    Result truncate(std::uint64_t length) override
    {
        Result failure = Result::success();
        if (m_layer.shouldFail(Op::Write, m_strPath, std::string(), failure))
            return failure;
        return m_pInner->truncate(length);
    }
    Result syncData() override
    {
        Result failure = Result::success();
        if (m_layer.shouldFail(Op::Sync, m_strPath, std::string(), failure))
            return failure;
        return m_pInner->syncData();
    }
    Result sync() override
    {
        Result failure = Result::success();
        if (m_layer.shouldFail(Op::Sync, m_strPath, std::string(), failure))
            return failure;
        return m_pInner->sync();
    }
    ResultOf<std::uint32_t> permissions() override { return m_pInner->permissions(); }
    Result setPermissions(std::uint32_t permissions) override
    {
        return m_pInner->setPermissions(permissions);
    }
    Result close() override { return m_pInner->close(); }

private:
    FaultyFileSystem& m_layer;
    std::unique_ptr<File> m_pInner;
    std::string m_strPath;
};

FaultyFileSystem::FaultyFileSystem(FileSystem& inner)
    : m_inner(inner)
{ }

FaultyFileSystem::FaultyFileSystem()
    : FaultyFileSystem(LocalFileSystem::instance())
{ }

// Swaps in the whole plan, counts included, so callsSeen starts from zero again. Files already
// open meet the new plan too, since they ask the layer at each call.
void FaultyFileSystem::arm(Plan plan)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plan = std::move(plan);
}

void FaultyFileSystem::failNth(Op ops, int n, int error, const std::string& pathEnding)
{
    const Result failure = errnoFailure(error);
    failNth(ops, n, failure.kind(), failure.reason(), pathEnding);
    // The error number is stored only now because the overload arms a fresh plan whose error is 0.
    // The lock is taken after that call, not before it, since arm locks the same non-recursive
    // mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_plan.error = error;
}

void FaultyFileSystem::failNth(Op ops, int n, ErrorKind kind, const std::string& reason,
                               const std::string& pathEnding)
{
    Plan plan;
    plan.ops = static_cast<unsigned>(ops);
    plan.nth = n;
    plan.kind = kind;
    plan.reason = reason;
    plan.pathEnding = pathEnding;
    arm(std::move(plan));
}

void FaultyFileSystem::tearNthWrite(int n, int error)
{
    const Result failure = errnoFailure(error);
    Plan plan;
    plan.ops = static_cast<unsigned>(Op::Write);
    plan.nth = n;
    plan.error = error;
    plan.kind = failure.kind();
    plan.reason = failure.reason();
    plan.tear = true;
    arm(std::move(plan));
}

// Kind, reason and error keep their defaults: shouldFail throws before it would read them.
void FaultyFileSystem::throwNth(Op ops, int n, const std::string& pathEnding)
{
    Plan plan;
    plan.ops = static_cast<unsigned>(ops);
    plan.nth = n;
    plan.pathEnding = pathEnding;
    plan.throwFlg = true;
    arm(std::move(plan));
}

void FaultyFileSystem::reset()
{
    arm(Plan());
}

int FaultyFileSystem::callsSeen(Op ops) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int total = 0;
    // Bit i of ops selects slot i, the numbering indexOf gives: Read | Write is 6, bits 1 and 2,
    // so seen[1] + seen[2].
    for (int i = 0; i < 6; ++i)
        if (static_cast<unsigned>(ops) & (1u << i))
            total += m_plan.seen[i];
    return total;
}

// Decides the fate of one call: filter by path, count it, check its kind, count down to the armed
// call, then fail or throw. A false answer leaves failure, torn and errno as they were.
bool FaultyFileSystem::shouldFail(Op op, const std::string& path, const std::string& otherPath,
                                  Result& failure, bool* torn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Plan& plan = m_plan;
    // Calls with one path give an empty otherPath, which cannot match a non-empty ending. A rename
    // with both names matching still counts once.
    if (!plan.pathEnding.empty() && !endsWith(path, plan.pathEnding) && !endsWith(otherPath, plan.pathEnding))
        return false;
    // Counted before the kind is checked, so callsSeen also answers for kinds that are not armed.
    ++plan.seen[indexOf(op)];
    if ((plan.ops & static_cast<unsigned>(op)) == 0 || plan.nth <= 0)
        return false;
    // With n = 3 the matching calls take nth to 2, 1 and 0, and the third fails. At 0 the test
    // above lets later calls through.
    if (--plan.nth != 0)
        return false;
    if (plan.throwFlg)
        throw std::bad_alloc();  // the lock is released on the way out
    if (torn != nullptr)
        *torn = plan.tear;
    failure = Result::failure(plan.kind, plan.reason);
    if (plan.error != 0)
        errno = plan.error;
    return true;
}

ResultOf<std::unique_ptr<File>> FaultyFileSystem::wrap(ResultOf<std::unique_ptr<File>> opened,
                                                       const std::string& path)
{
    if (!opened)
        return opened;
    return ResultOf<std::unique_ptr<File>>::success(
        std::make_unique<WrappedFile>(*this, std::move(opened.value()), path));
}

ResultOf<std::unique_ptr<File>> FaultyFileSystem::openFile(const std::string& path, OpenMode mode,
                                                           Links links)
{
    Result failure = Result::success();
    if (shouldFail(Op::Open, path, std::string(), failure))
        return ResultOf<std::unique_ptr<File>>::from(failure);
    return wrap(m_inner.openFile(path, mode, links), path);
}

ResultOf<std::unique_ptr<File>> FaultyFileSystem::createFile(const std::string& path)
{
    Result failure = Result::success();
    if (shouldFail(Op::Open, path, std::string(), failure))
        return ResultOf<std::unique_ptr<File>>::from(failure);
    return wrap(m_inner.createFile(path), path);
}

ResultOf<std::unique_ptr<FileLock>> FaultyFileSystem::tryLock(const std::string& path, LockMode mode)
{
    Result failure = Result::success();
    if (shouldFail(Op::Open, path, std::string(), failure))
        return ResultOf<std::unique_ptr<FileLock>>::from(failure);
    return m_inner.tryLock(path, mode);
}

Result FaultyFileSystem::rename(const std::string& from, const std::string& to)
{
    Result failure = Result::success();
    if (shouldFail(Op::Rename, from, to, failure))
        return failure;
    return m_inner.rename(from, to);
}

Result FaultyFileSystem::renameNoReplace(const std::string& from, const std::string& to)
{
    Result failure = Result::success();
    if (shouldFail(Op::Rename, from, to, failure))
        return failure;
    return m_inner.renameNoReplace(from, to);
}

Result FaultyFileSystem::syncFolder(const std::string& path)
{
    Result failure = Result::success();
    if (shouldFail(Op::Sync, path, std::string(), failure))
        return failure;
    return m_inner.syncFolder(path);
}

Result FaultyFileSystem::removeFile(const std::string& path)
{
    Result failure = Result::success();
    if (shouldFail(Op::Unlink, path, std::string(), failure))
        return failure;
    return m_inner.removeFile(path);
}

Result FaultyFileSystem::removeFolder(const std::string& path)
{
    Result failure = Result::success();
    if (shouldFail(Op::Unlink, path, std::string(), failure))
        return failure;
    return m_inner.removeFolder(path);
}

// ---- The process-wide layer ----

namespace {

// What was installed before the faulty layer, while it is installed.
FileSystem* s_pBefore = nullptr;
bool s_installedFlg = false;

void install()
{
    // Arming again must not save a second time: the current file system would then be the faulty
    // layer itself, and reset would put that back.
    if (s_installedFlg)
        return;
    s_pBefore = FileSystem::setCurrent(&FaultInjection::layer());
    s_installedFlg = true;
}

}  // namespace

FaultyFileSystem& FaultInjection::layer()
{
    static FaultyFileSystem s_layer;
    return s_layer;
}

void FaultInjection::failNth(Op ops, int n, int error, const std::string& pathEnding)
{
    layer().failNth(ops, n, error, pathEnding);
    install();
}

void FaultInjection::tearNthWrite(int n, int error)
{
    layer().tearNthWrite(n, error);
    install();
}

void FaultInjection::throwNth(Op ops, int n, const std::string& pathEnding)
{
    layer().throwNth(ops, n, pathEnding);
    install();
}

void FaultInjection::reset()
{
    // Done even when nothing is installed, since the layer can also be armed directly through
    // layer(). Files still open through it pass their calls straight on from here.
    layer().reset();
    if (!s_installedFlg)
        return;
    FileSystem::setCurrent(s_pBefore);
    s_pBefore = nullptr;
    s_installedFlg = false;
}

int FaultInjection::callsSeen(Op ops)
{
    return layer().callsSeen(ops);
}

}  // namespace sonnelo::test
