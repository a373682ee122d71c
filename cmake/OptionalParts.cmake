# Whether the parts whose dependencies may be missing are built: Pellum
# (Qt 6 for its Qt back end), the SQLite extension and the benchmarks.
#
# Each VANTOK_BUILD_<PART> is ON, OFF or AUTO (the default). AUTO builds the
# part when what it needs is installed and says at configure time which it
# chose; it looks again at every configure, so that installing what was
# missing and configuring again builds it. ON requires it. From here on the
# variable holds the choice, ON or OFF. (The PostgreSQL extension's choice,
# PostgresqlChoice.cmake, works the same way.)

# Declares the cache entry `variable`, AUTO unless set, and sets `look` in
# the caller to whether its dependencies are to be looked for.
function(vantok_part_option variable description)
    set(${variable} AUTO CACHE STRING "${description}: ON, OFF, or AUTO to build it when what it needs is installed")
    set_property(CACHE ${variable} PROPERTY STRINGS AUTO ON OFF)
    if(${variable} STREQUAL "AUTO" OR ${variable})
        set(look TRUE PARENT_SCOPE)
    else()
        set(look FALSE PARENT_SCOPE)
    endif()
endfunction()

# Sets `variable` in the caller to ON or OFF: whether `part` is built, given
# `missing` (what it needs and is not installed, empty when nothing is) and
# `install` (how to install that on Debian).
function(vantok_choose_part variable part missing install)
    if(${variable} STREQUAL "AUTO")
        if(missing)
            message(STATUS "${part}: not built, for want of ${missing} (Debian: ${install}, then configure again)")
            set(${variable} OFF PARENT_SCOPE)
        else()
            message(STATUS "${part}: built")
            set(${variable} ON PARENT_SCOPE)
        endif()
    elseif(${variable})
        if(missing)
            message(FATAL_ERROR "${part}: cannot be built without ${missing} (Debian: ${install}); "
                                "configure with -D${variable}=OFF to leave it out")
        endif()
        set(${variable} ON PARENT_SCOPE)
    else()
        set(${variable} OFF PARENT_SCOPE)
    endif()
endfunction()

# Pellum: its Qt back end needs Qt 6 Widgets, and its tests Qt 6 Test; the
# Win32 back end needs nothing more.
vantok_part_option(VANTOK_BUILD_PELLUM "Build the Pellum window")
set(missing "")
if(look AND VANTOK_FRAMEWORK STREQUAL "Qt")
    set(qt_components Widgets)
    if(BUILD_TESTING)
        list(APPEND qt_components Test)
    endif()
    find_package(Qt6 QUIET COMPONENTS ${qt_components})
    foreach(component IN LISTS qt_components)
        if(NOT Qt6${component}_FOUND)
            list(APPEND missing "Qt 6 ${component}")
        endif()
    endforeach()
    list(JOIN missing " and " missing)
endif()
vantok_choose_part(VANTOK_BUILD_PELLUM "Pellum" "${missing}" "apt-get install qt6-base-dev")

# The tool, the database extensions, the Python package, the fuzzers and the
# benchmarks are Linux-only.
if(NOT WIN32)
    # The SQLite extension needs SQLite's extension header only.
    vantok_part_option(VANTOK_BUILD_SQLITE "Build the SQLite extension")
    set(missing "")
    if(look)
        find_path(SQLITE3_EXT_INCLUDE_DIR sqlite3ext.h)
        if(NOT SQLITE3_EXT_INCLUDE_DIR)
            set(missing "sqlite3ext.h")
        endif()
    endif()
    vantok_choose_part(VANTOK_BUILD_SQLITE "SQLite extension" "${missing}" "apt-get install libsqlite3-dev")

    vantok_part_option(VANTOK_BUILD_BENCHMARKS "Build the benchmarks")
    set(missing "")
    if(look)
        find_package(benchmark QUIET)
        if(NOT benchmark_FOUND)
            set(missing "Google Benchmark")
        endif()
    endif()
    vantok_choose_part(VANTOK_BUILD_BENCHMARKS "Benchmarks" "${missing}" "apt-get install libbenchmark-dev")
endif()
