#pragma once

#include <optional>
#include <string>
#include <utility>

namespace sonnelo {

// What kind of failure a call met, so callers decide on the kind and never on the words.
enum class ErrorKind {
    None,            // no failure
    Missing,         // the path, or a folder on the way, does not exist
    Exists,          // something already has the name
    NoSpace,         // the volume is full (or the user's quota is)
    ReadOnly,        // the volume is mounted read-only
    Permission,      // the system refuses access
    NotRegularFile,  // a folder, FIFO, device or socket where a file was wanted
    Link,            // a symbolic link where none is followed
    NameTooLong,     // a name or path longer than the file system takes
    Gone,            // the volume went away: unplugged or unmounted
    Io,              // the device failed to read or write
    OutOfMemory,
    Busy,            // locked or in use by another program
    Other,
};

// The words for a kind, for messages that have no system text of their own.
inline const char* errorKindText(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::None:
        return "no error";
    case ErrorKind::Missing:
        return "No such file or directory";
    case ErrorKind::Exists:
        return "File exists";
    case ErrorKind::NoSpace:
        return "No space left on device";
    case ErrorKind::ReadOnly:
        return "Read-only file system";
    case ErrorKind::Permission:
        return "Permission denied";
    case ErrorKind::NotRegularFile:
        return "not a regular file";
    case ErrorKind::Link:
        return "a symbolic link";
    case ErrorKind::NameTooLong:
        return "File name too long";
    case ErrorKind::Gone:
        return "the volume went away: unplugged or unmounted";
    case ErrorKind::Io:
        return "Input/output error";
    case ErrorKind::OutOfMemory:
        return "out of memory";
    case ErrorKind::Busy:
        return "in use by another program";
    case ErrorKind::Other:
        break;
    }
    return "failed";
}

// How a call to the outside world ended: it succeeded, it failed with the system's
// reason (for instance "Permission denied"), the words the user is shown, or it was
// stopped because the caller asked it to (a cancelled burn), which is no failure to
// report. [[nodiscard]]: a failure nobody looks at is a failure the user never hears of.
class [[nodiscard]] Result {
public:
    static Result success() { return Result(State::Succeeded, std::string()); }
    static Result failure(std::string reason) { return Result(State::Failed, std::move(reason)); }
    static Result failure(ErrorKind kind, std::string reason)
    {
        Result r(State::Failed, std::move(reason));
        r.m_kind = kind == ErrorKind::None ? ErrorKind::Other : kind;
        return r;
    }
    static Result cancelled() { return Result(State::Cancelled, std::string()); }

    bool ok() const { return m_state == State::Succeeded; }
    explicit operator bool() const { return ok(); }
    bool wasCancelled() const { return m_state == State::Cancelled; }
    // Why it failed; empty unless it failed.
    const std::string& reason() const { return m_strReason; }
    // None unless it failed; Other for a failure of no particular kind.
    ErrorKind kind() const { return m_kind; }

private:
    enum class State { Succeeded, Failed, Cancelled };

    Result(State state, std::string reason)
        : m_state(state)
        , m_strReason(std::move(reason))
        , m_kind(state == State::Failed ? ErrorKind::Other : ErrorKind::None)
    { }

    State m_state;
    std::string m_strReason;
    ErrorKind m_kind;
};

// A Result that carries the value a successful call gives.
template <class T> class [[nodiscard]] ResultOf {
public:
    static ResultOf success(T value) { return ResultOf(std::move(value)); }
    static ResultOf failure(std::string reason) { return ResultOf(Result::failure(std::move(reason))); }
    static ResultOf failure(ErrorKind kind, std::string reason)
    {
        return ResultOf(Result::failure(kind, std::move(reason)));
    }
    // The failure (or cancellation) of an earlier step, passed on.
    static ResultOf from(Result notOk) { return ResultOf(std::move(notOk)); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    bool wasCancelled() const { return m_result.wasCancelled(); }
    const std::string& reason() const { return m_result.reason(); }
    ErrorKind kind() const { return m_result.kind(); }
    // The outcome without its value, to pass a failure on.
    const Result& result() const { return m_result; }
    // Without its value the call failed; asking for it then throws std::bad_optional_access.
    const T& value() const { return m_value.value(); }
    T& value() { return m_value.value(); }

private:
    explicit ResultOf(T value)
        : m_result(Result::success())
        , m_value(std::move(value))
    { }
    explicit ResultOf(Result notOk)
        : m_result(notOk.ok() ? Result::failure("No value was given.") : std::move(notOk))
    { }

    Result m_result;
    std::optional<T> m_value;
};

}  // namespace sonnelo
