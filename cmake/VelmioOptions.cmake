# Build options shared by every target: warnings, sanitizers, tests.
option(VELMIO_WERROR "Treat compiler warnings as errors" OFF)
option(VELMIO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VELMIO_BUILD_TESTS "Build the tests" ON)
option(VELMIO_BUILD_BENCH "Build the benchmarks" ON)
option(VELMIO_BUILD_E2E "Build the end-to-end tests (tests/e2e)" ON)
# Sanitized builds run several times slower: their tests get this many times their time limit.
set(VELMIO_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor applied to every test's time limit")

add_library(velmio_warnings INTERFACE)
target_compile_options(velmio_warnings INTERFACE
    -Wall -Wextra -Wpedantic $<IF:$<CXX_COMPILER_ID:Clang>,-Wshadow,-Wshadow=local> -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wno-missing-field-initializers
    $<$<BOOL:${VELMIO_WERROR}>:-Werror>)
target_compile_definitions(velmio_warnings INTERFACE
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_URL_CAST_FROM_STRING QT_NO_KEYWORDS)

if(VELMIO_SANITIZE)
    # UBSan stays recoverable so its suppressions (code outside the project) apply; the test
    # preset's halt_on_error=1 makes every other report fatal.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # Clang 14 cannot build coroutine frames with -fsanitize=function.
        add_compile_options(-fno-sanitize=function)
    endif()
    add_link_options(-fsanitize=address,undefined)
endif()

# Test code builds without debug information: it is a third of a test's compile, a failing
# test names its file and line by itself, and the code under test (libApp, the local server)
# keeps its own. The support library and every test share these flags, as they share one
# precompiled header.
function(velmio_test_compile_options target)
    target_compile_options(${target} PRIVATE -g0)
endfunction()

# Adds a QtTest executable under CTest.
#   velmio_add_qtest(NAME n LABELS unit SOURCES a.cpp LIBS extra)
# With X11 the test runs in a real window on a private Xvfb display (xvfb-run) instead
# of Qt's offscreen platform; with WAYLAND in a private headless Weston session
# (cmake/weston_run.sh), skipped when Weston cannot start.
function(velmio_add_qtest)
    cmake_parse_arguments(T "X11;WAYLAND" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE velmio_test_support ${T_LIBS} velmio_warnings)
    target_precompile_headers(${T_NAME} REUSE_FROM velmio_test_support)
    velmio_test_compile_options(${T_NAME})
    # The tests include their moc output themselves, so this file is nearly empty: loading the
    # precompiled header would be most of its compile.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${VELMIO_TEST_TIMEOUT_SCALE}")
    if(T_X11)
        find_program(VELMIO_XVFB_RUN xvfb-run REQUIRED)
        add_test(NAME ${T_NAME} COMMAND ${VELMIO_XVFB_RUN} -a -s "-screen 0 1280x800x24"
                 $<TARGET_FILE:${T_NAME}>)
        set(platform xcb)
    elseif(T_WAYLAND)
        add_test(NAME ${T_NAME} COMMAND ${PROJECT_SOURCE_DIR}/cmake/weston_run.sh
                 $<TARGET_FILE:${T_NAME}>)
        set_tests_properties(${T_NAME} PROPERTIES SKIP_RETURN_CODE 77)
        set(platform wayland)
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
        set(platform offscreen)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};VELMIO_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMIO_BINARY_DIR=${PROJECT_BINARY_DIR};${T_ENVIRONMENT}")
endfunction()
