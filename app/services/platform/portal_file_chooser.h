#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velmio {

// Files to open, chosen in the desktop's own file chooser through the XDG desktop portal
// (org.freedesktop.portal.FileChooser): the dialog the user knows from every other program,
// and the way a sandboxed program reaches the user's files. No portal, or one that fails,
// answers none, and the caller shows Qt's dialog instead.
class PortalFileChooser {
public:
    // The chosen local files (empty when the user cancelled), or none without a portal.
    // `window` is the X11 window to stay above (0 for none).
    static QCoro::Task<std::optional<QStringList>> openFiles(QString title, QString folder,
                                                             quintptr window);

    // The local files among the portal's answer ("uris"); none unless it is a success (0).
    static QStringList localFiles(uint response, const QVariantMap& results);
};

// Receives the portal's one answer to a request (its Response signal) and keeps it: a portal
// may answer before its caller is back to wait for the answer.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool hasAnswer() const { return m_answered; }
    uint code() const { return m_code; }
    const QVariantMap& results() const { return m_results; }

public Q_SLOTS:
    void receive(uint response, const QVariantMap& results) {
        m_answered = true;
        m_code = response;
        m_results = results;
        Q_EMIT answered();
    }

Q_SIGNALS:
    void answered();

private:
    bool m_answered = false;
    uint m_code = 0;
    QVariantMap m_results;
};

} // namespace velmio
