#pragma once

#include <functional>

namespace velmio {

// Runs on the keyring thread before its first job, and calls `done` there once the keyring is
// ready or known to be missing. It keeps the process alive when the session bus goes away
// (GLib's shared connection would end the whole program by default; the keychain fails instead
// and the token store falls back to memory), and opens the Secret Service session that the
// keychain's jobs use (libsecret loaded, the key exchange done), so the first read finds it
// ready. Both libraries are opened, not linked: a start that never touches the keyring does not
// map them. A missing library or bus only skips the preparation; the first job reports why.
void prepareKeyringSession(std::function<void()> done);

} // namespace velmio
