// Pictures kept on disk between runs: private files named by a hash (never the address), the
// least recently used going past the bound, a damaged file removed, and the loader showing a
// kept picture at once on the next run and keeping it when the network cannot refresh it.
#include "log_capture.h"
#include "scripted_http_server.h"
#include "services/media/image_loader.h"
#include "services/media/picture_disk_cache.h"
#include "wait.h"
#include "widgets/user_avatar.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace velmio::test;
using namespace std::chrono_literals;

namespace {

// Random pixels keep PNG compression from shrinking the files much, and each call yields different
// bytes. That lets the eviction test size its bound from one encoded image.
QImage noise(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, QRandomGenerator::global()->generate());
    return image;
}

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The token source handed to the loader. The two-run test later checks that this value never ends
// up in a kept file.
QCoro::Task<std::optional<QString>> stored() {
    co_return QStringLiteral("s3cret-t0ken");
}

// Moves a file's modification time back by the given number of seconds, so tests can set a known
// order of use among kept files.
void age(const QString& path, int seconds) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds),
                             QFileDevice::FileModificationTime));
}

} // namespace

class TestPictureDiskCache : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder sits inside a temporary directory that lives as long as the test object. cleanup
    // removes it after each test, so every test starts with no kept files.
    QString folder() const { return m_dir.filePath(QStringLiteral("pictures")); }

private Q_SLOTS:
    void cleanup() { QDir(folder()).removeRecursively(); }

    // The address carries a query secret and a host name, and neither may appear in the file name.
    // 0x0077 masks the group and other permission bits, so both file and folder must be readable
    // only by their owner. The read is converted to RGB32 before comparing, since the file may
    // come back in another format.
    void keptPicturesArePrivateAndNamedByAHash() {
        auto cache = std::make_shared<PictureDiskCache>(folder());
        const QUrl url(QStringLiteral("https://cdn.example.com/a.png?signature=s3cret"));
        const QImage picture = noise({16, 16});
        cache->write(url, picture);
        QCOMPARE(cache->read(url).convertToFormat(QImage::Format_RGB32), picture);
        QCOMPARE(cache->read(QUrl(QStringLiteral("https://cdn.example.com/b.png"))), QImage());

        const QStringList files = QDir(folder()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(!files.first().contains(QStringLiteral("s3cret")));
        QVERIFY(!files.first().contains(QStringLiteral("example")));
        QCOMPARE(QFile::permissions(cache->pathFor(url)) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(folder()) & 0x0077, QFileDevice::Permissions());
    }

    void theLeastRecentlyUsedGoPastTheBound() {
        const QUrl a(QStringLiteral("https://x.test/a.png")),
            b(QStringLiteral("https://x.test/b.png")), c(QStringLiteral("https://x.test/c.png"));
        const qint64 one = pngOf(noise({64, 64})).size();
        // The bound holds about two and a half pictures. For example, if one PNG is 12,300 bytes
        // the bound is 30,750, so the third write pushes the total near 36,900 and one file must
        // go.
        auto cache = std::make_shared<PictureDiskCache>(folder(), one * 5 / 2);
        cache->write(a, noise({64, 64}));
        age(cache->pathFor(a), 100);
        cache->write(b, noise({64, 64}));
        age(cache->pathFor(b), 50);
        // a was backdated 100 s and b 50 s; reading a now leaves b as the least recently used.
        QVERIFY(!cache->read(a).isNull()); // used now: b is the least recently used
        cache->write(c, noise({64, 64}));

        QVERIFY(QFile::exists(cache->pathFor(a)));
        QVERIFY(!QFile::exists(cache->pathFor(b)));
        QVERIFY(QFile::exists(cache->pathFor(c)));
    }

    void aDamagedFileIsRemoved() {
        auto cache = std::make_shared<PictureDiskCache>(folder());
        const QUrl url(QStringLiteral("https://x.test/a.png"));
        cache->write(url, noise({8, 8}));
        QFile file(cache->pathFor(url));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The new content starts like a PNG but stops short, so only the decode can find it
        // damaged.
        file.write("\x89PNG cut short");
        file.close();
        LogCapture logs;
        QVERIFY(cache->read(url).isNull());
        QVERIFY(!QFile::exists(cache->pathFor(url)));
        QVERIFY(
            logs.contains(QStringLiteral("[PictureCache] an unreadable picture file was removed")));
    }

    // Two loaders over one disk folder stand for two runs. The first run fetches and keeps the
    // picture. The second gets only a 503, yet must show the kept picture and keep it.
    void theNextRunShowsTheKeptPictureEvenWhenTheNetworkFails() {
        ScriptedHttpServer api;
        QVERIFY(api.listen());
        const QImage original = noise({32, 32});
        ScriptedResponse answer;
        answer.body = pngOf(original);
        answer.contentType = "image/png";
        api.enqueue(answer);
        const QString url =
            api.baseUrl().resolved(QUrl(QStringLiteral("/avatars/7.png"))).toString();
        auto disk = std::make_shared<PictureDiskCache>(folder());
        {
            ImageLoader loader(api.baseUrl(), [] { return stored(); });
            loader.setDiskCache(disk);
            ImageLoader::setShared(&loader);
            UserAvatar avatar({.name = QStringLiteral("佐藤"), .avatarUrl = url, .size = 40});
            QVERIFY(waitUntil([&] { return avatar.hasPicture(); }, 5s));
            // The file may be written after the picture already shows, so it is waited for
            // separately.
            QVERIFY(waitUntil([&] { return QFile::exists(disk->pathFor(QUrl(url))); }, 5s));
            ImageLoader::setShared(nullptr);
        }
        QFile kept(disk->pathFor(QUrl(url)));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(!kept.readAll().contains("s3cret-t0ken"));

        api.enqueue(ScriptedResponse::text("unavailable", 503));
        ImageLoader loader(api.baseUrl(), [] { return stored(); });
        loader.setDiskCache(disk);
        ImageLoader::setShared(&loader);
        LogCapture logs;
        UserAvatar avatar({.name = QStringLiteral("佐藤"), .avatarUrl = url, .size = 40});
        // The only queued answer is an error, so a picture here can only come from the kept file.
        QVERIFY(waitUntil([&] { return avatar.hasPicture(); }, 5s));
        // Two requests in total means the second run still asked the network for a refresh.
        QVERIFY(api.waitForRequests(2));
        // Once the refresh has failed, the URL must not count as failed and the cached picture
        // must still equal the original.
        QVERIFY(waitUntil([&] { return !loader.isPending(QUrl(url)); }, 5s));
        QVERIFY(avatar.hasPicture());
        QVERIFY(!loader.hasFailed(QUrl(url)));
        QCOMPARE(loader.cached(QUrl(url)).toImage().convertToFormat(QImage::Format_RGB32),
                 original);
        QVERIFY(logs.contains(QStringLiteral("[ImageLoader] picture not refreshed: ")));
        ImageLoader::setShared(nullptr);
    }
};

QTEST_MAIN(TestPictureDiskCache)
#include "test_picture_disk_cache.moc"
