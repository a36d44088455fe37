#pragma once

#include <QString>

#include <stdexcept>

namespace velmio::devserver {

// A statement that SQLite refused; the request ends with 500 and its transaction is undone.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

} // namespace velmio::devserver
