// The smallest Qt Widgets program that shows a window with some text: the baseline
// against which the program's start-up time and memory are measured.
#include "first_paint_probe.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    velmio::host::FirstPaintProbe probe(QStringLiteral("minimal"));
    QLabel window(QStringLiteral("ヴェルミオ"));
    window.setObjectName(QStringLiteral("minimal"));
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
