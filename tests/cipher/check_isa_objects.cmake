# Code built for one instruction set must not be shared with the rest of
# the library: an inline function or template the compiler emits as a weak
# symbol in an AVX file could be the copy the linker keeps for every caller,
# and would then run on processors without AVX. Fails if the object files of
# the AVX kernels define any weak or unique symbol.
#   cmake -DNM=nm -DOBJECTS=a.o;b.o -P check_isa_objects.cmake
set(checked 0)
foreach(object IN LISTS OBJECTS)
    if(NOT object MATCHES "/arch/avx[^/]*/")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    execute_process(COMMAND ${NM} --defined-only -C ${object}
        OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REGEX MATCHALL "[^\n]* [WVu] [^\n]*" shared "${symbols}")
    if(shared)
        list(JOIN shared "\n  " listing)
        message(FATAL_ERROR "${object} defines symbols other files may share:\n  ${listing}")
    endif()
endforeach()
if(checked EQUAL 0)
    message(FATAL_ERROR "no AVX kernel objects among: ${OBJECTS}")
endif()
message(STATUS "${checked} AVX kernel objects keep their code to themselves")
