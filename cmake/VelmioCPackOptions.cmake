# Read by cpack once per generator: where the tree goes inside each package.
if(CPACK_GENERATOR STREQUAL "TGZ")
    # One top folder, velmio/, whatever the archive's file name.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX "/velmio")
elseif(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/opt/velmio")
    set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/VelmioDebExtras.cmake")
endif()
