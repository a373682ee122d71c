# Installs the build tree into a fresh prefix and checks that the library is
# there under its load name and its versioned names, with its header.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DLIBDIR=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file
        ${LIBDIR}/libVantok.so
        ${LIBDIR}/libVantok.so.1
        ${LIBDIR}/libVantok.so.1.0.0.4
        include/vantok/vantok.h
        include/vantok/exception.hpp)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
