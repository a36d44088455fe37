#include "shell/home_shell.h"

#include "container/provider_container.h"
#include "providers/realtime_providers.h"

#include <QVBoxLayout>

namespace velmio {

HomeShell::HomeShell(ProviderContainer& container, QWidget* parent)
    : ShellFrame(parent) {
    setObjectName(QStringLiteral("HomeShell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Live data runs for the session, whichever shell is shown.
    container.read(liveSyncProvider);
}

void HomeShell::setPage(QWidget* page) {
    // The adaptive shell owns the page; this one only shows it.
    m_page = page;
    if (page) {
        page->setParent(this);
        layout()->addWidget(page);
        page->show();
    }
}

} // namespace velmio
