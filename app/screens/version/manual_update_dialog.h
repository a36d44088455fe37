#pragma once

#include <QDialog>

namespace velmio {

// Shown when the program cannot replace itself (a sandboxed install): the user downloads
// the new version in the browser once. Accepted means "ブラウザで DL".
class ManualUpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit ManualUpdateDialog(QWidget* parent);
};

} // namespace velmio
