#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmio::devserver {

// One part of a multipart/form-data body.
struct FormPart {
    QString name;
    QString fileName;
    bool isFile = false;
    QByteArray contentType;
    QByteArray data;
};

// Splits a multipart/form-data body. Throws 422 when the content type names no boundary
// or the body does not follow it.
QList<FormPart> parseMultipart(const QByteArray& contentType, const QByteArray& body);

} // namespace velmio::devserver
