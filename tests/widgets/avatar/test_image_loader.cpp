// The shared picture loader against scripted servers: where the token goes, the memory
// bound, and that failed or slow pictures leave the avatar's initial in place.
#include "log_capture.h"
#include "scripted_http_server.h"
#include "services/media/image_loader.h"
#include "wait.h"
#include "widgets/tenant_logo.h"
#include "widgets/user_avatar.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace velmio::test;
using namespace std::chrono_literals;

namespace {

// The token each default token source hands out; the header checks compare against it, and the log
// check requires it never to appear in captured output.
const QString token = QStringLiteral("s3cret-t0ken");

// Wraps a fixed value in a coroutine that finishes at once, so the loader's asynchronous token
// source can be fed without a real token store.
QCoro::Task<std::optional<QString>> stored(std::optional<QString> value) {
    co_return value;
}

// Builds a token source that yields the same value on every call; std::nullopt stands for no
// stored session. The lambda captures the value by copy, so it outlives the caller's argument.
ImageLoader::TokenSource tokenSource(std::optional<QString> value = token) {
    return [value] { return stored(value); };
}

// Encodes a PNG filled with one colour. With noise, every pixel gets a random value, which PNG
// cannot compress: the "too large" row's noisy 200 by 200 picture stays far above the 16 KiB
// download limit, where a plain fill would shrink far below it.
QByteArray png(QSize size, QColor colour = Qt::blue, bool noise = false) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    if (noise) {
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, QRandomGenerator::global()->generate());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 200 answer carrying the given PNG bytes with an image content type; by default a 32 by 32 blue
// square.
ScriptedResponse picture(QByteArray bytes = png({32, 32})) {
    ScriptedResponse response;
    response.body = std::move(bytes);
    response.contentType = "image/png";
    return response;
}

// Resolves a path against the scripted server's base URL, so "/avatars/1.png" lands on that
// server's own host and port.
QUrl at(const ScriptedHttpServer& server, const QString& path) {
    return server.baseUrl().resolved(QUrl(path));
}

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a configured API origin with a picture URL and says whether the token may go
    // there. Scheme, host and port must all match: host case does not matter, and a written-out
    // default port counts as the same. A host that only starts with the API host, another scheme
    // or port, a non-http URL, or no API origin at all gets no token.
    void tokenOnlyForTheApiOrigin_data() {
        QTest::addColumn<QString>("apiOrigin");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("sends");
        QTest::newRow("same origin") << "https://chat.example.com"
                                     << "https://chat.example.com/a.png" << true;
        QTest::newRow("default port written out") << "https://chat.example.com"
                                                  << "https://chat.example.com:443/a.png" << true;
        QTest::newRow("host in capitals") << "https://chat.example.com"
                                          << "https://CHAT.example.com/a.png" << true;
        QTest::newRow("other host") << "https://chat.example.com"
                                    << "https://cdn.example.com/a.png" << false;
        QTest::newRow("host as a suffix") << "https://chat.example.com"
                                          << "https://chat.example.com.evil.test/a.png" << false;
        QTest::newRow("other port") << "http://127.0.0.1:8765"
                                    << "http://127.0.0.1:9999/a.png" << false;
        QTest::newRow("plain http to an https api") << "https://chat.example.com"
                                                    << "http://chat.example.com/a.png" << false;
        QTest::newRow("not http") << "https://chat.example.com"
                                  << "file:///etc/passwd" << false;
        QTest::newRow("no api configured") << ""
                                           << "https://chat.example.com/a.png" << false;
    }

    // Checks only the decision, through sendsTokenTo, with no request made.
    void tokenOnlyForTheApiOrigin() {
        QFETCH(QString, apiOrigin);
        QFETCH(QString, url);
        QFETCH(bool, sends);
        const ImageLoader loader(QUrl(apiOrigin), tokenSource());
        QCOMPARE(loader.sendsTokenTo(QUrl(url)), sends);
    }

    // The same path is fetched from two servers. Only the one at the API origin may receive the
    // Bearer header.
    void tokenReachesTheApiAndNoOtherServer() {
        ScriptedHttpServer api, other;
        QVERIFY(api.listen() && other.listen());
        api.enqueue(picture());
        other.enqueue(picture());
        LogCapture logs;
        ImageLoader loader(api.baseUrl(), tokenSource());
        QSignalSpy loaded(&loader, &ImageLoader::loaded);
        loader.request(at(api, "/avatars/1.png"), nullptr, {});
        loader.request(at(other, "/avatars/1.png"), nullptr, {});
        // Waiting for both loads ensures both requests are recorded before their headers are read.
        QVERIFY(waitUntil([&] { return loaded.size() == 2; }));
        QCOMPARE(api.last().header("Authorization"), "Bearer " + token.toUtf8());
        QVERIFY(!other.last().hasHeader("Authorization"));
        QVERIFY(!logs.contains(token));
    }

