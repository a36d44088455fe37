/*
 * Writes the self-update shell script: a header that pins PATH and the umask, one NAME=value line
 * per field quoted by shellQuote, then the fixed body that reads those names. The body stages
 * beside the installed folder, copies the archive in, checks its signature with openssl when a key
 * was given and the tool exists, unpacks it and runs the new program with --version. It then moves
 * the old folder aside and copies the new one in, putting the old one back if the copy fails, and
 * restores the previous owner when run as root. Each failure goes through fail(), which also
 * removes the staging folder.
 */
#include "services/update/installer_script.h"

#include "core/shell_quote.h"
#include "services/update/install_location.h"

namespace velmio {

namespace {

// The fixed part; the variables are set in front of it.
constexpr char body[] = R"SH(
log() { printf '[%s] %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$1" >> "$LOG"; }
fail() {
  log "ERROR: $1"
  printf 'ERROR: %s\n' "$1" >&2
  [ -n "$STAGING" ] && rm -rf -- "$STAGING"
  exit "${2:-1}"
}

STAGING=
log ""
log "installer started, pid=$$, user=$(id -un), sh=$(command -v sh)"
log "archive=$ARCHIVE"
log "installed=$INSTALLED"

PARENT=$(dirname -- "$INSTALLED")
STAGING=$(mktemp -d "$PARENT/.velmio-staging.XXXXXX") || fail "mktemp failed" 10
# Unpack a private copy: the downloaded file stays writable by the user meanwhile.
cp -- "$ARCHIVE" "$STAGING/update.tar.gz" || fail "cannot copy the archive" 11
if [ -n "$PUBLIC_KEY" ]; then
  if command -v openssl >/dev/null 2>&1; then
    cp -- "$SIGNATURE" "$STAGING/update.sig" || fail "cannot copy the signature" 11
    printf '%s\n' '-----BEGIN PUBLIC KEY-----' "$PUBLIC_KEY" '-----END PUBLIC KEY-----' \
      > "$STAGING/key.pem"
    openssl pkeyutl -verify -pubin -inkey "$STAGING/key.pem" -rawin \
      -in "$STAGING/update.tar.gz" -sigfile "$STAGING/update.sig" >> "$LOG" 2>&1 \
      || fail "archive signature invalid" 3
    log "signature verified"
  else
    log "openssl not found: the signature was checked by the program only"
  fi
fi
"$TAR" -xzf "$STAGING/update.tar.gz" -C "$STAGING" || fail "tar failed" 11
rm -f -- "$STAGING/update.tar.gz" "$STAGING/update.sig" "$STAGING/key.pem"
NEW="$STAGING/velmio"
[ -d "$NEW" ] || fail "$NEW missing" 2
"$NEW/bin/velmio" --version >> "$LOG" 2>&1 || fail "new program does not run" 3
log "new program runs"

BACKUP="$INSTALLED.old-$(date +%s)"
if [ -e "$INSTALLED" ]; then
  "$MV" -- "$INSTALLED" "$BACKUP" || fail "cannot move old folder to $BACKUP" 4
  log "moved old folder to $BACKUP"
fi
if ! "$CP" -a -- "$NEW" "$INSTALLED"; then
  log "copy failed, rolling back"
  rm -rf -- "$INSTALLED"
  [ -e "$BACKUP" ] && "$MV" -- "$BACKUP" "$INSTALLED"
  fail "copy failed" 5
fi
log "copy complete"

OWNER=
[ -e "$BACKUP" ] && OWNER=$(stat -c %U -- "$BACKUP" 2>/dev/null)
[ -n "$OWNER" ] || OWNER=$(id -un)
if [ "$(id -u)" = 0 ] && [ -n "$OWNER" ] && [ "$OWNER" != root ]; then
  chown -R -- "$OWNER" "$INSTALLED" || log "chown failed (non-fatal)"
  log "owner set to $OWNER"
fi

rm -rf -- "$BACKUP"
log "backup removed"
rm -rf -- "$STAGING"
STAGING=
VERSION=$(head -n 1 -- "$INSTALLED/$MARKER" 2>/dev/null)
[ -n "$VERSION" ] || VERSION="?"
log "done, new version=$VERSION, owner=$OWNER"
printf 'OK v%s user=%s\n' "$VERSION" "$OWNER"
exit 0
)SH";

// The key as the body of a PEM public key: the fixed Ed25519 SubjectPublicKeyInfo prefix
// followed by the raw key; empty when there is no usable key.
QString pemBody(const QString& publicKeyBase64) {
    const QByteArray raw = QByteArray::fromBase64(publicKeyBase64.toLatin1());
    // Any key that does not decode to exactly 32 bytes gives an empty PUBLIC_KEY, and the script
    // then skips its openssl check.
    if (raw.size() != 32)
        return {};
    // 12 prefix bytes plus 32 key bytes make 44, which base64 turns into 60 characters, one line
    // between the PEM markers the script prints.
    return QString::fromLatin1((QByteArray::fromHex("302a300506032b6570032100") + raw).toBase64());
}

// The body reads these as plain shell variables, so every assignment must come before it.
QString assignment(const char* name, const QString& value) {
    return QLatin1String(name) + QLatin1Char('=') + shellQuote(value) + QLatin1Char('\n');
}

} // namespace

// The key is emitted only when a signature path is set; with an empty signaturePath, PUBLIC_KEY is
// empty and the openssl step never runs, even with a valid key.
QString InstallerScript::text() const {
    return QStringLiteral("#!/bin/sh\n# Replaces the installed Velmio folder; written by the "
                          "program's self-updater.\n"
                          "PATH=/usr/sbin:/usr/bin:/sbin:/bin\nexport PATH\numask 022\n") +
           assignment("LOG", logPath) + assignment("ARCHIVE", archivePath) +
           assignment("INSTALLED", installedPath) + assignment("SIGNATURE", signaturePath) +
           assignment("PUBLIC_KEY", signaturePath.isEmpty() ? QString() : pemBody(publicKey)) +
           assignment("MARKER", InstallLocation::markerPath()) + assignment("TAR", tools.tar) +
           assignment("CP", tools.cp) + assignment("MV", tools.mv) + QString::fromUtf8(body);
}

} // namespace velmio
