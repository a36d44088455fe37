// The files list's size text and the kind that decides how the viewer previews a file.
#include "screens/files/file_kind.h"

#include <QTest>

using namespace velmio;

class TestFileKind : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatBytes_data() {
        // Each row gives a byte count and the text the files list shows for it.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 B");
        // Below 1024 the count is shown whole in bytes; from 1024 on it is divided by 1024 per
        // unit and shown with one decimal.
        QTest::newRow("last byte count") << qint64(1023) << QStringLiteral("1023 B");
        QTest::newRow("first kilobyte") << qint64(1024) << QStringLiteral("1.0 KB");
        QTest::newRow("rounded half") << qint64(1536) << QStringLiteral("1.5 KB");
        // 1048575 / 1024 is 1023.999, which rounds to 1024.0 while staying in kilobytes, because
        // the unit only changes at exactly 1048576.
        QTest::newRow("kilobytes end below a megabyte")
            << qint64(1048575) << QStringLiteral("1024.0 KB");
        QTest::newRow("first megabyte") << qint64(1048576) << QStringLiteral("1.0 MB");
        QTest::newRow("first gigabyte") << qint64(1073741824) << QStringLiteral("1.0 GB");
        // The cast to qint64 comes before the multiplication, since 5 * 1073741824 would overflow
        // an int; 5 GB plus half a gigabyte gives 5.5 GB.
        QTest::newRow("many gigabytes")
            << qint64(5) * 1073741824 + 536870912 << QStringLiteral("5.5 GB");
    }
    void formatBytes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(velmio::formatBytes(bytes), text);
    }

    void kindFor_data() {
        QTest::addColumn<QString>("name");
        // "-" leaves the attachment's type unset, which is a different case from an empty string.
        QTest::addColumn<QString>("mime"); // "-" for none
        QTest::addColumn<QString>("kind");
        // An image type decides the kind whatever the extension, and the type is compared without
        // regard to case.
        QTest::newRow("image by type, whatever the name") << "photo.pdf"
                                                          << "image/webp"
                                                          << "image";
        QTest::newRow("image type in capitals") << "scan"
                                                << "IMAGE/PNG"
                                                << "image";
        QTest::newRow("pdf by type") << "report"
                                     << "application/pdf"
                                     << "pdf";
        QTest::newRow("pdf by extension") << "Report.PDF"
                                          << "application/octet-stream"
                                          << "pdf";
        // A generic binary type falls back to the extension, and the extension is also compared
        // without regard to case.
        QTest::newRow("markdown in capitals, binary type") << "README.MD"
                                                           << "application/octet-stream"
                                                           << "text";
        QTest::newRow("log without type") << "server.log"
                                          << "-"
                                          << "text";
        // A text/plain type still counts as text when it carries parameters such as a charset.
        QTest::newRow("plain text with charset, no extension") << "notes"
                                                               << "text/plain; charset=utf-8"
                                                               << "text";
        QTest::newRow("python in capitals") << "SCRIPT.PY"
                                            << "-"
                                            << "code";
        QTest::newRow("json") << "data.json"
                              << "application/json"
                              << "code";
        // Only the part after the last dot is looked at, so .tar.gz is judged by gz and becomes
        // other.
        QTest::newRow("only the last extension counts") << "backup.tar.gz"
                                                        << "application/gzip"
                                                        << "other";
        // An explicit text/plain type takes precedence over an extension that would otherwise mean
        // code.
        QTest::newRow("code-like name with text type is text") << "main.py"
                                                               << "text/plain"
                                                               << "text";
        QTest::newRow("no extension, no type") << "Makefile"
                                               << "-"
                                               << "other";
        // text/html alone gives other, so not every text/ type is taken as text.
        QTest::newRow("html type alone is not text") << "page"
                                                     << "text/html"
                                                     << "other";
        // A name ending in a dot has an empty extension and so falls through to other.
        QTest::newRow("trailing dot") << "file."
                                      << "-"
                                      << "other";
    }
    void kindFor() {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(QString, kind);
        // Only the name and, when given, the type are set, so the kind rests on these two fields
        // alone.
        MessageAttachment file;
        file.originalName = name;
        if (mime != QLatin1String("-"))
            file.mimeType = mime;
        QCOMPARE(velmio::kindFor(file), kind);
    }
};

// No GUI objects are needed, so a QCoreApplication is enough for these pure functions.
QTEST_GUILESS_MAIN(TestFileKind)
#include "test_file_kind.moc"
