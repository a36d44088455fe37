// Downloaded bytes to pictures: SVG and raster formats, bounded in size, junk refused.
#include "services/media/picture_decoder.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace velmio;

namespace {

// Encodes a single-colour image in the given Qt writer format. Red is the default so that decode's
// centre-pixel check holds for every raster row.
QByteArray raster(QSize size, const char* format, QColor colour = Qt::red) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The rect covers the whole canvas in pure red, so the centre pixel is red at whatever size the
// picture is drawn. The caller's attributes set the declared size or viewBox.
QByteArray svg(const QByteArray& sizeAttributes) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + sizeAttributes +
           "><rect width=\"100%\" height=\"100%\" fill=\"#ff0000\"/></svg>";
}

} // namespace

class TestPictureDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The declared content type is not what decides: a PNG labelled octet-stream, SVG sent as
    // text/plain and SVG with no type at all must still decode. An empty expected QSize means
    // decode must return a null image.
    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QSize>("expected"); // empty: no picture

        const QByteArray square = svg(R"(width="128" height="128" viewBox="0 0 128 128")");
        QTest::newRow("png") << raster({64, 64}, "PNG") << QByteArray("image/png") << QSize(64, 64);
        QTest::newRow("png with a wrong type")
            << raster({64, 48}, "PNG") << QByteArray("application/octet-stream") << QSize(64, 48);
        // With a bound of 256 the longer side goes from 1024 to 256, a factor of 1/4, so 512
        // becomes 128.
        QTest::newRow("large jpeg scaled down, proportions kept")
            << raster({1024, 512}, "JPEG") << QByteArray("image/jpeg") << QSize(256, 128);
        // The vector picture declares 128×128 but comes out at the 256 bound, not at its declared
        // size.
        QTest::newRow("svg drawn at the largest size")
            << square << QByteArray("image/svg+xml; charset=utf-8") << QSize(256, 256);
        QTest::newRow("svg sent as text") << square << QByteArray("text/plain") << QSize(256, 256);
        // Only a 40×20 viewBox is given, so its 2:1 ratio fitted to the 256 bound yields 256×128.
        QTest::newRow("svg after an xml prolog")
            << "<?xml version=\"1.0\"?>\n" + svg(R"(viewBox="0 0 40 20")") << QByteArray()
            << QSize(256, 128);
        QTest::newRow("html page")
            << QByteArray("<html><body>404</body></html>") << QByteArray("text/html") << QSize();
        // The first 40 bytes keep the PNG signature and part of the header but no pixel data.
        QTest::newRow("truncated png")
            << raster({64, 64}, "PNG").left(40) << QByteArray("image/png") << QSize();
        QTest::newRow("broken svg")
            << QByteArray("<svg><rect") << QByteArray("image/svg+xml") << QSize();
        QTest::newRow("empty") << QByteArray() << QByteArray("image/png") << QSize();
    }

    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, contentType);
        QFETCH(QSize, expected);
        // 256 is the largest side allowed in the output; both worked sizes above follow from it.
        const QImage image = PictureDecoder::decode(bytes, contentType, 256);
        if (expected.isEmpty()) {
            QVERIFY(image.isNull());
            return;
        }
        QCOMPARE(image.size(), expected);
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        // The thresholds leave room for JPEG loss and scaling. On failure the colour's name is
        // printed.
        QVERIFY2(centre.red() > 200 && centre.green() < 50 && centre.blue() < 50,
                 qPrintable(centre.name()));
    }
};

QTEST_MAIN(TestPictureDecoder)
#include "test_picture_decoder.moc"
