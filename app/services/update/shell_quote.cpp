/*
 * Wraps text in single quotes for a POSIX shell, so it's becomes 'it'\''s and an empty string
 * becomes ''.
 */
#include "services/update/shell_quote.h"

namespace velmio {

QString shellQuote(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace velmio
