#pragma once

#include <QtGlobal>

namespace velmio::devserver {

// The memory that request bodies being read may take together, over all connections: a
// body is read only once its bytes are reserved here, and gives them back when its request
// is answered or its connection ends.
class BodyBudget {
public:
    explicit BodyBudget(qint64 limit)
        : limit_(limit) {}

    bool reserve(qint64 bytes) {
        if (bytes > limit_ - used_)
            return false;
        used_ += bytes;
        return true;
    }
    void release(qint64 bytes) { used_ -= bytes; }
    qint64 limit() const { return limit_; }
    qint64 used() const { return used_; }

private:
    qint64 limit_;
    qint64 used_ = 0;
};

} // namespace velmio::devserver
