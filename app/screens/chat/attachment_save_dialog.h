#pragma once

#include "models/message_attachment.h"

#include <QCoroTask>
#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

namespace velmio {

class ProviderContainer;

// What opening an attachment shows until it has a viewer of its own: the file's name and
// size and a save action that downloads it (with the user's token) to a chosen file.
class AttachmentSaveDialog : public QDialog {
    Q_OBJECT
public:
    AttachmentSaveDialog(ProviderContainer& container, MessageAttachment attachment, QUrl address,
                         QWidget* parent = nullptr);

    // Downloads the attachment into `path`; the dialog's status line says how it went.
    QCoro::Task<> saveTo(QString path);

private:
    void chooseFile();

    ProviderContainer& m_container;
    MessageAttachment m_attachment;
    QUrl m_address;
    QLabel* m_status = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace velmio
