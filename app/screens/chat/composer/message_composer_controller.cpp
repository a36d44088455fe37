/*
 * Keeps the pending attachment paths in the order added and emits changed after each edit that
 * alters the list; an out-of-range removal and clearing an empty list stay silent.
 */
#include "screens/chat/composer/message_composer_controller.h"

namespace velmio {

void MessageComposerController::addAttachment(const QString& file) {
    m_files << file;
    Q_EMIT changed();
}

void MessageComposerController::removeAttachmentAt(int index) {
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    Q_EMIT changed();
}

void MessageComposerController::clear() {
    if (m_files.isEmpty())
        return;
    m_files.clear();
    Q_EMIT changed();
}

} // namespace velmio
