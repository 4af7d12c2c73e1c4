#pragma once

#include "support/ForwardingFileSystem.h"

#include <mutex>
#include <string>

// The file layer with faults: a test makes the Nth call of a kind fail with a chosen
// error, or tears it (a write that lands half of its bytes, then fails), and counts the
// calls of each kind on the way.
namespace sonnelo::test {

// The kinds of calls a fault can be armed on, and what each counts:
//   Open    openFile, createFile, tryLock (each opens the file)
//   Read    File::readAt
//   Write   File::writeAt, File::truncate
//   Sync    File::sync, File::syncData, syncFolder
//   Rename  rename, renameNoReplace
//   Unlink  removeFile, removeFolder
// Listings, stat, makeFolder, size, permissions and close are passed on uncounted.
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

// Passes every call to an inner file system and wraps every file it opens or creates,
// so the calls on a file count too. A file opened before, or elsewhere, is not seen.
// Files it hands out must not outlive it.
class FaultyFileSystem : public ForwardingFileSystem {
public:
    explicit FaultyFileSystem(FileSystem& inner);
    FaultyFileSystem();  // on LocalFileSystem::instance()

    // From now on the nth (1-based) call of any kind in ops fails, with the kind and the
    // system's words of the error number (ENOSPC: NoSpace, "No space left on device"),
    // or with the kind and reason given. n = 0 only counts. A failure armed with an
    // error number leaves errno set to it, as the local layer's failures do (code that
    // still reads errno after a failed call sees the same). With pathEnding, only calls
    // that name a path ending so (a file: the path it was opened with; a rename: either
    // name) count towards n and callsSeen.
    void failNth(Op ops, int n, int error, const std::string& pathEnding = "");
    void failNth(Op ops, int n, ErrorKind kind, const std::string& reason,
                 const std::string& pathEnding = "");
    // From now on the nth write lands the first half of its bytes, then fails.
    void tearNthWrite(int n, int error);
    // From now on the nth call of any kind in ops throws std::bad_alloc, as a call that
    // needs memory does when there is none left.
    void throwNth(Op ops, int n, const std::string& pathEnding = "");
    // Passes everything on again and forgets the counts.
    void reset();
    // Calls of the kinds in ops seen since the last failNth or tearNthWrite.
    int callsSeen(Op ops) const;

    ResultOf<std::unique_ptr<File>> openFile(const std::string& path, OpenMode mode,
                                             Links links = Links::Follow) override;
    ResultOf<std::unique_ptr<File>> createFile(const std::string& path) override;
    ResultOf<std::unique_ptr<FileLock>> tryLock(const std::string& path, LockMode mode) override;
    Result rename(const std::string& from, const std::string& to) override;
    Result renameNoReplace(const std::string& from, const std::string& to) override;
    Result syncFolder(const std::string& path) override;
    Result removeFile(const std::string& path) override;
    Result removeFolder(const std::string& path) override;

protected:
    FileSystem& target() const override { return m_inner; }

private:
    class WrappedFile;

    struct Plan {
        unsigned ops = 0;
        int nth = 0;
        int error = 0;  // errno of the failure, 0 when armed with a kind
        ErrorKind kind = ErrorKind::Other;
        std::string reason;
        std::string pathEnding;
        bool tear = false;
        bool throwFlg = false;  // the failure is a std::bad_alloc thrown
        int seen[6] = {};
    };
    void arm(Plan plan);
    // True when this call is to fail (failure is then set); torn tells a write to land
    // half its bytes first.
    bool shouldFail(Op op, const std::string& path, const std::string& otherPath, Result& failure,
                    bool* torn = nullptr);
    ResultOf<std::unique_ptr<File>> wrap(ResultOf<std::unique_ptr<File>> opened, const std::string& path);

    FileSystem& m_inner;
    mutable std::mutex m_mutex;
    Plan m_plan;
};

// The process-wide faulty layer, for tests: arming it installs it as
// FileSystem::current() (over the local file system), reset puts back what was there.
// A job handed a test fixture's file system meets it too (see RefusingFileSystem).
class FaultInjection {
public:
    static void failNth(Op ops, int n, int error, const std::string& pathEnding = "");
    static void tearNthWrite(int n, int error);
    static void throwNth(Op ops, int n, const std::string& pathEnding = "");
    static void reset();
    static int callsSeen(Op ops);
    static FaultyFileSystem& layer();
};

// Arms the faulty layer for one scope and takes it away at the end, also when a test
// fails.
class ScopedFault {
public:
    ScopedFault(Op ops, int n, int error, const std::string& pathEnding = "")
    {
        FaultInjection::failNth(ops, n, error, pathEnding);
    }
    ~ScopedFault() { FaultInjection::reset(); }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
};

}  // namespace sonnelo::test
