#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace velmio {

// The composer's text field: plain text that grows from 3 to 8 lines and then scrolls. Keys
// go to the composer's handler first. It knows when an input method is composing, so that
// Enter then belongs to the input method. Files dropped or pasted onto it (local files of a
// URI list) are handed on as local file paths, and a pasted picture without text as a picture;
// any other paste adds text.
class ComposerTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // True when the handler took the key.
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    static constexpr int minLines = 3;
    static constexpr int maxLines = 8;

    explicit ComposerTextEdit(QWidget* parent = nullptr);
    ~ComposerTextEdit() override;

    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    // An input method has pre-edit text that it has not committed yet.
    bool isComposing() const { return m_composing; }

Q_SIGNALS:
    void filesReceived(const QStringList& paths);
    void pictureReceived(const QImage& picture);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void fitHeight();

    KeyHandler m_keyHandler;
    bool m_composing = false;
    bool m_dropping = false;
};

} // namespace velmio
