/*
 * Builds small sample files in memory for seeded attachments. It makes an RGB gradient and passes
 * it to the PNG encoder, assembles a one-page PDF object by object with its cross-reference table,
 * and returns a UTF-8 text note.
 */
#include "seed/demo_files.h"

#include "api/png_encoder.h"

#include <QList>

namespace velmio::devserver::demo_files {

QByteArray png(int width, int height) {
    QByteArray pixels;
    pixels.reserve(width * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red rises from left to right and green from top to bottom, while blue stays at 200;
            // since x < width, red stays below 220. For example, width 96 and x 48 give 40 +
            // 180*48/96 = 130.
            pixels += static_cast<char>(40 + 180 * x / width);
            pixels += static_cast<char>(90 + 120 * y / height);
            pixels += static_cast<char>(200);
        }
    }
    return encodePng(width, height, pixels, false);
}

QByteArray pdf(const QByteArray& line) {
    const QByteArray stream = "BT /F1 18 Tf 72 720 Td (" + line + ") Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
            "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Each offset is taken before its object is written, because the xref table lists where
        // each object starts; objects are numbered from 1 in list order, matching the "N 0 R"
        // references.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The size is the object count plus one for the free entry 0, and each offset is padded to ten
    // digits.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray text() {
    return QStringLiteral("リリース手順メモ\n\n1. main を最新にする\n2. scripts/test を通す\n"
                          "3. タグを打つ\n4. リリースノートを書く\n")
        .toUtf8();
}

} // namespace velmio::devserver::demo_files
