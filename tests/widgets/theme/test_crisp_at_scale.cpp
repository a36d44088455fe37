// At a device pixel ratio of 1.5, the program's drawn pictures (line icons, the product logo,
// the do-not-disturb moon, the task status mark) carry pixels for that ratio: none is drawn at
// another ratio and scaled.
#include "models/chat_task.h"
#include "screens/notification_settings/moon_icon.h"
#include "screens/tasks/task_tile.h"
#include "theme/vector_icon.h"
#include "widgets/product_logo.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

using namespace velmio;

class TestCrispAtScale : public QObject {
    Q_OBJECT

    // The pixel sizes an icon holds.
    static QList<QSize> pixelSizes(const QIcon& icon) { return icon.availableSizes(); }

private Q_SLOTS:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 1.5); }

    void iconsHoldPixelsForTheScreensRatio() {
        QCOMPARE(pixelSizes(vectorIcon(VectorIcon::Back, Qt::black, 16)),
                 (QList<QSize>{QSize(24, 24)}));
        QCOMPARE(pixelSizes(moonIcon(Qt::black, true, 20)), (QList<QSize>{QSize(30, 30)}));
        ChatTask task;
        task.title = QStringLiteral("資料を送る");
        task.status = QStringLiteral("open");
        TaskTile tile(task);
        QCOMPARE(pixelSizes(tile.statusButton()->icon()), (QList<QSize>{QSize(33, 33)}));
    }

    void theLogoToo() {
        ProductLogo logo(24);
        QCOMPARE(logo.pixmap().devicePixelRatio(), 1.5);
        QCOMPARE(logo.pixmap().deviceIndependentSize(), QSizeF(24, 24));
    }
};

QTEST_MAIN(TestCrispAtScale)
#include "test_crisp_at_scale.moc"
