#include "services/update/update_error.h"

namespace velmio {

// Keeps the UTF-8 bytes of the text so that what() returns a pointer that lives as long as the
// exception. m_text is declared before m_what, so it is already set when the bytes are made.
UpdateError::UpdateError(Kind kind, QString text)
    : m_kind(kind)
    , m_text(std::move(text))
    , m_what(m_text.toUtf8()) {}

} // namespace velmio
