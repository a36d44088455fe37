#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace velmio {

// Plain text or source code from a cached file: selectable, monospace, scrolling, on a dark
// panel; a file over 1 MiB shows its beginning and says so.
class TextPreview : public QWidget {
    Q_OBJECT
public:
    TextPreview(const QString& path, QWidget* parent = nullptr);

    QString shownText() const;
    QString notice() const;

private:
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_notice = nullptr;
};

} // namespace velmio
