# Whether the PostgreSQL extension is built.
#
# VANTOK_BUILD_POSTGRESQL is ON, OFF or AUTO (the default). AUTO builds the
# extension when the PostgreSQL server's headers and extension build rules
# (Debian: postgresql-server-dev-15) and make are installed, and says at
# configure time which it chose; it looks again at every configure, so that
# installing the headers later and configuring again builds it. ON requires
# them. From here on VANTOK_BUILD_POSTGRESQL holds the choice, ON or OFF.
set(VANTOK_BUILD_POSTGRESQL AUTO CACHE STRING
    "Build the PostgreSQL extension: ON, OFF, or AUTO to build it when postgresql-server-dev-15 and make are installed")
set_property(CACHE VANTOK_BUILD_POSTGRESQL PROPERTY STRINGS AUTO ON OFF)

if(VANTOK_BUILD_POSTGRESQL STREQUAL "AUTO")
    set(postgresql_choice AUTO)
elseif(VANTOK_BUILD_POSTGRESQL)
    set(postgresql_choice ON)
else()
    set(postgresql_choice OFF)
endif()
set(postgresql_missing "")
if(NOT postgresql_choice STREQUAL "OFF")
    find_program(PG_CONFIG pg_config
        HINTS /usr/lib/postgresql/15/bin
        DOC "pg_config of the PostgreSQL server to build the extension for")
    find_program(MAKE_PROGRAM NAMES make gmake)
    # The client package ships pg_config and PGXS too; the server's headers
    # come with the -dev package alone.
    if(PG_CONFIG)
        foreach(what pgxs includedir-server)
            execute_process(COMMAND ${PG_CONFIG} --${what} OUTPUT_VARIABLE pg_${what}
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE pg_config_failed)
            if(pg_config_failed)
                set(pg_${what} "")
            endif()
        endforeach()
    endif()
    if(NOT PG_CONFIG)
        string(APPEND postgresql_missing " pg_config")
    elseif(NOT EXISTS "${pg_pgxs}" OR NOT EXISTS "${pg_includedir-server}/postgres.h")
        string(APPEND postgresql_missing " the server's headers and PGXS (as ${PG_CONFIG} gives them)")
    endif()
    if(NOT MAKE_PROGRAM)
        string(APPEND postgresql_missing " make")
    endif()
endif()

if(postgresql_choice STREQUAL "AUTO")
    if(postgresql_missing)
        message(STATUS "PostgreSQL extension: not built, for want of${postgresql_missing} "
                       "(Debian: apt-get install postgresql-server-dev-15 make, then configure again)")
        set(VANTOK_BUILD_POSTGRESQL OFF)
    else()
        message(STATUS "PostgreSQL extension: built, with ${PG_CONFIG}")
        set(VANTOK_BUILD_POSTGRESQL ON)
    endif()
elseif(postgresql_choice STREQUAL "ON")
    if(postgresql_missing)
        message(FATAL_ERROR "The PostgreSQL extension needs${postgresql_missing} "
                            "(Debian: postgresql-server-dev-15 make); "
                            "configure with -DVANTOK_BUILD_POSTGRESQL=OFF to leave it out")
    endif()
    set(VANTOK_BUILD_POSTGRESQL ON)
else()
    set(VANTOK_BUILD_POSTGRESQL OFF)
endif()

# Without the extension, its install component is empty: installing it says
# so and fails, rather than installing nothing and succeeding.
if(NOT VANTOK_BUILD_POSTGRESQL)
    install(CODE "message(FATAL_ERROR \"The PostgreSQL extension was not built in this tree, so there is nothing to install: \"
                                      \"install postgresql-server-dev-15 and make, then configure again (-DVANTOK_BUILD_POSTGRESQL=AUTO or ON) and build\")"
        COMPONENT postgresql EXCLUDE_FROM_ALL)
endif()
