#pragma once

#include "channel/method_channel.h"
#include "config/app_config.h"
#include "services/update/install_location.h"
#include "services/update/installer_script.h"
#include "services/update/update_cancel_token.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>

namespace velmio {

// Replaces the installed program by the version at a download address, in one step:
// download the archive, check its size and its detached Ed25519 signature (address +
// ".sig"), write the installer script and run it (through the host's updater channel with
// administrator rights when the install folder is not writable by this user, else directly),
// then start the relauncher and end the process. Every failure is an UpdateError, except a
// channel failure that is not the installer's own, which is passed on as it is.
class LinuxAutoUpdater {
public:
    using Progress = std::function<void(double fraction)>;

    struct Options {
        QString cacheDir;        // where the archive, scripts and logs go
        QString installedFolder; // the folder to replace
        QString publicKey;       // base64 of the raw Ed25519 public key
        qint64 pid = 0;          // the process the relauncher waits for
        std::function<bool()> isSandboxed;
        InstallLocation::WritableCheck writable;
        std::function<void()> endProcess; // called ~300 ms after the relauncher started
        InstallerScript::Tools tools;
        std::chrono::milliseconds endDelay{300};
    };

    // This process, its cache folder and install folder, and the build's key.
    static Options defaults(const AppConfig& config);
    // Inside a Flatpak sandbox the install folder cannot be replaced from here.
    static bool runningSandboxed();

    LinuxAutoUpdater(MethodChannel updater, Options options);

    // Completes without error only after `endProcess` was called; otherwise throws.
    // Owns copies of what it needs, so the caller may go away while it runs.
    QCoro::Task<> downloadAndInstall(UpdateCancelToken& cancel, QUrl downloadUrl,
                                     Progress onProgress) const;

private:
    MethodChannel m_updater;
    Options m_options;
};

} // namespace velmio
