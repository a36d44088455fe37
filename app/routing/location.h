#pragma once

#include <QString>
#include <QUrlQuery>

namespace velmio {

// A place in the program: a path with an optional query ("/rooms/12?message_id=340").
struct Location {
    QString path;
    QUrlQuery query;

    // An empty text is "/"; everything after the first "?" is the query.
    static Location parse(const QString& text);
    QString toString() const;
};

} // namespace velmio
