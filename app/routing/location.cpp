#include "routing/location.h"

namespace velmio {

Location Location::parse(const QString& text) {
    Location location;
    const qsizetype mark = text.indexOf(QLatin1Char('?'));
    location.path = mark < 0 ? text : text.left(mark);
    if (mark >= 0)
        location.query = QUrlQuery(text.mid(mark + 1));
    if (location.path.isEmpty())
        location.path = QStringLiteral("/");
    return location;
}

QString Location::toString() const {
    const QString q = query.toString(QUrl::FullyEncoded);
    return q.isEmpty() ? path : path + QLatin1Char('?') + q;
}

} // namespace velmio
