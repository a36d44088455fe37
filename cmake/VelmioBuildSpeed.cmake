# How the build goes fast: each setting here is kept because a measured cold or incremental build
# showed it pays (README, "Continuous integration"). None changes what is built.

# A compiler cache when one is installed: a developer's rebuilds, and a CI run in the same folder,
# reuse objects. A cold run works the same without it. Precompiled headers are cacheable only
# with these sloppiness settings. No base folder: a precompiled header holds its clone's absolute
# paths, and one made in another folder and handed over by the cache broke the compile
# ("cc1plus: out of memory allocating 7579402538100654592 bytes"), so objects are shared only
# between builds at the same path.
option(VELMIO_CCACHE "Compile through ccache when it is installed" ON)
if(VELMIO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(VELMIO_CCACHE_PROGRAM ccache)
    if(VELMIO_CCACHE_PROGRAM)
        set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
            CCACHE_BASEDIR= ${VELMIO_CCACHE_PROGRAM})
    endif()
endif()

# Debug information goes to .dwo files beside the objects: the assembler and the linker no
# longer carry it (a third less compile time on the heaviest screens, links in a fraction),
# and gdb still finds all of it.
option(VELMIO_SPLIT_DWARF "Write debug information to .dwo files beside the objects" ON)
if(VELMIO_SPLIT_DWARF)
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
endif()

# lld links libApp in a seventh of GNU ld's time (and mold no faster here); the default linker
# stays when it is missing.
set(VELMIO_LINKER "auto" CACHE STRING "Linker: auto (lld when installed), default, or a -fuse-ld= name")
if(VELMIO_LINKER STREQUAL "auto")
    find_program(VELMIO_LLD_PROGRAM ld.lld)
    if(VELMIO_LLD_PROGRAM)
        set(velmio_linker lld)
    endif()
elseif(NOT VELMIO_LINKER STREQUAL "default")
    set(velmio_linker ${VELMIO_LINKER})
endif()
if(velmio_linker)
    add_link_options(-fuse-ld=${velmio_linker})
endif()
