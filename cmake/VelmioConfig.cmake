# Build-time configuration of the client: every value ends up in one generated header
# that gives the defaults of AppConfig. Presets set these for the local server or a deployment.
set(VELMIO_API_BASE_URL "https://api.velmio.example" CACHE STRING "REST API base URL")
set(VELMIO_REALTIME_HOST "ws.velmio.example" CACHE STRING "Realtime (Pusher protocol) host")
set(VELMIO_REALTIME_PORT "443" CACHE STRING "Realtime port")
set(VELMIO_REALTIME_SCHEME "wss" CACHE STRING "Realtime scheme (ws only for loopback hosts)")
set(VELMIO_REALTIME_APP_KEY "" CACHE STRING "Realtime application key")
set(VELMIO_REALTIME_CLIENT_NAME "velmio-desktop" CACHE STRING "Client name sent to the realtime server")
set(VELMIO_IDP_BASE_URL "https://id.velmio.example" CACHE STRING "Identity provider base URL")
set(VELMIO_OAUTH_CLIENT_ID "" CACHE STRING "OAuth client id")
set(VELMIO_APP_ID "app.velmio.desktop" CACHE STRING "Application identifier (reverse domain)")
set(VELMIO_TENANT_DOMAIN_SUFFIX "velmio.example" CACHE STRING "Tenant domain suffix")
# Base64 of the raw 32-byte Ed25519 public key that update archives must be signed with.
# The default verifies nothing, so a build without a real key refuses every archive.
set(VELMIO_UPDATE_PUBLIC_KEY "unset" CACHE STRING "Ed25519 public key of update archives (base64)")
set(VELMIO_BUILD_NUMBER "1" CACHE STRING "Build number")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in
    ${CMAKE_BINARY_DIR}/generated/velmio/build_config.h @ONLY)
