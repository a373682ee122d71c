# A library's instruction sets: each one a folder under ARCH_DIR (relative
# to the calling CMakeLists.txt), all its .cpp files compiled with the flags
# of its compile_flags.txt (none for the scalar set) and with no others,
# since any other file built with them could carry those instructions into
# code every processor runs. A set whose processors.txt does not name the
# target processor is left out (the vector sets are x86's; elsewhere the
# scalar set is built alone). Appends the built sets' sources, relative to
# the calling folder, to the list OUT_VAR names, sets SETS_VAR to the sets
# built, and says which they are, under LABEL.
#   vantok_instruction_set_sources(OUT_VAR SETS_VAR ARCH_DIR LABEL)
function(vantok_instruction_set_sources out_var sets_var arch_dir label)
    set(base ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB instruction_sets LIST_DIRECTORIES true RELATIVE ${base}/${arch_dir}
        CONFIGURE_DEPENDS ${arch_dir}/*)
    string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" target_processor)
    set(sources ${${out_var}})
    set(built_sets "")
    set(left_out_sets "")
    foreach(set IN LISTS instruction_sets)
        set(folder ${base}/${arch_dir}/${set})
        if(NOT IS_DIRECTORY ${folder})
            continue()
        endif()
        if(EXISTS ${folder}/processors.txt)
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder}/processors.txt)
            file(STRINGS ${folder}/processors.txt processors_line REGEX "^[^#]")
            string(TOLOWER "${processors_line}" processors_line)
            string(REGEX MATCHALL "[^ ;]+" processors "${processors_line}")
            if(NOT target_processor IN_LIST processors)
                list(APPEND left_out_sets ${set})
                continue()
            endif()
        endif()
        list(APPEND built_sets ${set})
        file(GLOB set_sources RELATIVE ${base} CONFIGURE_DEPENDS ${arch_dir}/${set}/*.cpp)
        list(APPEND sources ${set_sources})
        if(EXISTS ${folder}/compile_flags.txt)
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder}/compile_flags.txt)
            file(STRINGS ${folder}/compile_flags.txt flags_line REGEX "^[^#]")
            string(REGEX MATCHALL "[^ ]+" flags "${flags_line}")
            set_source_files_properties(${set_sources} PROPERTIES COMPILE_OPTIONS "${flags}")
        endif()
    endforeach()
    list(JOIN built_sets ", " built_list)
    if(left_out_sets)
        list(JOIN left_out_sets ", " left_out_list)
        message(STATUS "${label} instruction sets: ${built_list} (${left_out_list} left out: not for ${CMAKE_SYSTEM_PROCESSOR})")
    else()
        message(STATUS "${label} instruction sets: ${built_list}")
    endif()
    set(${out_var} ${sources} PARENT_SCOPE)
    set(${sets_var} ${built_sets} PARENT_SCOPE)
endfunction()
