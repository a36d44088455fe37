#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace velmio {

// What the login screen says about a failed sign-in: none when the user simply
// closed or abandoned the browser, else the message to show. Logs the "[Login] "
// line of the failure.
std::optional<QString> loginFailureMessage(const std::exception_ptr& failure);

} // namespace velmio
