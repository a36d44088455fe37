#pragma once

#include <QString>

#include <optional>

namespace velmio {

// A copy of `source` in `folder` under the safe form of `name`, numbered when the name is
// taken ("a (2).pdf"); never overwrites. The path written, or the failure's text.
struct SavedCopy {
    std::optional<QString> path;
    QString error;
};

SavedCopy saveCopyToFolder(const QString& source, const QString& folder, const QString& name);

// The user's Downloads folder; empty when the platform names none.
QString downloadsFolder();

} // namespace velmio
