#pragma once

#include "services/api/api_error.h"

namespace velmio {

// Whether the same request may well succeed later: no connection, no answer, or the server
// busy or failing. Anything else is the server's answer to this request.
inline bool isPassingFailure(const ApiError& error) {
    switch (error.kind()) {
    case ApiError::Kind::ConnectionTimeout:
    case ApiError::Kind::ReceiveTimeout:
    case ApiError::Kind::ConnectionError:
    case ApiError::Kind::Cancelled:
        return true;
    case ApiError::Kind::BadResponse: {
        const int status = error.status().value_or(0);
        return status >= 500 || status == 401 || status == 408 || status == 429;
    }
    case ApiError::Kind::Other:
        break;
    }
    return false;
}

} // namespace velmio
