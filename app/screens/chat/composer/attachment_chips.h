#pragma once

#include <QScrollArea>
#include <QStringList>

class QHBoxLayout;

namespace velmio {

// One row of chips, one per file to attach, scrolling sideways: the file's name (elided
// beyond 160 pixels) and a button that removes it.
class AttachmentChips : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int maxNameWidth = 160;

    explicit AttachmentChips(QWidget* parent = nullptr);

    void setFiles(const QStringList& files);

Q_SIGNALS:
    void removeRequested(int index);

private:
    QWidget* chip(const QString& path, int index);

    QWidget* m_row = nullptr;
    QHBoxLayout* m_layout = nullptr;
};

} // namespace velmio
