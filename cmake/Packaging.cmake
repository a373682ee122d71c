# Debian packages, split the way Debian splits a library:
#   libvantok1     the shared library (and libVantok.so, the name programs load it by)
#   libvantok-dev  the headers, the CMake package and the pkg-config file
#   vantok         the command-line tool and its manual page, and the SQLite
#                  extension where it is built
#   pellum         the Pellum window, its menu entry and icon
#   postgresql-15-vantok  the PostgreSQL extension, where it is built
# Each is one install component. `cpack -G DEB` in a build tree configured
# with -DCMAKE_INSTALL_PREFIX=/usr (so that the library lands in Debian's
# multiarch folder) writes one .deb per package.
#
# Depends on other Debian packages is computed by dpkg-shlibdeps from the
# binaries; Depends among these packages follows the components'
# dependencies, at this exact version. libvantok1 carries a shlibs file and
# an ldconfig trigger, so programs find the library without LD_LIBRARY_PATH.

set(VANTOK_LIBRARY_PACKAGE libvantok${PROJECT_VERSION_MAJOR})
set(vantok_packages Library ${VANTOK_LIBRARY_PACKAGE} Development libvantok-dev Tools vantok)
if(VANTOK_BUILD_PELLUM)
    list(APPEND vantok_packages Pellum pellum)
endif()
if(VANTOK_POSTGRESQL_PACKAGE)
    list(APPEND vantok_packages PostgreSQL ${VANTOK_POSTGRESQL_PACKAGE})
endif()

# Who answers for the packages, in their Maintainer field and changelog.
set(VANTOK_MAINTAINER "The Vantok authors <vantok@example.org>" CACHE STRING
    "The packages' maintainer, as \"Name <address>\"")

# Each package's copyright file, machine-readable, with the licence's text.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(license_text "")
foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
        string(APPEND license_text " .\n")
    else()
        string(APPEND license_text " ${line}\n")
    endif()
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vantok
Upstream-Contact: The Vantok authors

Files: *
Copyright: 2026 The Vantok authors
License: MIT

License: MIT
${license_text}")

set(components "")
set(remaining ${vantok_packages})
while(remaining)
    list(POP_FRONT remaining component package)
    list(APPEND components ${component})
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
    install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    # What lintian is told to accept, each with the reason beside it.
    if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/${package}.lintian-overrides)
        install(FILES ${PROJECT_SOURCE_DIR}/packaging/${package}.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
    endif()
endwhile()

# A native package's changelog, compressed as Debian ships it.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\"" ${VANTOK_GZIP}
            ${PROJECT_BINARY_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)

file(WRITE ${PROJECT_BINARY_DIR}/packaging/triggers "activate-noawait ldconfig\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantok)
set(CPACK_PACKAGE_VENDOR "The Vantok authors")
set(CPACK_PACKAGE_CONTACT "${VANTOK_MAINTAINER}")
# Programs and libraries are shipped without their symbol tables.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# CPack writes this summary before every package's description unless it is
# CPack's own default; each package's description below starts with a
# summary of its own, so this one stays the default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tool links libVantok.so.1, which is in no installed package yet:
# dpkg-shlibdeps finds it in the build tree; the component dependency below
# gives the Depends on libvantok1.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/triggers)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
"keyed text cipher with a Base64 text form (legacy format) - library
Vantok turns a short text and a 16-bit key into a printable cipher text and
back. It is a legacy format, not cryptography: anyone can try all 65536 keys
in moments. This package holds the shared library libVantok.so, which exports
the two functions Encrypt and Decrypt.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Library)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"keyed text cipher with a Base64 text form (legacy format) - development files
This package holds what programs that use the Vantok library are built with:
the header <vantok/vantok.h>, the CMake package (find_package(Vantok)) and
the pkg-config file vantok.pc.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DEPENDS Library)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
"keyed text cipher with a Base64 text form (legacy format) - tools
The vantok command converts stored texts to and from Vantok cipher texts in
bulk, as a filter over lines, zero-terminated records or CSV columns, in code
page 949 like the Pellum window, and finds lost keys. Where it was built, the
SQLite extension (vantok_encrypt and vantok_decrypt) comes with it.")

if(VANTOK_BUILD_PELLUM)
    set(CPACK_DEBIAN_PELLUM_PACKAGE_SECTION x11)
    # Pellum loads the library at run time, by name, so no binary names it.
    set(CPACK_COMPONENT_PELLUM_DEPENDS Library)
    # Loaded at run time too: Qt's platform plugins and the Korean font the
    # window's labels are written in.
    set(CPACK_DEBIAN_PELLUM_PACKAGE_RECOMMENDS "qt6-qpa-plugins, fonts-nanum")
    set(CPACK_COMPONENT_PELLUM_DESCRIPTION
"window for trying out the Vantok text cipher (legacy format)
Pellum is a small desktop window with Korean labels: type a text and a key
and press encoding or decoding to see the Vantok cipher text or the plain
text.")
endif()

if(VANTOK_POSTGRESQL_PACKAGE)
    set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_SECTION database)
    # The module runs inside the server it was built for, whose binary
    # dpkg-shlibdeps cannot see: that Depends is named here.
    set(CPACK_DEBIAN_POSTGRESQL_PACKAGE_DEPENDS ${VANTOK_POSTGRESQL_SERVER_PACKAGE})
    set(CPACK_COMPONENT_POSTGRESQL_DESCRIPTION
"keyed text cipher with a Base64 text form (legacy format) - PostgreSQL
The PostgreSQL extension vantok (CREATE EXTENSION vantok) gives the functions
vantok_encrypt and vantok_decrypt, IMMUTABLE STRICT PARALLEL SAFE, in text
and bytea forms, with an optional character set such as CP949.")
endif()

include(CPack)
