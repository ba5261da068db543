# Fails the build when the window module calls a C++ runtime function that the program,
# which carries the runtime, does not export: loading the module would fail at run time.
#   cmake -DMODULE=... -DPROGRAM=... -DNM=nm -P check_module_runtime.cmake
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE} OUTPUT_VARIABLE needed
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${NM} -D --defined-only ${PROGRAM} OUTPUT_VARIABLE exported
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" needed_lines "${needed}")
set(missing "")
foreach(line IN LISTS needed_lines)
    string(REGEX REPLACE "^ *U +([^@ ]+).*$" "\\1" symbol "${line}")
    # The runtime's own names: C++ mangled ones and the exception personality.
    if(NOT symbol MATCHES "^(_Z|__gxx_|__cxa_)")
        continue()
    endif()
    # These the C library itself provides, to the program and the module alike.
    if(symbol MATCHES "^__cxa_(atexit|finalize|thread_atexit_impl)$")
        continue()
    endif()
    string(REGEX MATCH "[ \t]${symbol}(@|\n|$)" found "${exported}")
    if(NOT found)
        list(APPEND missing ${symbol})
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "the window module calls C++ runtime functions that the program "
                        "does not export (add them to QUOVENDRAL_WINDOW_MODULE_RUNTIME): "
                        "${missing}")
endif()
