/*
 * Builds a snack bar as a direct child of a window, where it can be found again by its object
 * name. show uses that name to close the notice already there before opening another. The
 * constructor styles the notice from the theme and adds the text label. With an action, it also
 * adds an action button and a close button and turns the timer off. show places, raises and
 * announces the notice, and schedules its close only when it is timed. A filter on the window
 * keeps it centred along the bottom edge on resize, and WA_DeleteOnClose deletes it on close.
 */
#include "widgets/toast.h"

#include "theme/app_theme.h"
#include "widgets/accessible_role.h"
#include "widgets/icon_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace velmio {

namespace {
const char* const toastName = "velmioToast";
}

Toast::Toast(QWidget* window, const QString& text, std::optional<Action> action)
    : QFrame(window) {
    setObjectName(QLatin1String(toastName));
    setAttribute(Qt::WA_DeleteOnClose);
    // A notice that appears by itself is spoken as one, its text its name.
    setAccessibleRole(this, QAccessible::Notification);
    setAccessibleName(text);
    const AppTheme& theme = appTheme();
    // The style rules are scoped by the object name, so they reach only this frame and its own
    // label and buttons. %3 and %4 are filled by a single two-argument arg call.
    setStyleSheet(QStringLiteral("#velmioToast { background: %1; border-radius: %2px; }"
                                 "#velmioToast QLabel { color: %3; }"
                                 "#velmioToast QPushButton { color: %4; border: none;"
                                 " background: transparent; font-weight: 600; }")
                      .arg(theme.snackBar.name())
                      .arg(theme.fieldRadius)
                      .arg(theme.onSnackBar.name(), theme.accent.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 10, 10);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("toastText"));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    if (action)
        addActionButtons(*action);
    // The window's resize events reach eventFilter, which places the notice again.
    window->installEventFilter(this);
}

void Toast::addActionButtons(const Action& action) {
    // Given time to read and reach, it waits for the user: the action, or the close button.
    m_timed = false;
    auto* button = new QPushButton(action.label, this);
    button->setObjectName(QStringLiteral("toastAction"));
    button->setAccessibleName(action.label);
    // The callback is copied into the lambda. An empty callback only closes the notice.
    connect(button, &QPushButton::clicked, this, [this, callback = action.onPressed] {
        if (callback)
            callback();
        close();
    });
    layout()->addWidget(button);
    auto* dismiss =
        new IconButton(VectorIcon::Close, &AppTheme::onSnackBar, QStringLiteral("閉じる"), this);
    dismiss->setObjectName(QStringLiteral("toastDismiss"));
    // StrongFocus lets the close button take focus by a click as well as by Tab.
    dismiss->setFocusPolicy(Qt::StrongFocus);
    connect(dismiss, &QPushButton::clicked, this, &QWidget::close);
    layout()->addWidget(dismiss);
}

Toast* Toast::current(QWidget* anchor) {
    QWidget* window = anchor ? anchor->window() : nullptr;
    // Only direct children of the window that carry the toast's object name count.
    return window ? window->findChild<Toast*>(QLatin1String(toastName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

Toast* Toast::show(QWidget* anchor, const QString& text, std::chrono::milliseconds duration,
                   std::optional<Action> action) {
    if (!anchor)
        return nullptr;
    if (Toast* previous = current(anchor)) {
        // close only schedules deletion here, so clearing the name first stops current from
        // finding the old notice at once.
        previous->setObjectName(QString());
        previous->close();
    }
    auto* toast = new Toast(anchor->window(), text, std::move(action));
    toast->place();
    // QFrame::show is named explicitly because the static Toast::show hides it.
    toast->QFrame::show();
    toast->raise();
    announceLiveText(toast);
    // The constructor cleared m_timed when an action was given, so only plain notices get a timer.
    // The timer is parented to the toast, so it goes away with it.
    if (toast->m_timed)
        QTimer::singleShot(duration, toast, &QWidget::close);
    return toast;
}

QString Toast::text() const {
    const auto* label = findChild<QLabel*>(QStringLiteral("toastText"));
    return label ? label->text() : QString();
}

void Toast::place() {
    QWidget* window = parentWidget();
    // The width is the window's width less 16 on each side, capped at 560 and at least 200. For
    // example, a 400-wide window gives 368 and a 1000-wide window gives 560.
    const int width = std::min(560, window->width() - 32);
    setFixedWidth(std::max(200, width));
    adjustSize();
    // Centred horizontally, 24 pixels above the window's bottom edge.
    move((window->width() - this->width()) / 2, window->height() - height() - 24);
}

bool Toast::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the parent matter, and every event is still passed on.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

} // namespace velmio
