#pragma once

#include "config/app_config.h"

#include <QWidget>

namespace velmio {

class ChannelMessenger;

// The root: everything the program shows lives inside it.
class VelmioApp : public QWidget {
    Q_OBJECT
public:
    VelmioApp(AppConfig config, ChannelMessenger* messenger, QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("ヴェルミオ"); }

private:
    AppConfig m_config;
};

} // namespace velmio