    // When the token source yields nothing, the request still goes out, just without an
    // Authorization header.
    void noStoredTokenSendsNoHeader() {
        ScriptedHttpServer api;
        QVERIFY(api.listen());
        api.enqueue(picture());
        ImageLoader loader(api.baseUrl(), tokenSource(std::nullopt));
        loader.request(at(api, "/a.png"), nullptr, {});
        QVERIFY(api.waitForRequests(1));
        QVERIFY(!api.last().hasHeader("Authorization"));
    }

    // The API answers with a 302 to the other server. Whether the loader follows the redirect or
    // gives up, any request that reaches the other server must lack the header.
    void redirectFromTheApiNeverTakesTheTokenElsewhere() {
        ScriptedHttpServer api, other;
        QVERIFY(api.listen() && other.listen());
        ScriptedResponse moved;
        moved.status = 302;
        moved.body.clear();
        moved.headers = {{"Location", at(other, "/stolen.png").toEncoded()}};
        api.enqueue(moved);
        other.enqueue(picture());
        ImageLoader loader(api.baseUrl(), tokenSource());
        QSignalSpy failed(&loader, &ImageLoader::failed);
        QSignalSpy loaded(&loader, &ImageLoader::loaded);
        loader.request(at(api, "/avatars/1.png"), nullptr, {});
        // Exactly one outcome signal marks the end of the request, however the redirect was
        // handled.
        QVERIFY(waitUntil([&] { return failed.size() + loaded.size() == 1; }));
        for (const RecordedRequest& request : other.requests())
            QVERIFY(!request.hasHeader("Authorization"));
    }

