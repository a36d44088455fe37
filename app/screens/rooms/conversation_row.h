#pragma once

#include "widgets/pressable_row.h"
#include "widgets/user_avatar.h"

#include <QString>

#include <optional>

namespace velmio {

// What one row of the narrow room or DM list shows; the lists fill it from a `Room`.
struct ConversationRowData {
    qint64 roomId = 0;
    QString name;
    UserAvatar::Options avatar;
    bool favourite = false;
    bool muted = false;              // greyed name and a crossed-out bell
    std::optional<QString> timeText; // the relative time label
    QString subtitle;                // a second line, when not empty
    qint64 unreadCount = 0;          // bold name, accent bar and tint when above 0
    bool showBadge = false;          // the count pill
};

// A row of the narrow room and DM lists; pressing it asks to open the room.
class ConversationRow : public PressableRow {
    Q_OBJECT
public:
    explicit ConversationRow(const ConversationRowData& data, QWidget* parent = nullptr);
    const ConversationRowData& data() const { return m_data; }

Q_SIGNALS:
    void opened(qint64 roomId);

protected:
    void paintRow(QPainter& painter) override;

private:
    QWidget* buildText();
    QString spokenName() const;

    ConversationRowData m_data;
};

} // namespace velmio
