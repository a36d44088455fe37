/*
 * A thin layer over QSqlQuery on one connection. exec prepares the statement, binds values by
 * position, runs it, and throws StoreError on any failure. one, scalar and insert all build on
 * exec, while statements runs plain text for migrations.
 */
#include "store/sql.h"

#include "store/store_error.h"

#include <QSqlError>

namespace velmio::devserver {

QSqlQuery Sql::exec(const QString& statement, const QVariantList& values) const {
    QSqlQuery query(db_);
    // Rows are read once, in order, with next(), which is all that callers here do.
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw StoreError(QStringLiteral("prepare failed: ") + query.lastError().text());
    // Values bind in list order to the ? placeholders, so the list must follow the placeholders in
    // the text.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw StoreError(QStringLiteral("statement failed: ") + query.lastError().text());
    return query;
}

std::optional<QSqlRecord> Sql::one(const QString& statement, const QVariantList& values) const {
    QSqlQuery query = exec(statement, values);
    if (!query.next())
        return std::nullopt;
    return query.record();
}

QVariant Sql::scalar(const QString& statement, const QVariantList& values) const {
    QSqlQuery query = exec(statement, values);
    // With no row this gives an invalid QVariant, and callers' toLongLong turns that into 0.
    return query.next() ? query.value(0) : QVariant();
}

qint64 Sql::insert(const QString& statement, const QVariantList& values) const {
    return exec(statement, values).lastInsertId().toLongLong();
}

void Sql::statements(const QStringList& statements) const {
    for (const QString& part : statements) {
        QSqlQuery query(db_);
        // Each string is run as it is, with no prepare or bound values, so it must hold one whole
        // statement.
        if (!query.exec(part))
            throw StoreError(QStringLiteral("migration failed: ") + query.lastError().text());
    }
}

QVariant nullIfEmpty(const QString& text) {
    // The null carries a type, so the driver binds a NULL of that type.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant nullIfZero(qint64 value) {
    return value == 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(value);
}

} // namespace velmio::devserver
