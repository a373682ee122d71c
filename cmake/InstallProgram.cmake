# vantok_install_program(TARGET COMPONENT NAME)
#
# Installs a program that finds libVantok.so through its run path: next to
# itself in the build tree (both live in bin/), in the library folder once
# installed.
#
# CMake normally links a program with its build-tree run path and rewrites
# that in place when installing; to leave room for the installed one it pads
# the build-tree run path with separators ("$ORIGIN:::::::"), and the loader
# reads every empty entry as the current folder. So the program is linked
# with a run path that serves both trees, which CMake then installs as it is
# and does not pad, and the installed copy is cut down to the library
# folder alone: a shorter run path always fits in place.
function(vantok_install_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" COMPONENT "")
    file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
    set_target_properties(${target} PROPERTIES
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "$ORIGIN;$ORIGIN/${bin_to_lib}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${arg_COMPONENT})
    install(CODE "file(RPATH_SET
        FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
        NEW_RPATH \"\\$ORIGIN/${bin_to_lib}\")"
        COMPONENT ${arg_COMPONENT})
endfunction()
