# vantok_install_man_page(SOURCE SECTION COMPONENT)
#
# Installs a manual page compressed, as man reads it and as Debian ships
# it. SOURCE is the page with ".in" after its name, whose @PROJECT_VERSION@
# becomes the project's version. gzip -n leaves the name and time out of
# the header, so the same page always gives the same bytes.
find_program(VANTOK_GZIP gzip REQUIRED)
function(vantok_install_man_page source section component)
    get_filename_component(name ${source} NAME_WLE)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${name})
    configure_file(${source} ${page} @ONLY)
    set(compressed ${page}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${VANTOK_GZIP} ${page} ${compressed}
        DEPENDS ${page}
        VERBATIM)
    add_custom_target(man_page_${name} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
