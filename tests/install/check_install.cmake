# Installs the build tree into a fresh prefix and checks that the library is
# there under its load name and its versioned names, with its header, and,
# when Pellum was built, that Pellum, its menu entry and icon are there and
# that its run path leads to the installed library.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DLIBDIR=... -DBINDIR=... -DDATADIR=...
#         -DVERSION=... -DWITH_PELLUM=ON|OFF -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file
        ${LIBDIR}/libVantok.so
        ${LIBDIR}/libVantok.so.1
        ${LIBDIR}/libVantok.so.${VERSION}
        include/vantok/vantok.h
        include/vantok/exception.hpp)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

if(WITH_PELLUM)
    foreach(file
            ${BINDIR}/Pellum
            ${DATADIR}/applications/pellum.desktop
            ${DATADIR}/icons/hicolor/32x32/apps/pellum.png)
        if(NOT EXISTS "${PREFIX}/${file}")
            message(FATAL_ERROR "not installed: ${file}")
        endif()
    endforeach()
    execute_process(COMMAND readelf -d "${PREFIX}/${BINDIR}/Pellum" OUTPUT_VARIABLE dynamic)
    string(REGEX MATCH "RUNPATH\\) *Library runpath: \\[([^]]*)\\]" found "${dynamic}")
    set(runpath "${CMAKE_MATCH_1}")
    string(REPLACE "$ORIGIN" "${PREFIX}/${BINDIR}" library_dir "${runpath}")
    if(NOT EXISTS "${library_dir}/libVantok.so")
        message(FATAL_ERROR "Pellum's run path '${runpath}' does not lead to libVantok.so")
    endif()
endif()
