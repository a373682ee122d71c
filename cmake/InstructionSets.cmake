# A library's instruction sets: each one a folder under ARCH_DIR (relative
# to the calling CMakeLists.txt), all its .cpp files compiled with the flags
# of its compile_flags.txt (none for the scalar set) and with no others,
# since any other file built with them could carry those instructions into
# code every processor runs. Appends the folders' sources, relative to the
# calling folder, to the list OUT_VAR names.
#   vantok_instruction_set_sources(OUT_VAR ARCH_DIR)
function(vantok_instruction_set_sources out_var arch_dir)
    set(base ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB instruction_sets LIST_DIRECTORIES true RELATIVE ${base}/${arch_dir}
        CONFIGURE_DEPENDS ${arch_dir}/*)
    set(sources ${${out_var}})
    foreach(set IN LISTS instruction_sets)
        if(NOT IS_DIRECTORY ${base}/${arch_dir}/${set})
            continue()
        endif()
        file(GLOB set_sources RELATIVE ${base} CONFIGURE_DEPENDS ${arch_dir}/${set}/*.cpp)
        list(APPEND sources ${set_sources})
        set(flags_file ${base}/${arch_dir}/${set}/compile_flags.txt)
        if(EXISTS ${flags_file})
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${flags_file})
            file(STRINGS ${flags_file} flags_line REGEX "^[^#]")
            string(REGEX MATCHALL "[^ ]+" flags "${flags_line}")
            set_source_files_properties(${set_sources} PROPERTIES COMPILE_OPTIONS "${flags}")
        endif()
    endforeach()
    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
