#pragma once

#include <QObject>

namespace velmio {

// Follows one request's upload and lets its owner stop it: `progressed` reports the bytes
// sent so far, `cancel` aborts the request (which then fails as cancelled).
class UploadProgress : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel() {
        m_cancelled = true;
        Q_EMIT cancelRequested();
    }
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void progressed(qint64 sent, qint64 total);
    void cancelRequested();

private:
    bool m_cancelled = false;
};

} // namespace velmio
