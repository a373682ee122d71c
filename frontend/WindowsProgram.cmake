# Pellum.exe: a program of the Windows subsystem, with the stored layout
# (RCDATA "Unit1.dfm", read by the framework) and the icon MAINICON as
# resources, and no version record. libgcc and libstdc++ are linked in, so
# that it needs only Windows' own DLLs; it loads Vantok.dll from its own
# folder.
set_source_files_properties(Pellum.rc PROPERTIES
    OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/Unit1.dfm;${PROJECT_SOURCE_DIR}/resources/MAINICON.ico")
add_executable(Pellum WIN32 Pellum.cpp Pellum.rc)
target_include_directories(Pellum PRIVATE ${PROJECT_SOURCE_DIR}/resources)
target_link_libraries(Pellum PRIVATE PellumWindow)
target_link_options(Pellum PRIVATE -static-libgcc -static-libstdc++)
add_dependencies(Pellum Vantok)
