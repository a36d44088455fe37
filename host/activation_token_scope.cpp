#include "activation_token_scope.h"

namespace velmio::host {

ActivationTokenScope::ActivationTokenScope(const QString& token) {
    // Without a token the activation goes on as before: the compositor may still grant it.
    if (token.isEmpty())
        return;
    qputenv(variable, token.toUtf8());
    m_set = true;
}

ActivationTokenScope::~ActivationTokenScope() {
    if (m_set)
        qunsetenv(variable);
}

} // namespace velmio::host
