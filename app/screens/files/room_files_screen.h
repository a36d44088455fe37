#pragma once

#include "container/async_entry.h"
#include "container/watched.h"
#include "models/message_attachment.h"
#include "screens/viewer/attachment_viewer.h"

#include <QPointer>
#include <QWidget>

namespace velmio {

class AppRouter;
class ProviderContainer;
class ToolPage;

// The files shared in a room; a card opens the file in the attachment viewer.
class RoomFilesScreen : public QWidget {
    Q_OBJECT
public:
    RoomFilesScreen(ProviderContainer& container, AppRouter* router, qint64 roomId,
                    QWidget* parent = nullptr);

    ToolPage* page() const { return m_page; }
    // The viewer opened last, while it is open.
    AttachmentViewer* viewer() const { return m_viewer; }

private:
    void refresh();
    void open(const MessageAttachment& attachment);

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    qint64 m_roomId;
    ToolPage* m_page = nullptr;
    Watched<AsyncEntry<QList<MessageAttachment>>> m_files;
    QPointer<AttachmentViewer> m_viewer;
};

} // namespace velmio
