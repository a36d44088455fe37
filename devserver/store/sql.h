#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace velmio::devserver {

// Prepared statements only: every value goes in as a bound parameter, never into the text.
class Sql {
public:
    explicit Sql(QSqlDatabase db)
        : db_(std::move(db)) {}

    QSqlQuery exec(const QString& statement, const QVariantList& values = {}) const;
    std::optional<QSqlRecord> one(const QString& statement, const QVariantList& values = {}) const;
    QVariant scalar(const QString& statement, const QVariantList& values = {}) const;
    qint64 insert(const QString& statement, const QVariantList& values = {}) const;
    // Runs statements without parameters, in order (migrations).
    void statements(const QStringList& statements) const;

    QSqlDatabase& database() { return db_; }

private:
    QSqlDatabase db_;
};

// NULL for an empty text, so optional columns stay NULL.
QVariant nullIfEmpty(const QString& text);
QVariant nullIfZero(qint64 value);

} // namespace velmio::devserver
