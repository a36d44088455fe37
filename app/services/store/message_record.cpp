/*
 * Converts a message's camel-case JSON to the server's snake-case names by rewriting object keys
 * at every depth, leaving values untouched.
 */
#include "services/store/message_record.h"

#include <QJsonArray>

namespace velmio {

namespace {

// "chatRoomId" → "chat_room_id".
QString snakeCase(const QString& name) {
    QString snake;
    snake.reserve(name.size() + 4);
    for (const QChar c : name) {
        // Each capital becomes an underscore plus its lower case: "fooBar" gives "foo_bar".
        if (c.isUpper()) {
            snake += QLatin1Char('_');
            snake += c.toLower();
        } else {
            snake += c;
        }
    }
    return snake;
}

QJsonValue withSnakeKeys(const QJsonValue& value) {
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& item : value.toArray())
            array.append(withSnakeKeys(item));
        return array;
    }
    // Strings, numbers and other scalars come back as they are; only keys are renamed.
    if (!value.isObject())
        return value;
    QJsonObject object;
    const QJsonObject source = value.toObject();
    for (auto it = source.begin(); it != source.end(); ++it)
        object.insert(snakeCase(it.key()), withSnakeKeys(it.value()));
    return object;
}

} // namespace

QJsonObject messageRecord(const ChatMessage& message) {
    return withSnakeKeys(message.toJson()).toObject();
}

} // namespace velmio
