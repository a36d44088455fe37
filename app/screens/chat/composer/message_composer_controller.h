#pragma once

#include <QObject>
#include <QStringList>

namespace velmio {

// The files waiting to go with the next message: local paths in the order added (the same
// path may be there twice). Every change is announced.
class MessageComposerController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QStringList attachments() const { return m_files; }
    void addAttachment(const QString& file);
    // Removes the entry at `index` (one entry even when the same path is there twice).
    void removeAttachmentAt(int index);
    void clear();

Q_SIGNALS:
    void changed();

private:
    QStringList m_files;
};

} // namespace velmio
