/*
 * Shows a room's files from a watched provider as a list of cards, rebuilt each time the provider
 * changes. A tapped file opens in the attachment viewer with a URL built for the current tenant,
 * and back routes to the room's own screen.
 */
#include "screens/files/room_files_screen.h"

#include "container/provider_container.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "routing/app_router.h"
#include "screens/files/file_kind.h"
#include "screens/pins/tool_card.h"
#include "screens/pins/tool_page.h"
#include "screens/viewer/attachment_viewer.h"
#include "services/api/mobile_api_service.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmio {

namespace {

// Image attachments get an image icon, others a generic file icon, each with a matching accessible
// name.
QWidget* fileIcon(bool isImage) {
    auto* icon = new QLabel;
    constexpr int size = 32;
    icon->setPixmap(
        vectorIcon(isImage ? VectorIcon::Image : VectorIcon::File, appTheme().hint, size)
            .pixmap(size, size));
    icon->setAccessibleName(isImage ? QStringLiteral("画像") : QStringLiteral("ファイル"));
    return icon;
}

} // namespace

RoomFilesScreen::RoomFilesScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
                                 QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_roomId(roomId)
    , m_files(container.watch(roomFilesProvider(roomId))) {
    setObjectName(QStringLiteral("RoomFilesScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ToolPage(
        {QStringLiteral("ファイル"), QStringLiteral("共有されたファイルはありません")}, this);
    layout->addWidget(m_page);
    connect(m_page, &ToolPage::backRequested, this, [this] {
        if (m_router)
            m_router->go(QStringLiteral("/rooms/%1").arg(m_roomId));
    });
    m_files.onChange(this, [this] { refresh(); });
    refresh();
}

void RoomFilesScreen::refresh() {
    const auto state = m_files.value();
    // The spinner shows only on the first load: while reloading with a value already held, the
    // held files keep showing.
    if (state.isLoading() && !state.hasValue())
        return m_page->showLoading();
    // An error outranks held data: any error state shows the error even when a value is still
    // present.
    if (state.hasError())
        return m_page->showError(state.errorText());
    const QList<MessageAttachment> files = state.valueOr({});
    if (files.isEmpty())
        return m_page->showEmpty();
    QList<QWidget*> cards;
    // Cards are built anew on each refresh; the file is captured by value so the click still has
    // it later.
    for (const MessageAttachment& file : files) {
        auto* card = new ToolCard({.leading = fileIcon(file.isImage()),
                                   .title = file.originalName,
                                   .subtitle = formatBytes(file.sizeBytes),
                                   .subtitleLines = 1});
        connect(card, &ToolCard::clicked, this, [this, file] { open(file); });
        cards << card;
    }
    m_page->showCards(cards);
}

void RoomFilesScreen::open(const MessageAttachment& attachment) {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // With no tenant no URL can be built, and the tap is ignored.
    if (!tenant)
        return;
    const QUrl url = m_container.read(mobileApiProvider).attachmentUrl(*tenant, attachment.id);
    // Kept in a QPointer, so viewer() turns null once that viewer is destroyed; opening another
    // file replaces it.
    m_viewer = AttachmentViewer::show(m_container, this, attachment.originalName,
                                      kindFor(attachment), url);
}

} // namespace velmio
