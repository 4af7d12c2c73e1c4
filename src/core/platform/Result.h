#pragma once

#include <optional>
#include <string>
#include <utility>

namespace sonnelo {

// How a call to the outside world ended: it succeeded, it failed with the system's
// reason (for instance "Permission denied"), the words the user is shown, or it was
// stopped because the caller asked it to (a cancelled burn), which is no failure to
// report. [[nodiscard]]: a failure nobody looks at is a failure the user never hears of.
class [[nodiscard]] Result {
public:
    static Result success() { return Result(State::Succeeded, std::string()); }
    static Result failure(std::string reason) { return Result(State::Failed, std::move(reason)); }
    static Result cancelled() { return Result(State::Cancelled, std::string()); }

    bool ok() const { return m_state == State::Succeeded; }
    explicit operator bool() const { return ok(); }
    bool wasCancelled() const { return m_state == State::Cancelled; }
    // Why it failed; empty unless it failed.
    const std::string& reason() const { return m_strReason; }

private:
    enum class State { Succeeded, Failed, Cancelled };

    Result(State state, std::string reason)
        : m_state(state)
        , m_strReason(std::move(reason))
    { }

    State m_state;
    std::string m_strReason;
};

// A Result that carries the value a successful call gives.
template <class T> class [[nodiscard]] ResultOf {
public:
    static ResultOf success(T value) { return ResultOf(std::move(value)); }
    static ResultOf failure(std::string reason) { return ResultOf(Result::failure(std::move(reason))); }
    // The failure (or cancellation) of an earlier step, passed on.
    static ResultOf from(Result notOk) { return ResultOf(std::move(notOk)); }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    bool wasCancelled() const { return m_result.wasCancelled(); }
    const std::string& reason() const { return m_result.reason(); }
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
