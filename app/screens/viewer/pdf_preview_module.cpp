#include "screens/viewer/pdf_preview_module.h"

#include "screens/viewer/pdf_preview_unavailable.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace velmio {

namespace {

constexpr char moduleFileName[] = "libAppPdf.so";
constexpr char entryName[] = "velmio_pdf_preview_create";

} // namespace

const PdfPreviewModule& PdfPreviewModule::shared() {
    static const PdfPreviewModule module(besideLibrary());
    return module;
}

QString PdfPreviewModule::besideLibrary() {
    // Installed, the module lies beside libApp (lib/); in the build tree too.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PdfPreviewModule::besideLibrary), &info) == 0 ||
        !info.dli_fname)
        return QString::fromLatin1(moduleFileName);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/') +
           QLatin1String(moduleFileName);
}

PdfPreviewModule::PdfPreviewModule(const QString& filePath)
    : m_library(filePath) {
    // Checked first: for a missing file the loader's error names the last of the variants it
    // tried, not the file.
    if (!QFileInfo::exists(filePath)) {
        m_error = QStringLiteral("PDF の表示モジュールが ありません (%1)").arg(filePath);
        return;
    }
    if (!m_library.load()) {
        m_error = QStringLiteral("PDF の表示モジュールを 読み込めません (%1)")
                      .arg(m_library.errorString());
        return;
    }
    m_factory = reinterpret_cast<Factory>(m_library.resolve(entryName));
    if (!m_factory)
        m_error = QStringLiteral("PDF の表示モジュールが 不完全です (%1 に %2 がありません)")
                      .arg(filePath, QLatin1String(entryName));
}

PdfPreview* PdfPreviewModule::create(const QString& path, QWidget* parent) const {
    if (!m_factory)
        return new PdfPreviewUnavailable(m_error, parent);
    return m_factory(path, parent);
}

} // namespace velmio
