/*
 * Opens an attachment in an overlay that covers the caller's top-level window: loading page first,
 * then a preview or an error, with saving to a downloads folder. `show` builds the viewer and
 * calls `start`, which either finishes at once from the cache or wires an `AttachmentDownload` to
 * `onLoaded` and `onFailed`. The body is a `QStackedLayout` of the loading page, the error label
 * and, once loaded, the preview. While open, the viewer hides the window's other visible direct
 * children and follows the window's resizes through an event filter. Closing through `closeViewer`
 * or `closeEvent` shows those children again, and `closeViewer` also cancels the download and
 * returns focus.
 */
#include "screens/viewer/attachment_viewer.h"

#include "container/provider_container.h"
#include "providers/service_providers.h"
#include "screens/viewer/image_preview.h"
#include "screens/viewer/pdf_preview.h"
#include "screens/viewer/pdf_preview_module.h"
#include "screens/viewer/text_preview.h"
#include "services/auth/token_storage.h"
#include "services/media/attachment_cache.h"
#include "services/media/attachment_download.h"
#include "services/media/file_revealer.h"
#include "services/media/save_to_folder.h"
#include "theme/app_theme.h"
#include "widgets/accessible_role.h"
#include "widgets/elided_label.h"
#include "widgets/icon_button.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

QString viewerStyle(const AppTheme& theme) {
    // The arguments fill in the text colour on the viewer background, then the focus outline's
    // width and colour.
    return QStringLiteral("QLabel { color: %1; }"
                          "QToolButton { color: %1; border: none; padding: 6px; }"
                          "QToolButton:focus, QPushButton:focus { outline: %2px solid %3; }")
        .arg(theme.onViewer.name())
        .arg(theme.focusRingWidth)
        .arg(theme.focusRing.name());
}

} // namespace

AttachmentViewer* AttachmentViewer::show(ProviderContainer& container, QWidget* caller,
                                         const QString& fileName, const QString& kind,
                                         const QUrl& url, Folders folders) {
    // With no caller the viewer has no parent: it becomes its own top-level window, with no
    // covering and no resize filter.
    QWidget* window = caller ? caller->window() : nullptr;
    auto* viewer = new AttachmentViewer(container, window, fileName, kind, url, folders);
    // On a cache hit, `start` emits `loaded` before `show` returns, so a caller that connects
    // afterwards does not see it.
    viewer->start();
    return viewer;
}

