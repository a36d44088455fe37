#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace velmio {

// Why a self-update ended. `text` is what the user reads after "アップデート失敗: ".
class UpdateError : public std::exception {
public:
    enum class Kind {
        Failed,            // any plain failure
        SandboxBlocked,    // running sandboxed: the user updates by hand once
        UserCancelled,     // the administrator prompt was dismissed
        DownloadCancelled, // "キャンセル" during the download
    };

    UpdateError(Kind kind, QString text);

    Kind kind() const noexcept { return m_kind; }
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

    static UpdateError failed(QString text) { return {Kind::Failed, std::move(text)}; }

private:
    Kind m_kind;
    QString m_text;
    QByteArray m_what;
};

} // namespace velmio
