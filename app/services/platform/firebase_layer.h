#pragma once

#include <QCoroTask>

namespace velmio {

// Push-service initialisation. Linux has no Firebase, so this layer only ever
// reports that it is not configured; push support then stays off.
class FirebaseLayer {
public:
    // Throws std::runtime_error with the reason when the platform cannot provide it.
    static QCoro::Task<> initializeApp();
    static bool isConfigured();
};

} // namespace velmio
