#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

#include <stdexcept>

// JSON in the tests writes URLs as "https:\/\/..." (valid JSON, and what PHP servers send):
// moc takes "//" inside a raw string for a comment and then misses the test class.
namespace velmio::test {

// One JSON value from its text; "undefined" stands for an absent key.
inline QJsonValue jsonValue(const QString& text) {
    if (text == u"undefined")
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::invalid_argument("bad JSON in test: " + text.toStdString());
    return doc.array().first();
}

inline QJsonObject jsonObject(const QString& text) {
    return jsonValue(text).toObject();
}

inline QJsonObject fixtureObject(const QString& name) {
    QFile file(qEnvironmentVariable("VELMIO_SOURCE_DIR") + "/tests/fixtures/models/" + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace velmio::test
