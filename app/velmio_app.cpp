#include "velmio_app.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmio {

VelmioApp::VelmioApp(AppConfig config, ChannelMessenger* /*messenger*/, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config)) {
    setObjectName(QStringLiteral("VelmioApp"));
    auto* layout = new QVBoxLayout(this);
    auto* placeholder = new QLabel(title(), this);
    placeholder->setObjectName(QStringLiteral("rootPlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder);
}

} // namespace velmio
