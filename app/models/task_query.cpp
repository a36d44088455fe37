/*
 * Writes a task list's selector as JSON; equality and hashing are defined in the header.
 */
#include "models/task_query.h"

namespace velmio {

using namespace Qt::Literals::StringLiterals;

QJsonObject TaskQuery::toJson() const {
    return QJsonObject{{"roomId"_L1, roomId}, {"status"_L1, status}};
}

} // namespace velmio
