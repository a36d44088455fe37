# Install layout and packages. `cmake --install` lays out one relocatable tree:
#   bin/velmio (finds its libraries through RUNPATH $ORIGIN/../lib), lib/libApp.so and the PDF
#   preview module lib/libAppPdf.so (opened when the first PDF is shown),
#   share/applications/<app id>.desktop, share/icons/hicolor/..., share/velmio/bundle.
# The archive ships that tree as its one top folder velmio/; the .deb puts it under /opt/velmio
# and adds /usr/share/applications/<app id>.desktop and /usr/bin/velmio.
# Qt and the system libraries are not shipped: the .deb depends on Debian's packages of them.

set(VELMIO_VERSION_TEXT "${PROJECT_VERSION}+${VELMIO_BUILD_NUMBER}")
# Installing needs only the program and its library built, not every tool and test.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set_target_properties(velmio PROPERTIES INSTALL_RPATH "\$ORIGIN/../lib")
# RUNPATH (not RPATH), so LD_LIBRARY_PATH still wins when someone needs it to.
target_link_options(velmio PRIVATE "LINKER:--enable-new-dtags")
# libAppPdf.so, the PDF preview module, lies beside libApp, which opens it from its own folder.
install(TARGETS App AppPdf LIBRARY DESTINATION lib)
# The program ships with the module, so building it builds the module too.
add_dependencies(velmio AppPdf)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/velmio.svg
    DESTINATION share/icons/hicolor/scalable/apps RENAME ${VELMIO_APP_ID}.svg)

# The marker that makes an installed folder self-updatable; its content is the version text.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/bundle CONTENT "${VELMIO_VERSION_TEXT}\n")
install(FILES ${CMAKE_BINARY_DIR}/packaging/bundle DESTINATION share/velmio)

# CPack: a .deb and a gzip'd tar, both named velmio-<version text>-linux-<arch>.
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME velmio)
set(CPACK_PACKAGE_VENDOR "Velmio")
set(CPACK_PACKAGE_CONTACT "Velmio desktop team <desktop@velmio.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmio team chat (desktop client)")
set(CPACK_PACKAGE_VERSION "${VELMIO_VERSION_TEXT}")
set(CPACK_PACKAGE_FILE_NAME "velmio-${VELMIO_VERSION_TEXT}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 2)
# Per-generator settings (install prefix, top folder, the .deb's extra files).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/VelmioCPackOptions.cmake)
set(CPACK_VELMIO_APP_ID ${VELMIO_APP_ID})
set(CPACK_VELMIO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}.deb")
# The libraries the program links (Qt 6, QtKeychain with libsecret, QCoro, cmark-gfm) come from
# dpkg-shlibdeps; what it cannot see is listed: Qt's SVG plug-ins (icons), the fonts the theme
# names, the Secret Service client library, libcrypto.so.3 (libssl3: the update signature check
# opens it when it runs), openssl and pkexec for the updater, xdg-utils for the browser sign-in,
# Qt's Japanese translations (its own dialogs and context menus), Qt's Wayland platform plug-in
# (without it a Wayland session runs the program through XWayland).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, libsecret-1-0, libssl3, openssl, pkexec, fonts-noto-cjk, fonts-noto-color-emoji, xdg-utils, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CPACK_VELMIO_PACKAGING_DIR}/deb/postinst;${CPACK_VELMIO_PACKAGING_DIR}/deb/postrm")

include(CPack)
