/*
 * Writes a minimal PNG: the signature, one IHDR, a single IDAT holding all rows, and IEND. Each
 * chunk is its length, type, data and a CRC over the type plus the data.
 */
#include "api/png_encoder.h"

#include <QtEndian>

namespace velmio::devserver {

namespace {

// Bitwise CRC-32 as PNG chunks require. 0u - (crc & 1u) is all ones when the low bit is set and
// zero otherwise, so the polynomial is XORed in without a branch.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const QByteArray& type, const QByteArray& data) {
    return bigEndian(static_cast<quint32>(data.size())) + type + data +
           bigEndian(crc32(type + data));
}

} // namespace

QByteArray encodePng(int width, int height, const QByteArray& pixels, bool withAlpha) {
    const int channels = withAlpha ? 4 : 3;
    QByteArray header =
        bigEndian(static_cast<quint32>(width)) + bigEndian(static_cast<quint32>(height));
    header += '\x08';                        // 8 bits per channel
    header += withAlpha ? '\x06' : '\x02';   // RGBA or RGB
    header += QByteArray("\x00\x00\x00", 3); // deflate, adaptive filters, no interlace
    QByteArray rows;
    // Each row takes one filter byte plus width × channels bytes, so width 2 in RGB gives 7 bytes
    // per row.
    rows.reserve(height * (1 + width * channels));
    for (int y = 0; y < height; ++y) {
        rows += '\0'; // filter: none
        // Row y starts at y × width × channels, computed as qsizetype; for width 2 in RGB, row 1
        // starts at byte 6.
        rows += pixels.mid(qsizetype(y) * width * channels, qsizetype(width) * channels);
    }
    // qCompress gives a zlib stream behind a 4-byte length, which PNG does not want.
    const QByteArray zlib = qCompress(rows).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", {});
}

} // namespace velmio::devserver
