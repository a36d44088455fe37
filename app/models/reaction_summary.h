#pragma once

#include <QJsonObject>
#include <QString>

namespace velmio {

// How many reacted to a message with one emoji (not who).
struct ReactionSummary {
    QString emoji;
    qint64 count = 0;

    static ReactionSummary fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace velmio
