#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace zv {

// The error of an operation that failed: a text for people, never holding the user's content.
struct Failure
{
    QString error;
};

// What an operation that can fail gives back: its value, or the text that says why it failed.
// `return value;` succeeds; `return Failure {text};` fails.
template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    { }
    Result(Failure failure)
        : m_state(std::in_place_index<1>, std::move(failure.error))
    { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    // Only when not ok().
    const QString& error() const { return std::get<1>(m_state); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, QString> m_state;
};

// An operation that gives nothing back but can fail.
template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure)
        : m_error(std::move(failure.error))
    { }

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    // Only when not ok().
    const QString& error() const { return *m_error; }

private:
    std::optional<QString> m_error;
};

} // namespace zv
