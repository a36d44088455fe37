#pragma once

#include <QJsonObject>

namespace velmio::devserver {

// Leaves out keys whose value is null: the client reads most texts as "text or absent",
// so an absent key is the safe way to say "none".
inline QJsonObject withoutNulls(QJsonObject object) {
    for (auto it = object.begin(); it != object.end();) {
        if (it.value().isNull())
            it = object.erase(it);
        else
            ++it;
    }
    return object;
}

} // namespace velmio::devserver
