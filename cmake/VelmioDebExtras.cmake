# Run by cpack after the tree is staged for the .deb: the files outside /opt/velmio that make
# the program a desktop citizen (on PATH, in the menus, handler of its sign-in redirects).
set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(tree "${stage}/opt/velmio")
if(NOT EXISTS "${tree}/bin/velmio")
    message(FATAL_ERROR "the staged tree is not where expected: ${tree}")
endif()
file(MAKE_DIRECTORY "${stage}/usr/bin" "${stage}/usr/share/applications"
     "${stage}/usr/share/icons/hicolor/scalable/apps")
file(CREATE_LINK /opt/velmio/bin/velmio "${stage}/usr/bin/velmio" SYMBOLIC)
set(entry "share/applications/${CPACK_VELMIO_APP_ID}.desktop")
file(COPY_FILE "${tree}/${entry}" "${stage}/usr/${entry}")
set(icon "share/icons/hicolor/scalable/apps/${CPACK_VELMIO_APP_ID}.svg")
file(CREATE_LINK "/opt/velmio/${icon}" "${stage}/usr/${icon}" SYMBOLIC)
