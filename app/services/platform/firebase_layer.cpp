/*
 * Reports push initialisation as unavailable: initializeApp always throws and isConfigured always
 * answers false.
 */
#include "services/platform/firebase_layer.h"

#include <stdexcept>

namespace velmio {

QCoro::Task<> FirebaseLayer::initializeApp() {
    // Thrown inside a coroutine, the error is held in the task and rethrown where the task is
    // awaited.
    throw std::runtime_error("Firebase is not available on this platform");
    co_return;
}

bool FirebaseLayer::isConfigured() {
    return false;
}

} // namespace velmio
