# Vantok.dll: the two exports under their bare names with fixed ordinals
# (exports.def), stdcall on 32-bit Windows, the version record and the icon
# as resources. libgcc and libstdc++ are linked in, so that the library
# needs only Windows' own DLLs. Failures leave it as structured exceptions
# (src/windows/exports.cpp).
set(icon ${PROJECT_SOURCE_DIR}/resources/MAINICON.ico)
set(version_numbers "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
configure_file(src/windows/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/version.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/version.rc PROPERTIES OBJECT_DEPENDS ${icon})

add_library(Vantok SHARED src/windows/exports.cpp src/windows/dll_main.cpp src/windows/exports.def
    ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
add_library(Vantok::Vantok ALIAS Vantok)
target_link_libraries(Vantok PRIVATE VantokCore)
target_include_directories(Vantok PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>)
# The 32-bit exports' symbols carry stdcall's @8 (_Encrypt@8);
# --enable-stdcall-fixup lets exports.def name them bare, which is how the
# DLL exports them.
target_link_options(Vantok PRIVATE -static-libgcc -static-libstdc++ -Wl,--enable-stdcall-fixup -Wl,--no-undefined)
set_target_properties(Vantok PROPERTIES
    PREFIX ""
    OUTPUT_NAME Vantok
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# GCC for Windows may spill 256- and 512-bit vectors to the stack with
# aligned moves, though Windows aligns the stack to 16 bytes only (GCC bug
# 54412); the assembler then writes every aligned vector move as an
# unaligned one, which costs nothing on aligned data.
target_compile_options(VantokCore PRIVATE -Wa,-muse-unaligned-vector-move)
