/*
 * Fills the picker list from mention rows and rebuilds the items only when the rows differ from
 * the last ones, so an unchanged list just moves the highlight. Each member row gets an icon
 * painted from whatever avatar picture is available now. When the image loader later delivers a
 * picture, every row with that URL is repainted.
 */
#include "screens/chat/composer/mention_picker.h"

#include "services/media/image_loader.h"
#include "theme/vector_icon.h"
#include "widgets/user_avatar.h"

#include <QPainter>

namespace velmio {

namespace {

QString labelOf(const MentionMember& member) {
    if (member.isEveryone())
        return QStringLiteral("📣  @channel    全員に通知");
    return member.name;
}

} // namespace

MentionPicker::MentionPicker(QWidget* parent)
    : PickerList(QStringLiteral("mentionPicker"), QStringLiteral("メンション候補"), parent) {
    setIconSize(QSize(avatarSize, avatarSize));
}

void MentionPicker::setRows(const QList<MentionMember>& rows, int highlighted) {
    // Comparing whole rows leaves the items untouched while typing does not change the matches.
    if (rows != m_rows) {
        m_rows = rows;
        clear();
        for (const auto& member : rows) {
            auto* item = new QListWidgetItem(labelOf(member), this);
            // The everyone row gets no icon; its label carries the marker instead.
            if (!member.isEveryone())
                item->setIcon(iconFor(member));
            item->setData(Qt::AccessibleTextRole, member.isEveryone()
                                                      ? QStringLiteral("@channel 全員に通知")
                                                      : member.name);
        }
    }
    highlight(highlighted);
}

QIcon MentionPicker::iconFor(const MentionMember& member) {
    const QString url = member.avatarUrl.value_or(QString());
    QPixmap picture;
    if (ImageLoader* loader = ImageLoader::shared(); loader && !url.isEmpty()) {
        // The picture returned now is painted at once, and the callback repaints the matching rows
        // once the loader has the picture.
        picture =
            loader->request(QUrl(url), this, [this, url](const QPixmap&) { pictureArrived(url); });
    }
    const qreal ratio = devicePixelRatioF();
    QPixmap icon = transparentPixmap(QSize(avatarSize, avatarSize), ratio);
    QPainter painter(&icon);
    UserAvatar::paint(painter, QPointF(0, 0),
                      {.name = member.name, .avatarUrl = url, .size = avatarSize}, picture);
    painter.end();
    return QIcon(icon);
}

void MentionPicker::pictureArrived(const QString& avatarUrl) {
    // Bounded by both counts, so the index stays inside m_rows and the list's items alike.
    for (int i = 0; i < m_rows.size() && i < count(); ++i) {
        if (m_rows.at(i).avatarUrl == avatarUrl)
            item(i)->setIcon(iconFor(m_rows.at(i)));
    }
}

} // namespace velmio
