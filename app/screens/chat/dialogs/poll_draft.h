#pragma once

#include <QString>
#include <QStringList>

namespace velmio {

// A new poll as the poll dialog collected it: a trimmed question, at least two trimmed
// options in field order, and whether voters may choose several.
struct PollDraft {
    QString question;
    QStringList options;
    bool multiple = false;

    bool operator==(const PollDraft&) const = default;
};

} // namespace velmio
