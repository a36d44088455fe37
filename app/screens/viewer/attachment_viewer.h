#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace velmio {

class AttachmentCache;
class AttachmentDownload;
class ProviderContainer;

// One attachment over the whole window: fetched once into the user's cache (progress bar and
// a cancel while it loads), then previewed by kind ("image", "pdf", "text", "code"; anything
// else only offers the download) and saved into the Downloads folder under a name that never
// overwrites, shown in the file manager. Escape or the back button closes it.
class AttachmentViewer : public QWidget {
    Q_OBJECT
public:
    struct Folders {
        QString cache;     // empty: AttachmentCache::defaultFolder()
        QString downloads; // empty: the user's Downloads folder
        // Shows a saved file; empty: the desktop's file manager (FileRevealer).
        std::function<void(const QString& path)> reveal;
    };

    // Opens the viewer over the window of `caller`; it deletes itself when closed.
    static AttachmentViewer* show(ProviderContainer& container, QWidget* caller,
                                  const QString& fileName, const QString& kind, const QUrl& url,
                                  Folders folders = {});

    bool isLoading() const { return m_loading; }
    QString cachedPath() const { return m_file; }
    QString errorText() const { return m_error; }
    QWidget* preview() const { return m_preview; }
    // Saves the cached file into the Downloads folder; the path written, or empty.
    QString saveToDownloads();
    void cancelDownload();

Q_SIGNALS:
    void loaded();
    void failed();
    void saved(const QString& path);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    AttachmentViewer(ProviderContainer& container, QWidget* window, QString fileName, QString kind,
                     QUrl url, Folders folders);
    void buildHeader(QWidget* header);
    void buildLoading(QWidget* page);
    void start();
    void onLoaded(const QString& path);
    void onFailed(const QString& error);
    QWidget* makePreview();
    QWidget* makeUnpreviewable();
    void closeViewer();
    void coverSiblings(QWidget* window);
    void uncoverSiblings();
    void reveal(const QString& path);

    QString m_fileName;
    QString m_kind;
    QUrl m_url;
    Folders m_folders;
    AttachmentCache* m_cache = nullptr;
    QPointer<AttachmentDownload> m_download;
    QPointer<QWidget> m_previousFocus;
    // What the viewer covers, hidden while it shows so that nothing reports it as showing.
    QList<QPointer<QWidget>> m_covered;

    bool m_loading = true;
    QString m_file;
    QString m_error;

    QStackedLayout* m_body = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_errorLabel = nullptr;
    QToolButton* m_save = nullptr;
    QWidget* m_preview = nullptr;
};

} // namespace velmio
