#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmio::devserver {

struct DemoPerson {
    QString email;
    QString name;
};

// The demo accounts, in a fixed order: alice, bob, carol, dave, erin, frank.
QList<DemoPerson> demoPeople();
// Lines of demo conversation; "{next}" becomes a mention of the next speaker.
QStringList generalLines();
QStringList devLines();
QStringList designLines();
QStringList randomLines();
QStringList dmLines();

} // namespace velmio::devserver
