/*
 * Shows the composer's attachment list as a sideways-scrolling row of chips. setFiles rebuilds
 * every chip from the given paths; each chip has a name label and a remove button, and the button
 * reports its position through removeRequested. A picture set for a path with setThumbnail
 * replaces the clip mark, but only on chips built after it was set, because chips read thumbnails
 * when they are created. The row's height collapses to zero when the list is empty.
 */
#include "screens/chat/composer/attachment_chips.h"

#include "theme/app_theme.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velmio {

AttachmentChips::AttachmentChips(QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("attachmentChips"));
    setAccessibleName(QStringLiteral("添付ファイル"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Vertical scrolling is off because setFiles fixes the height to fit one row.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_row = new QWidget(this);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    // The trailing stretch keeps the chips to the left. It stays as the last item, because
    // setFiles removes items only while more than one remains.
    m_layout->addStretch(1);
    setWidget(m_row);
}

void AttachmentChips::setThumbnail(const QString& path, const QImage& picture) {
    // The image is scaled to twice the icon size in device pixels. For example, iconSize 16 on a
    // 2× screen gives a 64 px image shown at 32 logical pixels.
    const int side = 2 * appTheme().iconSize;
    const qreal ratio = devicePixelRatioF();
    QPixmap small = QPixmap::fromImage(
        picture.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    small.setDevicePixelRatio(ratio);
    m_thumbnails.insert(path, small);
}

void AttachmentChips::setFiles(const QStringList& files) {
    // Thumbnails of paths no longer listed are dropped, so the map holds only listed files.
    for (auto it = m_thumbnails.begin(); it != m_thumbnails.end();)
        it = files.contains(it.key()) ? std::next(it) : m_thumbnails.erase(it);
    while (m_layout->count() > 1) {
        QLayoutItem* item = m_layout->takeAt(0);
        // A chip may be removing itself from inside its button's click.
        if (QWidget* old = item->widget()) {
            // The old chip is hidden and deleted later rather than at once, because its own
            // button's click may still be running.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    // Each chip is inserted at its index, which keeps every chip ahead of the trailing stretch.
    for (int i = 0; i < files.size(); ++i)
        m_layout->insertWidget(i, chip(files.at(i), i));
    // The 4 extra pixels give room beyond the chips' own size hint.
    setFixedHeight(files.isEmpty() ? 0 : m_row->sizeHint().height() + 4);
}

QWidget* AttachmentChips::chip(const QString& path, int index) {
    const AppTheme& theme = appTheme();
    const QString name = QFileInfo(path).fileName();
    auto* chip = new QFrame(m_row);
    chip->setObjectName(QStringLiteral("attachmentChip"));
    chip->setFrameShape(QFrame::StyledPanel);
    chip->setStyleSheet(
        QStringLiteral("#attachmentChip { border: 1px solid %1; border-radius: %2px; }")
            .arg(theme.inputBorder.name())
            .arg(theme.rowRadius));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(8, 2, 4, 2);
    layout->setSpacing(4);
    const auto thumbnail = m_thumbnails.constFind(path);
    if (thumbnail != m_thumbnails.cend()) {
        auto* picture = new QLabel(chip);
        picture->setObjectName(QStringLiteral("attachmentThumbnail"));
        picture->setPixmap(*thumbnail);
        picture->setAccessibleName(name);
        layout->addWidget(picture);
    }
    auto* label = new QLabel(chip);
    label->setTextFormat(Qt::PlainText);
    // Names longer than maxNameWidth pixels are cut with an ellipsis; the tooltip keeps the full
    // name.
    const QString elided = label->fontMetrics().elidedText(name, Qt::ElideRight, maxNameWidth);
    label->setText(thumbnail != m_thumbnails.cend() ? elided : QStringLiteral("📎 ") + elided);
    label->setToolTip(name);
    layout->addWidget(label);
    auto* remove = new QToolButton(chip);
    remove->setText(QStringLiteral("×"));
    remove->setAccessibleName(name + QStringLiteral(" を添付から外す"));
    remove->setToolTip(remove->accessibleName());
    remove->setAutoRaise(true);
    layout->addWidget(remove);
    // The captured index is valid only until the next setFiles, which rebuilds every chip with
    // fresh indices.
    connect(remove, &QToolButton::clicked, this, [this, index] { Q_EMIT removeRequested(index); });
    return chip;
}

} // namespace velmio
