#include "services/auth/keyring_session.h"

#include <QLibrary>

#include <memory>

namespace velmio {

namespace {

// The few GLib and libsecret entry points used here, by their C signatures.
using BusGetSync = void* (*)(int busType, void* cancellable, void** error);
using SetExitOnClose = void (*)(void* connection, int exitOnClose);
using ReadyCallback = void (*)(void* source, void* result, void* userData);
using BackendGet = void (*)(int flags, void* cancellable, ReadyCallback callback, void* userData);
using BackendGetFinish = void* (*)(void* result, void** error);

constexpr int sessionBus = 2;  // G_BUS_TYPE_SESSION
constexpr int openSession = 2; // SECRET_BACKEND_OPEN_SESSION

template <typename Function> Function resolve(QLibrary& library, const char* name) {
    return reinterpret_cast<Function>(library.resolve(name));
}

struct PendingBackend {
    BackendGetFinish finish;
    std::function<void()> done;
};

void onBackendReady(void* /*source*/, void* result, void* userData) {
    const std::unique_ptr<PendingBackend> pending(static_cast<PendingBackend*>(userData));
    // Errors are not collected: the first job meets the same failure and reports it. The
    // backend is kept, like the bus, for the life of the process.
    pending->finish(result, nullptr);
    pending->done();
}

} // namespace

void prepareKeyringSession(std::function<void()> done) {
    // libsecret brings GIO and GObject with it; their symbols come through its handle.
    QLibrary secret(QStringLiteral("secret-1"), 0);
    const auto busGet = resolve<BusGetSync>(secret, "g_bus_get_sync");
    const auto setExitOnClose =
        resolve<SetExitOnClose>(secret, "g_dbus_connection_set_exit_on_close");
    // The keychain's lookups go through libsecret's backend, which keeps a service (and its
    // session) of its own: that is the one to open.
    const auto backendGet = resolve<BackendGet>(secret, "secret_backend_get");
    const auto backendGetFinish = resolve<BackendGetFinish>(secret, "secret_backend_get_finish");
    void* bus = busGet ? busGet(sessionBus, nullptr, nullptr) : nullptr;
    if (!bus || !setExitOnClose || !backendGet || !backendGetFinish) {
        done();
        return;
    }
    // The reference is kept for the life of the process: GLib shares the bus connection only
    // while someone holds it, and a new one would exit on close again.
    setExitOnClose(bus, 0);
    backendGet(openSession, nullptr, onBackendReady,
               new PendingBackend{backendGetFinish, std::move(done)});
}

} // namespace velmio
