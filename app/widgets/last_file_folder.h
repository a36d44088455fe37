#pragma once

#include <QString>
#include <QStringList>

namespace velmio {

// Where a file dialog opens: the folder the user last chose files from, kept across runs, or
// the home folder the first time (and when that folder is gone).
class LastFileFolder {
public:
    static QString load();
    // Remembers the folder of the first of `chosenFiles`.
    static void remember(const QStringList& chosenFiles);
};

} // namespace velmio
