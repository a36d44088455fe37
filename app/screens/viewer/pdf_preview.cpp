/*
 * Logs a preview's error under the PdfPreview tag, then returns it behind a fixed user-facing
 * lead-in.
 */
#include "screens/viewer/pdf_preview.h"

#include "core/log.h"

namespace velmio {

QString PdfPreview::failureText(const QString& error) {
    LogTag("[PdfPreview]")(QStringLiteral("error: ") + error);
    return QStringLiteral("PDF を 表示できません: ") + error;
}

} // namespace velmio
