/*
 * machineDeviceId passes the platform's unique machine id through as Latin-1, with a fixed
 * fallback when it is empty; newRunDeviceId hex-encodes fresh system-random bytes.
 */
#include "services/platform/device_id.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSysInfo>

#include <array>

namespace velmio {

QString machineDeviceId() {
    const QByteArray id = QSysInfo::machineUniqueId();
    return id.isEmpty() ? QStringLiteral("macos-unknown") : QString::fromLatin1(id);
}

QString newRunDeviceId() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // Four 32-bit words give the 16 bytes, so toHex yields 32 characters.
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace velmio
