#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace velmio {

// A server answer that a record cannot be built from. `key()` is the JSON key at fault;
// `path()` locates it from the outermost record ("messages[3].attachments[0].path").
class ParseError : public std::exception {
public:
    ParseError(QString key, QString reason)
        : m_key(std::move(key))
        , m_path(m_key)
        , m_reason(std::move(reason)) {
        updateWhat();
    }

    const QString& key() const noexcept { return m_key; }
    const QString& path() const noexcept { return m_path; }
    const QString& reason() const noexcept { return m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }

    // The same error seen from the record that holds the failing one: `outer` is its key
    // there, such as "room" or "messages[3]".
    ParseError within(const QString& outer) const {
        ParseError wrapped = *this;
        if (m_path.isEmpty()) {
            // The holder names the failing element itself ("partners[1]").
            wrapped.m_key = outer;
            wrapped.m_path = outer;
        } else {
            wrapped.m_path = outer + QLatin1Char('.') + m_path;
        }
        wrapped.updateWhat();
        return wrapped;
    }

private:
    void updateWhat() { m_what = (m_path + QStringLiteral(": ") + m_reason).toUtf8(); }

    QString m_key;
    QString m_path;
    QString m_reason;
    QByteArray m_what;
};

} // namespace velmio
