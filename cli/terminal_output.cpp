#include "terminal_output.h"

#include "core/log_text.h"

#include <QStringList>

#include <cstdio>

namespace velmio::cli {

namespace {

void write(FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void printJson(const QJsonDocument& document, QJsonDocument::JsonFormat format) {
    // Qt escapes C0 controls itself; the others can only stand inside strings, where a
    // "\u" escape means the same character.
    const QString text = QString::fromUtf8(document.toJson(format)).trimmed();
    write(stdout, logtext::escapeControls(text, logtext::Escapes::Json).toUtf8() + '\n');
}

void printError(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = logtext::escapeControls(line);
    write(stderr, lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

} // namespace velmio::cli
