/*
 * Builds one pressable row from a ConversationRowData copy. From left to right it holds an avatar,
 * an optional star, a text column that takes the spare width, an optional muted bell and an
 * optional unread badge. The same data gives the accessible name and, in paintRow, the unread
 * background. A click emits opened with the room id. The data is fixed at construction, so a
 * changed room needs a new row widget.
 */
#include "screens/rooms/conversation_row.h"

#include "theme/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/icon_view.h"
#include "widgets/unread_badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

namespace velmio {

namespace {
constexpr int unreadBarWidth = 3;
}

ConversationRow::ConversationRow(const ConversationRowData& data, QWidget* parent)
    : PressableRow(parent)
    , m_data(data) {
    // The room id makes each row's object name distinct, e.g. "conversationRow-42".
    setObjectName(QStringLiteral("conversationRow-%1").arg(data.roomId));
    setAccessibleName(spokenName());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(10);
    auto* avatar = new UserAvatar(data.avatar, this);
    avatar->setObjectName(QStringLiteral("rowAvatar"));
    layout->addWidget(avatar);
    if (data.favourite) {
        auto* star = new IconView(VectorIcon::Star, &AppTheme::accent, 14, this);
        star->setObjectName(QStringLiteral("favouriteMark"));
        layout->addWidget(star);
    }
    layout->addWidget(buildText(), 1);
    if (data.muted) {
        auto* bell = new IconView(VectorIcon::BellOff, &AppTheme::hint, 16, this);
        bell->setObjectName(QStringLiteral("mutedMark"));
        layout->addWidget(bell);
    }
    // The pill needs both the flag and a positive count; with showBadge false an unread row still
    // gets the bold name, bar and tint.
    if (data.showBadge && data.unreadCount > 0)
        layout->addWidget(new UnreadBadge(data.unreadCount, this));
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT opened(m_data.roomId); });
}

QWidget* ConversationRow::buildText() {
    const AppTheme& theme = appTheme();
    const bool unread = m_data.unreadCount > 0;
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(8);
    auto* name = new ElidedLabel(m_data.name, box);
    name->setObjectName(QStringLiteral("rowName"));
    // The name, and the time below it, go bold only when unreadCount is above zero.
    name->setFont(theme.font(TextRole::Body, unread ? QFont::Bold : QFont::Normal));
    if (m_data.muted)
        name->setProperty("role", QStringLiteral("muted"));
    firstLine->addWidget(name, 1);
    if (m_data.timeText) {
        auto* time = new QLabel(*m_data.timeText, box);
        time->setObjectName(QStringLiteral("rowTime"));
        time->setFont(theme.font(TextRole::Small, unread ? QFont::Bold : QFont::Normal));
        QPalette p = time->palette();
        // An unread row's time takes the navigationSelected colour; otherwise it takes the hint
        // colour.
        p.setColor(QPalette::WindowText, unread ? theme.navigationSelected : theme.hint);
        time->setPalette(p);
        firstLine->addWidget(time);
    }
    column->addLayout(firstLine);
    if (!m_data.subtitle.isEmpty()) {
        auto* subtitle = new ElidedLabel(m_data.subtitle, box);
        subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        subtitle->setFont(theme.font(TextRole::Small));
        subtitle->setProperty("role", QStringLiteral("muted"));
        column->addWidget(subtitle);
    }
    return box;
}

QString ConversationRow::spokenName() const {
    QStringList parts{m_data.name};
    if (m_data.timeText)
        parts << *m_data.timeText;
    if (m_data.unreadCount > 0)
        parts << UnreadBadge::spokenText(m_data.unreadCount);
    if (m_data.muted)
        parts << QStringLiteral("通知オフ");
    // The parts are joined with "、"; e.g. a muted room with a time label and no unread reads as
    // name、time、通知オフ.
    return parts.join(QStringLiteral("、"));
}

void ConversationRow::paintRow(QPainter& painter) {
    // A count of zero or below paints nothing extra, so the row keeps its normal background.
    if (m_data.unreadCount <= 0)
        return;
    // News stands out by a tint and a bar on the left edge.
    const AppTheme& theme = appTheme();
    painter.fillRect(rect(), theme.unreadTint);
    // The bar is drawn after the tint, so the left 3 px show the full accent colour.
    painter.fillRect(QRect(0, 0, unreadBarWidth, height()), theme.accent);
}

} // namespace velmio