AttachmentViewer::AttachmentViewer(ProviderContainer& container, QWidget* window, QString fileName,
                                   QString kind, QUrl url, Folders folders)
    : QWidget(window)
    , m_fileName(std::move(fileName))
    , m_kind(std::move(kind))
    , m_url(std::move(url))
    , m_folders(std::move(folders))
    , m_previousFocus(QApplication::focusWidget()) {
    setObjectName(QStringLiteral("AttachmentViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setAccessibleName(m_fileName);
    setAccessibleRole(this, QAccessible::Dialog);
    const AppTheme& theme = appTheme();
    setStyleSheet(viewerStyle(theme));
    m_cache = new AttachmentCache(
        container.config().apiBaseUrl, &container.read(tokenStorageProvider),
        m_folders.cache.isEmpty() ? AttachmentCache::defaultFolder() : m_folders.cache, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget(this);
    buildHeader(header);
    layout->addWidget(header);
    auto* page = new QWidget(this);
    m_body = new QStackedLayout(page);
    buildLoading(page);
    layout->addWidget(page, 1);

    if (window) {
        window->installEventFilter(this);
        setGeometry(window->rect());
        // The overlay takes the window's full rectangle and hides the other children, so only the
        // viewer shows.
        coverSiblings(window);
    }
    // The qualified call is needed because the static `show` of this class hides `QWidget::show`.
    QWidget::show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void AttachmentViewer::buildHeader(QWidget* header) {
    const AppTheme& theme = appTheme();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 4);
    auto* back =
        new IconButton(VectorIcon::Back, &AppTheme::onViewer, QStringLiteral("戻る"), header);
    back->setObjectName(QStringLiteral("viewerBack"));
    connect(back, &QToolButton::clicked, this, &AttachmentViewer::closeViewer);
    row->addWidget(back);
    auto* title = new ElidedLabel(m_fileName, header);
    title->setObjectName(QStringLiteral("viewerTitle"));
    title->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    row->addWidget(title, 1);
    m_save = new IconButton(VectorIcon::Download, &AppTheme::onViewer,
                            QStringLiteral("ダウンロード"), header);
    m_save->setObjectName(QStringLiteral("viewerDownload"));
    // Saving stays disabled until `onLoaded` has a file to copy.
    m_save->setEnabled(false);
    connect(m_save, &QToolButton::clicked, this, [this] { saveToDownloads(); });
    row->addWidget(m_save);
}

void AttachmentViewer::buildLoading(QWidget* page) {
    auto* loading = new QWidget(page);
    auto* column = new QVBoxLayout(loading);
    column->addStretch(1);
    m_progress = new QProgressBar(loading);
    m_progress->setObjectName(QStringLiteral("viewerProgress"));
    m_progress->setAccessibleName(QStringLiteral("ダウンロード中"));
    // The bar stays busy until a progress report arrives with a positive total.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(320);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), loading);
    m_cancel->setObjectName(QStringLiteral("viewerCancel"));
    m_cancel->setAccessibleName(QStringLiteral("ダウンロードをキャンセル"));
    connect(m_cancel, &QPushButton::clicked, this, &AttachmentViewer::cancelDownload);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The loading page is added first, so the stack shows it until `onLoaded` or `onFailed`
    // switches pages.
    m_body->addWidget(loading);

    m_errorLabel = new QLabel(page);
    m_errorLabel->setObjectName(QStringLiteral("viewerError"));
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_body->addWidget(m_errorLabel);
}

void AttachmentViewer::start() {
    if (const auto cached = m_cache->cached(m_url, m_fileName)) {
        onLoaded(*cached);
        return;
    }
    m_download = m_cache->download(m_url, m_fileName, this);
    connect(m_download, &AttachmentDownload::progress, this, [this](qint64 received, qint64 total) {
        // Example: 250 of 1000 bytes gives 250 of the 1000 steps. A total of zero or less, meaning
        // unknown, leaves the busy indicator.
        if (total > 0) {
            m_progress->setRange(0, 1000);
            m_progress->setValue(int(received * 1000 / total));
        }
    });
    connect(m_download, &AttachmentDownload::finished, this, &AttachmentViewer::onLoaded);
    connect(m_download, &AttachmentDownload::failed, this, &AttachmentViewer::onFailed);
}

void AttachmentViewer::cancelDownload() {
    if (m_download)
        m_download->cancel();
}

// Reached once, either straight from `start` with the cached path or from the download's
// `finished`; the preview becomes a new third page.
void AttachmentViewer::onLoaded(const QString& path) {
    m_loading = false;
    m_file = path;
    m_save->setEnabled(true);
    m_preview = makePreview();
    m_body->addWidget(m_preview);
    m_body->setCurrentWidget(m_preview);
    // The focus moves to the preview so it gets the keys; Escape still reaches `keyPressEvent`.
    m_preview->setFocus(Qt::OtherFocusReason);
    Q_EMIT loaded();
}

void AttachmentViewer::onFailed(const QString& error) {
    m_loading = false;
    m_error = error;
    m_errorLabel->setText(QStringLiteral("読み込みに失敗しました\n") + error);
    m_body->setCurrentWidget(m_errorLabel);
    Q_EMIT failed();
}

QWidget* AttachmentViewer::makePreview() {
    // Any kind other than the ones listed here, including an empty kind, gets the panel that only
    // offers saving.
    if (m_kind == QLatin1String("image"))
        return new ImagePreview(m_file, this);
    if (m_kind == QLatin1String("pdf"))
        return PdfPreviewModule::shared().create(m_file, this);
    if (m_kind == QLatin1String("text") || m_kind == QLatin1String("code"))
        return new TextPreview(m_file, this);
    return makeUnpreviewable();
}

QWidget* AttachmentViewer::makeUnpreviewable() {
    const AppTheme& theme = appTheme();
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("viewerUnpreviewable"));
    auto* column = new QVBoxLayout(panel);
    column->addStretch(1);
    auto* icon = new QLabel(panel);
    icon->setPixmap(vectorIcon(VectorIcon::File, theme.onViewer, 72).pixmap(72, 72));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* text =
        new QLabel(QStringLiteral("このファイル は アプリ内で プレビュー できません"), panel);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(theme.font(TextRole::Body));
    column->addWidget(text);
    auto* save = new QPushButton(QStringLiteral("ダウンロード"), panel);
    save->setObjectName(QStringLiteral("viewerDownloadButton"));
    save->setAccessibleName(QStringLiteral("ダウンロード"));
    connect(save, &QPushButton::clicked, this, [this] { saveToDownloads(); });
    column->addWidget(save, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The focus proxy sends the focus given to the panel on to its save button.
    panel->setFocusProxy(save);
    return panel;
}

QString AttachmentViewer::saveToDownloads() {
    // Returns an empty path when nothing is loaded yet or when the copy fails; a failure is
    // reported in a notice.
    if (m_file.isEmpty())
        return {};
    const QString folder = m_folders.downloads.isEmpty() ? downloadsFolder() : m_folders.downloads;
    const SavedCopy copy = saveCopyToFolder(m_file, folder, m_fileName);
    if (!copy.path) {
        Toast::show(this, QStringLiteral("ダウンロード失敗: ") + copy.error);
        return {};
    }
    const QString path = *copy.path;
    // The saved copy is revealed at once, and the notice's action can reveal it again later.
    reveal(path);
    // The notice outlives the page, so its action needs nothing of the page.
    Toast::show(
        this, QStringLiteral("ダウンロード フォルダに 保存しました"), std::chrono::seconds(4),
        Toast::Action{QStringLiteral("フォルダで 表示"),
                      [reveal = m_folders.reveal, window = QPointer<QWidget>(window()), path] {
                          // The action uses the copied `reveal` function if there is one, else the
                          // window, and does nothing once the window is gone.
                          if (reveal)
                              reveal(path);
                          else if (window)
                              FileRevealer::reveal(path, window);
                      }});
    Q_EMIT saved(path);
    return path;
}

void AttachmentViewer::reveal(const QString& path) {
    // A `reveal` function in `m_folders` takes the place of the platform's `FileRevealer`.
    if (m_folders.reveal)
        m_folders.reveal(path);
    else
        FileRevealer::reveal(path, this);
}

void AttachmentViewer::coverSiblings(QWidget* window) {
    // Only visible direct children that are not windows and not toasts are hidden, so notices stay
    // above the viewer. Each one is kept as a `QPointer`, so children deleted meanwhile are
    // skipped on uncovering.
    for (QWidget* sibling : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (sibling == this || sibling->isWindow() || !sibling->isVisible() ||
            qobject_cast<Toast*>(sibling))
            continue;
        sibling->hide();
        m_covered.append(sibling);
    }
}

void AttachmentViewer::uncoverSiblings() {
    for (const QPointer<QWidget>& covered : std::as_const(m_covered)) {
        if (covered)
            covered->show();
    }
    // Clearing the list lets `closeViewer` and `closeEvent` both call this without showing
    // anything twice.
    m_covered.clear();
}

void AttachmentViewer::closeEvent(QCloseEvent* event) {
    uncoverSiblings(); // however it closes, what it covered comes back
    QWidget::closeEvent(event);
}

// The order is: stop the download, stop following resizes, show the covered widgets, return the
// focus, emit `closed`, then `close`. Closing deletes the viewer through `WA_DeleteOnClose`.
void AttachmentViewer::closeViewer() {
    if (m_download)
        m_download->cancel();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    uncoverSiblings();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
    close();
}

bool AttachmentViewer::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the overlay the size of the window each time the window is resized.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AttachmentViewer::keyPressEvent(QKeyEvent* event) {
    // Escape reaches here from whichever part of the page has the focus: none takes it.
    if (event->key() == Qt::Key_Escape) {
        closeViewer();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AttachmentViewer::paintEvent(QPaintEvent*) {
    // The whole rectangle is filled on every paint with the viewer background.
    QPainter(this).fillRect(rect(), appTheme().viewerBackground);
}

} // namespace velmio
