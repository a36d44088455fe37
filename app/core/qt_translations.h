#pragma once

class QCoreApplication;

namespace velmio {

// Puts Qt's own texts (the standard file dialog, a text field's context menu, message boxes'
// buttons) in Japanese like the rest of the interface, whatever the desktop's language. Without
// the translation files installed they stay in English and a line says so.
void installQtTranslations(QCoreApplication& application);

} // namespace velmio
