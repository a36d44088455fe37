#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velmio {

// The text of a failure, for logs and for "エラー: " lines.
QString describeError(const std::exception_ptr& error);

// The state of an asynchronous value: loading, data or error. Loading keeps the last
// value (and the last error) so a list does not vanish while it reloads; an error keeps
// the last value too.
template <typename T> class AsyncValue {
public:
    AsyncValue() = default;

    static AsyncValue data(T value) {
        AsyncValue v;
        v.m_value = std::move(value);
        v.m_loading = false;
        return v;
    }

    // The same value, loading again.
    AsyncValue reloading() const {
        AsyncValue v = *this;
        v.m_loading = true;
        return v;
    }

    // A failure, keeping the last value.
    AsyncValue failed(std::exception_ptr error) const {
        AsyncValue v = *this;
        v.m_loading = false;
        v.m_error = std::move(error);
        return v;
    }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return static_cast<bool>(m_error); }

    // The last known value: current, or previous while reloading or after an error.
    const std::optional<T>& value() const { return m_value; }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

    std::exception_ptr error() const { return m_error; }
    QString errorText() const { return m_error ? describeError(m_error) : QString(); }

    // The settled value; rethrows the error. Not for a loading value.
    T require() const {
        if (m_error)
            std::rethrow_exception(m_error);
        if (!m_value)
            throw std::logic_error("asynchronous value is still loading");
        return *m_value;
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_loading = true;
};

} // namespace velmio
