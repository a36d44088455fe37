#pragma once

#include <QString>

#include <stdexcept>

namespace velmio {

// A failure of the real-time connection (no greeting in time, service gone).
class RealtimeError : public std::runtime_error {
public:
    explicit RealtimeError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

} // namespace velmio
