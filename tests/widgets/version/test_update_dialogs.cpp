// The version screen's self-update, offscreen, with a stand-in updater: the progress dialog's
// texts, bar and cancel, one update at a time, the manual-update dialog opening the address
// in the browser, and how each ending is told (silently, dialog or notice).
#include "container/provider_container.h"
#include "keyring_fixture.h"
#include "providers/service_providers.h"
#include "screens/version/manual_update_dialog.h"
#include "screens/version/update_progress_dialog.h"
#include "screens/version/version_check_screen.h"
#include "services/platform/browser_opener.h"
#include "services/update/update_cancel_token.h"
#include "services/update/update_error.h"
#include "wait.h"
#include "widgets/toast.h"

#include <QCoroSignal>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// The address passed to every startAutoUpdate call here; the runner installed in init only records
// it, and the manual-update test expects the browser to receive exactly this URL.
const QUrl downloadUrl(QStringLiteral("http://127.0.0.1:9/velmio-2.0.0-linux-x86_64.tar.gz"));

// BrowserOpener that appends each requested URL to opened and reports success, so a test can check
// which address was handed on without anything being launched.
class RecordingBrowser : public BrowserOpener {
public:
    QCoro::Task<bool> open(QUrl url) override {
        opened.append(url);
        co_return true;
    }
    QList<QUrl> opened;
};

// Lets the test decide when and how the stand-in update ends.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Wakes the runner's co_await. finishWith emits it directly, and a cancel reaches it through
    // the connection the runner makes from the token's cancelled signal.
    void released();
};

} // namespace

// Drives VersionCheckScreen::startAutoUpdate with a runner that suspends on m_gate, so each test
// decides when an update ends and with which error, then inspects the dialog, notice or manual
// dialog the screen leaves behind.
class TestUpdateDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<test::KeyringFixture> m_bus;
    std::unique_ptr<ProviderContainer> m_container;
    // Points into the RecordingBrowser the container owns. It is set only when the override
    // factory runs, so it is null until browserOpenerProvider is first read.
    RecordingBrowser* m_browser = nullptr;
    std::unique_ptr<VersionCheckScreen> m_screen;
    Gate m_gate;
    // Counts runner invocations since init; endings uses it to show that a finished update lets
    // the next press start a fresh run.
    int m_runs = 0;
    // URLs passed to the runner, in call order. A press during a running update must leave this
    // list with a single entry.
    QList<QUrl> m_urls;
    // Progress callback of the latest run. Tests call it directly with fractions such as 0.425 to
    // drive the dialog's bar and texts.
    std::function<void(double)> m_progress;
    // Error the runner throws once the gate opens. When empty and not cancelled, the run returns
    // normally.
    std::optional<UpdateError> m_outcome;

    // Returns null once the screen has destroyed the dialog; waits on this are how tests know an
    // update has fully ended.
    UpdateProgressDialog* progressDialog() const {
        return m_screen->findChild<UpdateProgressDialog*>();
    }
    QString label(QWidget* parent, const char* name) const {
        auto* found = parent->findChild<QLabel*>(QLatin1String(name));
        return found ? found->text() : QStringLiteral("<none>");
    }
    QString notice() const {
        Toast* toast = Toast::current(m_screen.get());
        return toast ? toast->text() : QString();
    }
    // Ends the running update with `outcome` and waits until the screen has handled it.
    void finishWith(std::optional<UpdateError> outcome) {
        // Assigned before the emit because the runner reads m_outcome as soon as its co_await
        // resumes.
        m_outcome = std::move(outcome);
        Q_EMIT m_gate.released();
        QVERIFY(test::waitUntil([&] { return progressDialog() == nullptr; }, 5s));
    }