    // Four ways a picture can fail, each with the text the failure log should contain. With
    // answers false the server holds the request unanswered, so the 300 ms timeout ends it.
    void failedOrSlowPictureLeavesTheInitial_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("logged");
        QTest::newRow("not found")
            << 404 << QByteArray("{}") << QByteArray("application/json") << true << "HTTP 404";
        QTest::newRow("not a picture") << 200 << QByteArray("<html>oops</html>")
                                       << QByteArray("text/html") << true << "not a readable";
        QTest::newRow("too large") << 200 << png({200, 200}, Qt::blue, true)
                                   << QByteArray("image/png") << true << "larger than";
        QTest::newRow("never answers")
            << 200 << QByteArray() << QByteArray("image/png") << false << "picture failed";
    }

    void failedOrSlowPictureLeavesTheInitial() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, answers);
        QFETCH(QString, logged);
        ScriptedHttpServer api;
        QVERIFY(api.listen());
        api.enqueue({status, body, contentType, answers});
        ImageLoader::Limits limits;
        limits.maxDownloadBytes = 16 * 1024;
        limits.timeout = 300ms;
        ImageLoader loader(api.baseUrl(), tokenSource(), limits);
        // The avatar reaches the loader through the shared instance, so it has to be set before
        // the widget is built.
        ImageLoader::setShared(&loader);
        LogCapture logs;
        QSignalSpy failed(&loader, &ImageLoader::failed);

        const QString url = at(api, "/avatars/7.png").toString();
        UserAvatar avatar({.name = QStringLiteral("佐藤"), .avatarUrl = url, .size = 40});
        // Nothing waits for the server: the initial is there at once.
        QVERIFY(!avatar.hasPicture());
        // Five seconds leaves ample room for the 300 ms timeout in the row that never answers.
        QVERIFY(failed.wait(5000));
        QVERIFY(!avatar.hasPicture());
        QVERIFY(loader.hasFailed(QUrl(url)));
        // Exactly one failure line: one failed picture is logged once, not once per attempt or
        // widget.
        QCOMPARE(logs.count(QStringLiteral("[ImageLoader] picture failed: ")), 1);
        QVERIFY(logs.contains(logged));

        // Rebuilds within the retry time do not ask the server again.
        UserAvatar again({.name = QStringLiteral("佐藤"), .avatarUrl = url, .size = 40});
        QVERIFY(!again.hasPicture());
        // The second avatar neither starts a request nor waits on one. The remembered failure
        // serves it, so the server still has seen only one request.
        QVERIFY(!loader.isPending(QUrl(url)));
        QCOMPARE(api.requests().size(), 1);
    }

    void cacheStaysWithinItsBound() {
        ScriptedHttpServer api;
        QVERIFY(api.listen());
        // Cache size is counted as decoded 32-bit pixels, 64 × 64 × 4 = 16384 bytes per picture.
        // The bound 16384 × 5 / 2 = 40960 holds two pictures but not three.
        const qint64 onePicture = 64 * 64 * 4;
        ImageLoader::Limits limits;
        limits.cacheBytes = onePicture * 5 / 2; // room for two
        ImageLoader loader(api.baseUrl(), tokenSource(), limits);
        QSignalSpy loaded(&loader, &ImageLoader::loaded);
        QList<QUrl> urls;
        for (int i = 0; i < 4; ++i) {
            api.enqueue(picture(png({64, 64})));
            urls.append(at(api, QStringLiteral("/avatars/%1.png").arg(i)));
            loader.request(urls.last(), nullptr, {});
            QVERIFY(waitUntil([&] { return loaded.size() == i + 1; }));
            // The bound holds after every single load, not just at the end.
            QVERIFY(loader.cachedBytes() <= limits.cacheBytes);
        }
        // After four loads, two pictures are left (32768 bytes): the newest is kept and the first
        // one loaded has been evicted.
        QCOMPARE(loader.cachedBytes(), 2 * onePicture);
        QVERIFY(!loader.cached(urls.last()).isNull());
        QVERIFY(loader.cached(urls.first()).isNull());

        // An evicted picture is fetched again when asked for.
        api.enqueue(picture(png({64, 64})));
        // Asking again for the evicted picture makes a fifth request, after the four first loads.
        loader.request(urls.first(), nullptr, {});
        QVERIFY(api.waitForRequests(5));
    }

    // A 2000 by 1000 picture ends up cached at 256 by 128: scaled down so the longer side is 256
    // while the 2:1 shape stays.
    void hugePictureIsKeptSmall() {
        ScriptedHttpServer api;
        QVERIFY(api.listen());
        api.enqueue(picture(png({2000, 1000})));
        ImageLoader loader(api.baseUrl(), tokenSource());
        QSignalSpy loaded(&loader, &ImageLoader::loaded);
        const QUrl url = at(api, "/big.png");
        loader.request(url, nullptr, {});
        QVERIFY(loaded.wait(5000));
        QCOMPARE(loader.cached(url).size(), QSize(256, 128));
    }

    // Three widgets ask for one URL while its answer is still held back by 100 ms. A single
    // request must serve all of them, whatever their sizes and kinds.
    void oneFetchServesEveryWidget() {
        ScriptedHttpServer api;
        QVERIFY(api.listen());
        ScriptedResponse slow = picture(png({32, 32}, Qt::green));
        slow.delay = 100ms;
        api.enqueue(slow);
        ImageLoader loader(api.baseUrl(), tokenSource());
        ImageLoader::setShared(&loader);
        const QString url = at(api, "/avatars/2.png").toString();
        UserAvatar first({.name = QStringLiteral("a"), .avatarUrl = url, .size = 32});
        UserAvatar second({.name = QStringLiteral("b"), .avatarUrl = url, .size = 18});
        TenantLogo logo(url, 40);
        QVERIFY(waitUntil(
            [&] { return first.hasPicture() && second.hasPicture() && logo.showsPicture(); }));
        QCOMPARE(api.requests().size(), 1);
        // Drawn inside the circle: the middle is the picture's colour.
        const QImage drawn = first.grab().toImage();
        QCOMPARE(drawn.pixelColor(16, 16).rgb(), QColor(Qt::green).rgb());
    }

    // Both widgets drop the old address before the delayed answer arrives. When loaded fires for
    // it, neither may show it.
    void lateAnswerForAnOldAddressIsIgnored() {
        ScriptedHttpServer api;
        QVERIFY(api.listen());
        ScriptedResponse slow = picture();
        slow.delay = 100ms;
        api.enqueue(slow);
        ImageLoader loader(api.baseUrl(), tokenSource());
        ImageLoader::setShared(&loader);
        QSignalSpy loaded(&loader, &ImageLoader::loaded);
        UserAvatar avatar(
            {.name = QStringLiteral("a"), .avatarUrl = at(api, "/old.png").toString(), .size = 32});
        TenantLogo logo(at(api, "/old.png").toString(), 32);
        // Options without avatarUrl put the avatar back on its initial.
        avatar.setOptions({.name = QStringLiteral("a"), .size = 32});
        logo.setLogoUrl(QString());
        QVERIFY(loaded.wait(5000));
        QVERIFY(!avatar.hasPicture());
        QVERIFY(!logo.showsPicture());
    }
};

// Builds the application object the widgets need and runs each private slot, with every _data slot
// feeding rows to the test of the same name.
QTEST_MAIN(TestImageLoader)
#include "test_image_loader.moc"
