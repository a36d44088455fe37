#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScrollArea>
#include <QStringList>

class QHBoxLayout;

namespace velmio {

// One row of chips, one per file to attach, scrolling sideways: the file's name (elided
// beyond 160 pixels) and a button that removes it. A file that came as a picture (pasted)
// shows the picture small instead of the attach mark.
class AttachmentChips : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int maxNameWidth = 160;

    explicit AttachmentChips(QWidget* parent = nullptr);

    void setFiles(const QStringList& files);
    // The picture to show for `path`, made small here; kept while the path is listed.
    void setThumbnail(const QString& path, const QImage& picture);
    bool hasThumbnail(const QString& path) const { return m_thumbnails.contains(path); }

Q_SIGNALS:
    void removeRequested(int index);

private:
    QWidget* chip(const QString& path, int index);

    QWidget* m_row = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QHash<QString, QPixmap> m_thumbnails;
};

} // namespace velmio