private Q_SLOTS:
    void initTestCase() {
        m_bus = std::make_unique<test::KeyringFixture>(test::KeyringFixture::Mode::EmptyBus);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
        AppConfig config;
        config.applicationId = QStringLiteral("app.velmio.desktop");
        config.apiBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        config.identityBaseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
        m_container = std::make_unique<ProviderContainer>(config);
        // The factory runs lazily; m_browser stays null until something reads
        // browserOpenerProvider.
        m_container->overrideWith(browserOpenerProvider, [this](ProviderContainer&) {
            auto browser = std::make_unique<RecordingBrowser>();
            m_browser = browser.get();
            return std::unique_ptr<BrowserOpener>(std::move(browser));
        });
    }

    void init() {
        m_runs = 0;
        m_urls.clear();
        m_outcome.reset();
        m_screen = std::make_unique<VersionCheckScreen>(*m_container);
        // After m_gate fires, the run throws DownloadCancelled if the token is gone or cancelled.
        // Otherwise it throws m_outcome if one is set, or else returns normally.
        m_screen->setUpdateRunner([this](UpdateCancelToken& token, QUrl url,
                                         std::function<void(double)> progress) -> QCoro::Task<> {
            ++m_runs;
            m_urls << url;
            m_progress = std::move(progress);
            // Guards against the token being destroyed while the run is suspended; a null pointer
            // after resuming is treated as a cancel.
            QPointer<UpdateCancelToken> cancel(&token);
            // Lets a cancel wake the suspended run without the test emitting the gate itself.
            connect(&token, &UpdateCancelToken::cancelled, &m_gate, &Gate::released);
            co_await qCoro(&m_gate, &Gate::released);
            if (!cancel || cancel->isCancelled())
                throw UpdateError(UpdateError::Kind::DownloadCancelled,
                                  QStringLiteral("cancelled"));
            if (m_outcome)
                throw *m_outcome;
        });
    }

    // Destroying the screen between tests removes its dialogs and notices, so findChild in the
    // next test sees only that test's widgets.
    void cleanup() { m_screen.reset(); }

    void progressIsShownAndCancelEndsSilently() {
        m_screen->startAutoUpdate(downloadUrl, QStringLiteral("2.0.0+5"));
        UpdateProgressDialog* dialog = progressDialog();
        QVERIFY(dialog && dialog->isVisible() && dialog->isModal());
        QCOMPARE(label(dialog, "updateProgressTitle"), QStringLiteral("2.0.0+5 にアップデート"));
        QCOMPARE(label(dialog, "updateStatus"), QStringLiteral("ダウンロード中..."));
        auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("updateProgress"));
        QCOMPARE(bar->maximum(), 0); // indeterminate until the size is known
        QCOMPARE(label(dialog, "updatePercent"), QString());

        // 0.425 shows as "43 %", and the bar's value divided by its maximum must give back 0.425.
        m_progress(0.425);
        QCOMPARE(label(dialog, "updatePercent"), QStringLiteral("43 %"));
        QCOMPARE(double(bar->value()) / bar->maximum(), 0.425);
        QCOMPARE(label(dialog, "updateStatus"), QStringLiteral("ダウンロード中..."));
        // At 1.0 the status switches from the download text to the verification-and-installer text
        // while the dialog stays open.
        m_progress(1.0);
        QCOMPARE(label(dialog, "updatePercent"), QStringLiteral("100 %"));
        QCOMPARE(label(dialog, "updateStatus"), QStringLiteral("署名検証 + インストーラ起動中..."));

        // A second press while one runs starts nothing.
        m_screen->startAutoUpdate(downloadUrl, QStringLiteral("2.0.0+5"));
        // Still one URL, so the second press never reached the runner.
        QCOMPARE(m_urls, QList<QUrl>{downloadUrl});

        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("updateCancelButton"));
        QCOMPARE(cancel->accessibleName(), QStringLiteral("キャンセル"));
        // The test does not emit the gate here. The dialog must close with no notice and no manual
        // dialog, which means a cancelled run ends silently.
        cancel->click();
        QVERIFY(test::waitUntil([&] { return progressDialog() == nullptr; }, 5s));
        QCOMPARE(notice(), QString());
        QVERIFY(!m_screen->findChild<ManualUpdateDialog*>());
    }

    // Only the plain failure row expects a notice, which is its text after a prefix. A
    // UserCancelled error and a Failed error whose text contains キャンセル both expect none.
    void endings_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice");
        QTest::newRow("failure") << int(UpdateError::Kind::Failed)
                                 << QStringLiteral("DMG ダウンロード失敗 ( ファイルサイズ不足 )")
                                 << QStringLiteral("アップデート失敗: DMG ダウンロード失敗 ( "
                                                   "ファイルサイズ不足 )");
        QTest::newRow("prompt dismissed")
            << int(UpdateError::Kind::UserCancelled)
            << QStringLiteral("ユーザが キャンセルしました") << QString();
        QTest::newRow("installer said キャンセル")
            << int(UpdateError::Kind::Failed) << QStringLiteral("インストーラ失敗: キャンセル")
            << QString();
    }

    void endings() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, notice);
        m_screen->startAutoUpdate(downloadUrl, QStringLiteral("2.0.0+5"));
        finishWith(UpdateError(UpdateError::Kind(kind), text));
        QCOMPARE(this->notice(), notice);
        QVERIFY(!m_screen->findChild<ManualUpdateDialog*>());
        // Over, so the next press starts again.
        m_screen->startAutoUpdate(downloadUrl, QStringLiteral("2.0.0+5"));
        QCOMPARE(m_runs, 2);
        // Ends the second run too, so the test leaves no update suspended on the gate.
        finishWith(UpdateError::failed(QStringLiteral("x")));
    }

    void sandboxOffersTheBrowserDownload() {
        m_screen->startAutoUpdate(downloadUrl, QStringLiteral("2.0.0+5"));
        // SandboxBlocked is the ending that opens ManualUpdateDialog instead of a notice.
        finishWith(UpdateError(UpdateError::Kind::SandboxBlocked, QStringLiteral("sandboxed")));
        auto* dialog = m_screen->findChild<ManualUpdateDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("今回だけ 手動更新が 必要です"));
        QVERIFY(
            label(dialog, "manualUpdateText").startsWith(QStringLiteral("お使いの ヴェルミオ は")));
        QCOMPARE(notice(), QString());
        auto* download = dialog->findChild<QPushButton*>(QStringLiteral("manualUpdateDownload"));
        QCOMPARE(download->accessibleName(), QStringLiteral("ブラウザで DL"));
        // Reading the provider forces the override factory to run so m_browser is set; the clear
        // then drops anything opened before the click.
        m_container->read(browserOpenerProvider);
        m_browser->opened.clear();
        download->click();
        QVERIFY(test::waitUntil([&] { return !m_browser->opened.isEmpty(); }, 5s));
        QCOMPARE(m_browser->opened, QList<QUrl>{downloadUrl});
        // After handing the URL to the browser, the dialog closes itself.
        QVERIFY(test::waitUntil([&] { return !m_screen->findChild<ManualUpdateDialog*>(); }, 5s));
    }
};

QTEST_MAIN(TestUpdateDialogs)
#include "test_update_dialogs.moc"
