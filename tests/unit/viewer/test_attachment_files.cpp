// The viewer's files on disk: cache names, numbered copies in Downloads that never
// overwrite, and how much of a text file is shown.
#include "screens/viewer/text_preview_content.h"
#include "services/media/attachment_file_names.h"
#include "services/media/save_to_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;

namespace {

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAttachmentFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cacheNames() {
        const QUrl a(QStringLiteral("http://127.0.0.1:8765/api/mobile/velmio/attachments/1"));
        const QUrl b(QStringLiteral("http://127.0.0.1:8765/api/mobile/velmio/attachments/2"));
        const QString name = attachmentCacheFileName(a, QStringLiteral("a/b:c\\d.txt"));
        QVERIFY(name.startsWith(QLatin1String("preview-")));
        QVERIFY(name.endsWith(QLatin1String("-a_b_c_d.txt")));
        QVERIFY(!name.contains(QLatin1Char('/')));
        // Stable for one address, different for another.
        QCOMPARE(attachmentCacheFileName(a, QStringLiteral("x")),
                 attachmentCacheFileName(a, QStringLiteral("x")));
        QVERIFY(attachmentCacheFileName(a, QStringLiteral("x")) !=
                attachmentCacheFileName(b, QStringLiteral("x")));
    }

    // A name from the server cannot hide its kind, its place or a part of itself: no control
    // or bidirectional control character, no hidden file, a bounded length with the
    // extension kept.
    void safeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "report.pdf"
                               << "report.pdf";
        QTest::newRow("Japanese and emoji") << "議事録 🎉 2024.pdf"
                                            << "議事録 🎉 2024.pdf";
        QTest::newRow("separators") << "../../etc/passwd"
                                    << "_.._etc_passwd";
        QTest::newRow("colon and backslash") << "C:\\tmp\\x"
                                             << "C__tmp_x";
        QTest::newRow("parent folder") << ".."
                                       << "attachment";
        QTest::newRow("empty") << ""
                               << "attachment";
        QTest::newRow("NUL") << QStringLiteral("report.desktop") + QChar(0) + QStringLiteral(".pdf")
                             << "report.desktop_.pdf";
        QTest::newRow("right-to-left override")
            << QStringLiteral("invoice\u202etxt.exe") << "invoice_txt.exe";
        QTest::newRow("isolates and marks")
            << QStringLiteral("a\u2066b\u2069c\u200f.txt") << "a_b_c_.txt";
        QTest::newRow("leading dot") << ".bashrc"
                                     << "bashrc";
        QTest::newRow("leading dots and blanks") << " . .profile "
                                                 << "profile";
        QTest::newRow("escape") << "\x1b[31mred.txt"
                                << "_[31mred.txt";
        QTest::newRow("line breaks") << "a\r\nb\tc.txt"
                                     << "a__b_c.txt";
        QTest::newRow("C1 and DEL") << QStringLiteral("a\u009bb\u007fc.txt") << "a_b_c.txt";
        QTest::newRow("nothing but controls") << "\n\t"
                                              << "__";
        const QString longBase(300, QLatin1Char('n'));
        QTest::newRow("long name keeps its extension")
            << longBase + QStringLiteral(".pdf")
            << QString(maxAttachmentNameBytes - 4, QLatin1Char('n')) + QStringLiteral(".pdf");
        // Three bytes a character: the cut falls on a whole one.
        const QString longJapanese(100, QChar(0x3042));
        QTest::newRow("long Japanese name")
            << longJapanese + QStringLiteral(".docx")
            << QString((maxAttachmentNameBytes - 5) / 3, QChar(0x3042)) + QStringLiteral(".docx");
        QTest::newRow("long name with a long tail")
            << QStringLiteral("a.") + longBase << QStringLiteral("a.") + longBase.left(198);
    }
    void safeNames() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(safeAttachmentName(name), safe);
        QVERIFY(safeAttachmentName(name).toUtf8().size() <= maxAttachmentNameBytes);
    }

    // The file written is the one reported, under the safe name, inside the folder.
    void savesUnderTheNameItReports() {
        QTemporaryDir downloads;
        QTemporaryDir source;
        const QString cached = source.filePath(QStringLiteral("cached"));
        QVERIFY(writeFile(cached, "%PDF"));
        const SavedCopy copy =
            saveCopyToFolder(cached, downloads.path(),
                             QStringLiteral("report.desktop") + QChar(0) + QStringLiteral(".pdf"));
        QVERIFY(copy.path);
        QCOMPARE(*copy.path,
                 QDir(downloads.path()).filePath(QStringLiteral("report.desktop_.pdf")));
        QCOMPARE(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("report.desktop_.pdf")});
        QCOMPARE(readFile(*copy.path), QByteArray("%PDF"));
    }

    // Saving the same name again numbers it from 2 on, before the extension or at the end;
    // no existing file is ever replaced, even when all 99 names are taken.
    void numberedCopies() {
        QTemporaryDir downloads;
        QTemporaryDir source;
        const QString cached = source.filePath(QStringLiteral("cached"));
        QVERIFY(writeFile(cached, "new content"));
        const QString folder = downloads.path();
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("a.pdf")), "old"));

        QCOMPARE(*saveCopyToFolder(cached, folder, QStringLiteral("a.pdf")).path,
                 QDir(folder).filePath(QStringLiteral("a (2).pdf")));
        QCOMPARE(*saveCopyToFolder(cached, folder, QStringLiteral("a.pdf")).path,
                 QDir(folder).filePath(QStringLiteral("a (3).pdf")));
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("a.pdf"))), QByteArray("old"));
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("a (3).pdf"))),
                 QByteArray("new content"));

        QCOMPARE(*saveCopyToFolder(cached, folder, QStringLiteral("README")).path,
                 QDir(folder).filePath(QStringLiteral("README")));
        QCOMPARE(*saveCopyToFolder(cached, folder, QStringLiteral("README")).path,
                 QDir(folder).filePath(QStringLiteral("README (2)")));
        // A name with separators lands inside the folder, with "_" in their place.
        QCOMPARE(*saveCopyToFolder(cached, folder, QStringLiteral("../x:y.txt")).path,
                 QDir(folder).filePath(QStringLiteral("_x_y.txt")));

        for (int n = 4; n <= 99; ++n)
            QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("a (%1).pdf").arg(n)), "old"));
        const SavedCopy full = saveCopyToFolder(cached, folder, QStringLiteral("a.pdf"));
        QVERIFY(!full.path);
        QVERIFY(!full.error.isEmpty());
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("a (99).pdf"))), QByteArray("old"));
    }

    void missingFolder() {
        QTemporaryDir source;
        const QString cached = source.filePath(QStringLiteral("cached"));
        QVERIFY(writeFile(cached, "x"));
        const SavedCopy copy =
            saveCopyToFolder(cached, source.filePath(QStringLiteral("none")), QStringLiteral("x"));
        QVERIFY(!copy.path);
        QCOMPARE(copy.error, QStringLiteral("Downloads フォルダを 取得できませんでした"));
    }

    void dangingLinkIsTaken() {
        QTemporaryDir folder;
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("nowhere")),
                            folder.filePath(QStringLiteral("n.txt"))));
        QCOMPARE(*uniqueDestination(folder.path(), QStringLiteral("n.txt")),
                 folder.filePath(QStringLiteral("n (2).txt")));
    }

    // At the limit the whole file shows; one byte more shows the first MiB and says so,
    // without a broken character where the cut falls inside one.
    void textLimit() {
        QTemporaryDir dir;
        const qint64 limit = TextPreviewContent::limitBytes;
        const QString exact = dir.filePath(QStringLiteral("exact.txt"));
        QVERIFY(writeFile(exact, QByteArray(limit, 'a')));
        const auto whole = TextPreviewContent::read(exact);
        QCOMPARE(qint64(whole.text.size()), limit);
        QVERIFY(whole.notice.isEmpty());

        const QString over = dir.filePath(QStringLiteral("over.txt"));
        // "あ" is three bytes: the limit falls in the middle of the last one shown.
        QByteArray bytes(limit - 1, 'a');
        bytes += QStringLiteral("あいう").toUtf8();
        QVERIFY(writeFile(over, bytes));
        const auto cut = TextPreviewContent::read(over);
        QCOMPARE(qint64(cut.text.size()), limit - 1);
        QVERIFY(!cut.text.contains(QChar::ReplacementCharacter));
        QVERIFY(cut.notice.contains(QStringLiteral("( %1 KB )").arg(bytes.size() / 1024)));
        QVERIFY(cut.error.isEmpty());

        const auto missing = TextPreviewContent::read(dir.filePath(QStringLiteral("none")));
        QVERIFY(missing.error.startsWith(QStringLiteral("読み込み 失敗: ")));
    }
};

QTEST_GUILESS_MAIN(TestAttachmentFiles)
#include "test_attachment_files.moc"
