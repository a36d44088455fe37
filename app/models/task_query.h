#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

namespace velmio {

// Selects one task list: a room and a status filter. Equal queries share one list.
struct TaskQuery {
    qint64 roomId = 0;
    QString status = QStringLiteral("open");

    friend bool operator==(const TaskQuery&, const TaskQuery&) = default;

    QJsonObject toJson() const;
};

inline size_t qHash(const TaskQuery& query, size_t seed = 0) noexcept {
    return qHashMulti(seed, query.roomId, query.status);
}

} // namespace velmio

template <> struct std::hash<velmio::TaskQuery> {
    size_t operator()(const velmio::TaskQuery& query) const noexcept {
        return velmio::qHash(query);
    }
};
