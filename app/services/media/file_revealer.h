#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace velmio {

// Shows a file in the desktop's file manager, selected: the standard
// org.freedesktop.FileManager1 ShowItems call on the session bus, or, when no file manager
// answers it, the file's folder opened as an address.
class FileRevealer {
public:
    enum class Way { FileManager, Folder };
    using Done = std::function<void(Way)>;

    // Returns at once; `done` runs (while `context` lives) once the way is known.
    static void reveal(const QString& path, QObject* context, Done done = {});
};

} // namespace velmio
