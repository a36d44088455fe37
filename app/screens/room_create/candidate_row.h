#pragma once

#include "models/tenant_user.h"

#include <QWidget>

class QCheckBox;

namespace velmio {

// One user of the member search: picture, name, e-mail and a box that is ticked while the
// user is chosen.
class CandidateRow : public QWidget {
    Q_OBJECT
public:
    CandidateRow(const TenantUser& user, bool selected, QWidget* parent = nullptr);

    qint64 userId() const { return m_userId; }
    QCheckBox* checkBox() const { return m_check; }

Q_SIGNALS:
    void toggled(qint64 userId, bool selected);

private:
    qint64 m_userId;
    QCheckBox* m_check;
};

} // namespace velmio
