// The attachment viewer against the local server, offscreen: a real PNG zoomed and panned
// within bounds and fetched only once, pictures of several sizes shown at their own size or
// fitted and zoomed with the visible controls, a three-page PDF paged through (and a PDF module
// that is missing or incomplete saying so in place of the pages), a text file over 1 MiB shown cut
// with a notice, saving twice into Downloads, Escape closing the page, what a screen reader gets
// (a dialog over a hidden room, named controls, the picture described); and against a scripted
// server, a download cut half-way and one cancelled, neither leaving a file in the cache.
#include "container/provider_container.h"
#include "log_capture.h"
#include "providers/service_providers.h"
#include "screens/viewer/attachment_viewer.h"
#include "screens/viewer/image_preview.h"
#include "screens/viewer/pdf_preview.h"
#include "screens/viewer/pdf_preview_module.h"
#include "screens/viewer/text_preview.h"
#include "screens/viewer/zoom_bar.h"
#include "scripted_http_server.h"
#include "services/api/mobile_api_service.h"
#include "signed_in_session.h"
#include "wait.h"
#include "widgets/toast.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

constexpr auto bound = 15s;

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestAttachmentViewer : public QObject {
    Q_OBJECT

    test::SignedInSession m_session;
    QTemporaryDir m_files;
    QWidget m_window;
    qint64 m_room = 0;

    // Posts `path` to the room and returns its download address.
    QUrl upload(const QString& path) {
        auto& api = m_session.container().read(mobileApiProvider);
        const ChatMessage message = test::await(
            api.postMessage(m_session.tenant(), m_room, {path}, std::nullopt, std::nullopt));
        if (message.attachments.isEmpty())
            return {};
        return api.attachmentUrl(m_session.tenant(), message.attachments.first().id);
    }

    struct Opened {
        AttachmentViewer* viewer;
        bool settled;
    };

    Opened open(const QString& name, const QString& kind, const QUrl& url,
                AttachmentViewer::Folders folders) {
        auto* viewer =
            AttachmentViewer::show(m_session.container(), &m_window, name, kind, url, folders);
        const bool settled = test::waitUntil([&] { return !viewer->isLoading(); }, bound);
        return {viewer, settled};
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_session.start(), qPrintable(m_session.errorText()));
        m_room = m_session.roomNamed(QStringLiteral("全体"));
        QVERIFY(m_room > 0);
        QStandardPaths::setTestModeEnabled(true);
        m_window.resize(900, 700);
        m_window.show();
    }

    void image() {
        QImage picture(400, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString path = m_files.filePath(QStringLiteral("wide.png"));
        QVERIFY(picture.save(path));
        const QUrl url = upload(path);
        QVERIFY(url.isValid());
        QTemporaryDir cache;
        QTemporaryDir downloads;
        QStringList revealed;
        const AttachmentViewer::Folders folders{cache.path(), downloads.path(),
                                                [&](const QString& p) { revealed << p; }};
        const QString fetches = QStringLiteral("GET ") + url.path();
        const int before = m_session.requests(fetches);

        auto [viewer, settled] =
            open(QStringLiteral("wide.png"), QStringLiteral("image"), url, folders);
        QVERIFY(settled);
        QVERIFY2(viewer->errorText().isEmpty(), qPrintable(viewer->errorText()));
        QCOMPARE(viewer->geometry(), m_window.rect());
        auto* preview = qobject_cast<ImagePreview*>(viewer->preview());
        QVERIFY(preview);
        QVERIFY(preview->hasImage());
        QCOMPARE(preview->imageSize(), QSize(400, 200));

        // Smaller than the view, it is shown at its own size. Zooming far in stops at four
        // times the covering scale; far out, at that first size.
        QCOMPARE(preview->scale(), 1.0);
        const QPointF centre(preview->width() / 2.0, preview->height() / 2.0);
        preview->zoomBy(1000, centre);
        QCOMPARE(preview->scale(), preview->maxScale());
        const qreal cover = std::max(preview->width() / 400.0, preview->height() / 200.0);
        QVERIFY(qFuzzyCompare(preview->maxScale(), 4 * cover));
        // Panning moves the picture at most to its edge.
        preview->panBy({1e6, 1e6});
        const qreal spareX = (400 * preview->scale() - preview->width()) / 2;
        QVERIFY(qFuzzyCompare(preview->offset().x(), spareX));
        QTest::keyClick(preview, Qt::Key_Minus);
        QVERIFY(preview->scale() < preview->maxScale());
        QTest::keyClick(preview, Qt::Key_0);
        QCOMPARE(preview->scale(), 1.0);
        QCOMPARE(preview->offset(), QPointF());

        // Saving twice keeps both copies, the second numbered.
        const QString first = viewer->saveToDownloads();
        const QString second = viewer->saveToDownloads();
        QCOMPARE(first, QDir(downloads.path()).filePath(QStringLiteral("wide.png")));
        QCOMPARE(second, QDir(downloads.path()).filePath(QStringLiteral("wide (2).png")));
        QCOMPARE(QImage(second).size(), QSize(400, 200));
        QCOMPARE(revealed, (QStringList{first, second}));

        // Escape closes the page.
        QSignalSpy closed(viewer, &AttachmentViewer::closed);
        QPointer<AttachmentViewer> guard(viewer);
        QTest::keyClick(preview, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
        QVERIFY(test::waitUntil([&] { return guard.isNull(); }));
        // The notice of the second copy outlives the page and still shows the file.
        Toast* notice = Toast::current(&m_window);
        QVERIFY(notice && !notice->closesByItself());
        notice->findChild<QPushButton*>(QStringLiteral("toastAction"))->click();
        QCOMPARE(revealed, (QStringList{first, second, second}));

        // A second opening uses the cached copy: the server saw one fetch.
        auto again = open(QStringLiteral("wide.png"), QStringLiteral("image"), url, folders);
        QVERIFY(again.settled);
        QVERIFY(qobject_cast<ImagePreview*>(again.viewer->preview())->hasImage());
        QCOMPARE(m_session.requests(fetches), before + 1);
        QCOMPARE(int(filesIn(cache.path()).size()), 1);
        again.viewer->close();
    }

    // A large picture is decoded off the UI thread with a progress indicator meanwhile; one
    // whose header reads but whose pixels do not says why.
    void largePictureDecodesInTheBackground_data() {
        QTest::addColumn<bool>("truncated");
        QTest::newRow("whole file") << false;
        QTest::newRow("cut short") << true;
    }
    void largePictureDecodesInTheBackground() {
        QFETCH(bool, truncated);
        QImage image(QSize(2600, 2000), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb(x % 251, y % 241, (x * y) % 239);
        }
        const QString path = m_files.filePath(QStringLiteral("large.png"));
        QVERIFY(image.save(path));
        if (truncated) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        }
        ImagePreview preview(path);
        preview.resize(800, 600);
        preview.show();
        QVERIFY(preview.isDecoding());
        auto* progress = preview.findChild<QProgressBar*>(QStringLiteral("imageDecoding"));
        QVERIFY(progress && progress->isVisible());
        QCOMPARE(progress->accessibleName(), QStringLiteral("画像を読み込み中"));
        QVERIFY(!preview.zoomBar()->isVisible());
        QSignalSpy decoded(&preview, &ImagePreview::decoded);
        QVERIFY(decoded.wait(15000));
        QVERIFY(!preview.isDecoding());
        QVERIFY(!progress->isVisible());
        QCOMPARE(preview.hasImage(), !truncated);
        QCOMPARE(preview.zoomBar()->isVisible(), !truncated);
        if (truncated)
            QVERIFY(preview.errorText().startsWith(QStringLiteral("画像を 表示できません: ")));
        else
            QCOMPARE(preview.imageSize(), QSize(2600, 2000));
    }

    // For a screen reader the viewer is a dialog named by the file, its controls named and the
    // picture described; what it covers is hidden meanwhile, and Escape gives the focus back.
    void speaksAndCoversWhatIsUnder() {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        const QString path = m_files.filePath(QStringLiteral("room.png"));
        QVERIFY(picture.save(path));
        const QUrl url = upload(path);
        QVERIFY(url.isValid());
        auto* room = new QPushButton(QStringLiteral("行"), &m_window);
        room->setGeometry(10, 10, 100, 30);
        room->show();
        m_window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        room->setFocus();
        QTemporaryDir cache;
        auto [viewer, settled] = open(QStringLiteral("room.png"), QStringLiteral("image"), url,
                                      {cache.path(), cache.path(), [](const QString&) {}});
        QVERIFY(settled);
        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(viewer);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("room.png"));
        QVERIFY(!room->isVisible());
        QVERIFY(QAccessible::queryAccessibleInterface(room)->state().invisible);
        QStringList names;
        for (QWidget* child : viewer->findChildren<QAbstractButton*>()) {
            if (child->isVisible())
                names << QAccessible::queryAccessibleInterface(child)->text(QAccessible::Name);
        }
        for (const char* name : {"戻る", "ダウンロード"})
            QVERIFY2(names.contains(QString::fromUtf8(name)), qPrintable(names.join(',')));
        QVERIFY2(names.size() >= 6, qPrintable(names.join(','))); // and the zoom bar's four
        QVERIFY(!names.contains(QString()));
        QCOMPARE(QAccessible::queryAccessibleInterface(viewer->preview())->text(QAccessible::Name),
                 QStringLiteral("画像 320 × 240 ピクセル"));

        QTest::keyClick(viewer->preview(), Qt::Key_Escape);
        QVERIFY(room->isVisible());
        QVERIFY(test::waitUntil([&] { return room->hasFocus(); }));
        delete room;
    }

    // A picture that fits is shown at its own size, a larger one fitted; the zoom bar's
    // buttons and the keys go in, out, to 100 % and to the fitting size, within bounds.
    void imageSizing_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<qreal>("home");
        QTest::addColumn<qreal>("max");
        QTest::newRow("small picture at its own size")
            << QSize(640, 400) << QSize(1200, 800) << 1.0 << 8.0;
        QTest::newRow("large picture fitted")
            << QSize(2400, 1600) << QSize(1200, 800) << 0.5 << 2.0;
        QTest::newRow("tall picture fitted") << QSize(300, 2000) << QSize(1200, 800) << 0.4 << 16.0;
        QTest::newRow("huge picture still reaches 100 %")
            << QSize(1600, 1600) << QSize(300, 200) << 0.125 << 1.0;
    }
    void imageSizing() {
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QFETCH(qreal, home);
        QFETCH(qreal, max);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        const QString path = m_files.filePath(QStringLiteral("sized.png"));
        QVERIFY(image.save(path));
        ImagePreview preview(path);
        preview.resize(view);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        ZoomBar* bar = preview.zoomBar();
        QVERIFY(bar->isVisible());
        QVERIFY(preview.rect().contains(bar->geometry()));
        auto percent = [](qreal scale) {
            return QString::number(std::lround(scale * 100)) + QStringLiteral(" %");
        };

        QCOMPARE(preview.scale(), home);
        QCOMPARE(bar->percentText(), percent(home));
        QVERIFY(!bar->zoomOutButton()->isEnabled());
        QVERIFY(bar->zoomInButton()->isEnabled());
        QTest::mouseClick(bar->zoomInButton(), Qt::LeftButton);
        QCOMPARE(preview.scale(), std::min(home * 1.25, max));
        QVERIFY(bar->zoomOutButton()->isEnabled());
        QTest::mouseClick(bar->zoomOutButton(), Qt::LeftButton);
        QCOMPARE(preview.scale(), home);
        QTest::mouseClick(bar->actualSizeButton(), Qt::LeftButton);
        QCOMPARE(preview.scale(), 1.0);
        QCOMPARE(bar->percentText(), QStringLiteral("100 %"));
        QTest::mouseClick(bar->fitButton(), Qt::LeftButton);
        QCOMPARE(preview.scale(), preview.fitScale());
        QCOMPARE(preview.offset(), QPointF());
        QTest::keyClick(&preview, Qt::Key_1);
        QCOMPARE(preview.scale(), 1.0);
        QTest::keyClick(&preview, Qt::Key_0);
        QCOMPARE(preview.scale(), home);
        for (int i = 0; i < 40 && bar->zoomInButton()->isEnabled(); ++i)
            QTest::mouseClick(bar->zoomInButton(), Qt::LeftButton);
        QVERIFY(!bar->zoomInButton()->isEnabled());
        QCOMPARE(preview.scale(), max);
        QCOMPARE(preview.maxScale(), max);

        // Left at its first size, it follows the view: a larger window shows it larger only
        // while it did not fit.
        QTest::keyClick(&preview, Qt::Key_0);
        preview.resize(view * 2);
        QTRY_COMPARE(preview.scale(), std::min(1.0, home * 2));
    }

    void pdf() {
        const QString path = m_files.filePath(QStringLiteral("three.pdf"));
        {
            QPdfWriter writer(path);
            QPainter painter(&writer);
            for (int page = 1; page <= 3; ++page) {
                if (page > 1)
                    writer.newPage();
                painter.drawText(100, 100, QStringLiteral("Page %1").arg(page));
            }
        }
        const QUrl url = upload(path);
        QTemporaryDir cache;
        auto [viewer, settled] =
            open(QStringLiteral("three.pdf"), QStringLiteral("pdf"), url, {cache.path(), {}});
        QVERIFY(settled);
        auto* preview = qobject_cast<PdfPreview*>(viewer->preview());
        QVERIFY(preview);
        QVERIFY2(preview->errorText().isEmpty(), qPrintable(preview->errorText()));
        QCOMPARE(preview->pageCount(), 3);
        QCOMPARE(preview->currentPage(), 0);
        preview->goToPage(2);
        QCOMPARE(preview->currentPage(), 2);
        preview->goToPage(3); // past the end: stays
        QCOMPARE(preview->currentPage(), 2);
        viewer->close();
    }

    void brokenPdf() {
        const QString path = m_files.filePath(QStringLiteral("broken.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a pdf at all");
        file.close();
        const QUrl url = upload(path);
        QTemporaryDir cache;
        auto [viewer, settled] =
            open(QStringLiteral("broken.pdf"), QStringLiteral("pdf"), url, {cache.path(), {}});
        QVERIFY(settled);
        auto* preview = qobject_cast<PdfPreview*>(viewer->preview());
        QVERIFY(preview);
        QVERIFY(preview->errorText().startsWith(QStringLiteral("PDF を 表示できません: ")));
        QCOMPARE(preview->pageCount(), 0);
        viewer->close();
    }

    // The PDF module is opened on first use: without it, or without its entry (here libApp,
    // a library that loads but is not the module), the preview says why, logs it and has no
    // pages.
    void unusablePdfModule_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "/nonexistent/libAppPdf.so"
                                 << "PDF の表示モジュールが ありません (/nonexistent/libAppPdf.so)";
        QTest::newRow("no entry") << qEnvironmentVariable("VELMIO_BINARY_DIR") + "/app/libApp.so"
                                  << "PDF の表示モジュールが 不完全です (";
    }

    void unusablePdfModule() {
        QFETCH(QString, module);
        QFETCH(QString, reason);
        test::LogCapture capture;
        const PdfPreviewModule unusable(module);
        QVERIFY(unusable.error().startsWith(reason));
        QWidget parent;
        PdfPreview* preview =
            unusable.create(m_files.filePath(QStringLiteral("three.pdf")), &parent);
        QVERIFY(preview);
        QCOMPARE(preview->errorText(),
                 QStringLiteral("PDF を 表示できません: ") + unusable.error());
        QCOMPARE(preview->pageCount(), 0);
        preview->goToPage(1);
        QCOMPARE(preview->currentPage(), 0);
        QCOMPARE(capture.count(QStringLiteral("[PdfPreview] error: ") + unusable.error()), 1);
    }

    void largeText() {
        const QString path = m_files.filePath(QStringLiteral("big.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray line = "0123456789abcdef0123456789abcdef0123456789abcdef012345678\n";
        qint64 written = 0;
        while (written <= 1024 * 1024 + 4096)
            written += file.write(line);
        file.close();
        const QUrl url = upload(path);
        QTemporaryDir cache;
        auto [viewer, settled] =
            open(QStringLiteral("big.log"), QStringLiteral("text"), url, {cache.path(), {}});
        QVERIFY(settled);
        auto* preview = qobject_cast<TextPreview*>(viewer->preview());
        QVERIFY(preview);
        QVERIFY(preview->notice().contains(QStringLiteral("( %1 KB )").arg(written / 1024)));
        QCOMPARE(int(preview->shownText().toUtf8().size()), 1024 * 1024);
        viewer->close();
    }

    // The server promises 4000 bytes, sends 2000 and hangs up: a failure on the page and
    // nothing in the cache, so the next opening fetches again.
    void cutDownload() {
        test::ScriptedHttpServer server;
        QVERIFY(server.listen());
        test::ScriptedResponse half;
        half.contentType = "application/octet-stream";
        half.body = QByteArray(2000, 'x');
        half.declaresLength = false;
        half.headers = {{"Content-Length", "4000"}};
        server.enqueue(half);
        QTemporaryDir cache;
        const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/files/cut.txt")));
        auto [viewer, settled] =
            open(QStringLiteral("cut.txt"), QStringLiteral("text"), url, {cache.path(), {}});
        QVERIFY(settled);
        QVERIFY(!viewer->errorText().isEmpty());
        QVERIFY(viewer->cachedPath().isEmpty());
        QVERIFY(!viewer->findChild<QWidget*>(QStringLiteral("viewerDownload"))->isEnabled());
        QCOMPARE(filesIn(cache.path()), QStringList());
        // A token goes only to the API's own server.
        QVERIFY(!server.last().hasHeader("Authorization"));
        viewer->close();
    }

    void cancelledDownload() {
        test::ScriptedHttpServer server;
        QVERIFY(server.listen());
        test::ScriptedResponse slow;
        slow.contentType = "application/octet-stream";
        slow.body = QByteArray(5000, 'y');
        slow.dripInterval = 20ms;
        server.enqueue(slow);
        QTemporaryDir cache;
        const QUrl url = server.baseUrl().resolved(QUrl(QStringLiteral("/files/slow.bin")));
        auto* viewer =
            AttachmentViewer::show(m_session.container(), &m_window, QStringLiteral("slow.bin"),
                                   QStringLiteral("other"), url, {cache.path(), {}});
        auto* progress = viewer->findChild<QProgressBar*>(QStringLiteral("viewerProgress"));
        QVERIFY(progress);
        QVERIFY(test::waitUntil([&] { return progress->value() > 0; }, bound));
        QTest::mouseClick(viewer->findChild<QPushButton*>(QStringLiteral("viewerCancel")),
                          Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return !viewer->isLoading(); }, bound));
        QCOMPARE(viewer->errorText(), QStringLiteral("キャンセルしました"));
        QCOMPARE(filesIn(cache.path()), QStringList());
        viewer->close();
    }
};

QTEST_MAIN(TestAttachmentViewer)
#include "test_attachment_viewer.moc"
