#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace velmio::test {

// A loopback port free now, for a server that must come back on the same address.
inline quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace velmio::test
