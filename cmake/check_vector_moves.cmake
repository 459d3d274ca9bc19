# Fails when an object holds an aligned move of a 32- or 64-byte vector register to or from the
# stack: on Windows, whose stack is aligned to 16 bytes only, such a move may fault.
#   cmake -DOBJDUMP=<objdump> -DOBJECTS=<object;...> -P check_vector_moves.cmake
if(NOT OBJDUMP OR NOT OBJECTS)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=<objdump> -DOBJECTS=<object;...> -P ${CMAKE_SCRIPT_MODE_FILE}")
endif()
set(found "")
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${object}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not disassemble ${object}")
  endif()
  # AT&T syntax: "vmovapd %ymm0,0x20(%rsp)", "vmovdqa64 0x40(%rbp),%zmm1".
  string(REGEX MATCHALL
         "[^\n]*\tvmov(ap[sd]|dqa|dqa32|dqa64|ntp[sd]|ntdq|ntdqa) +[^\n]*%[yz]mm[0-9]+[^\n]*\\(%r[sb]p\\)[^\n]*|[^\n]*\tvmov(ap[sd]|dqa|dqa32|dqa64|ntp[sd]|ntdq|ntdqa) +[^\n]*\\(%r[sb]p\\)[^\n]*%[yz]mm[0-9]+[^\n]*"
         moves "${listing}")
  foreach(move IN LISTS moves)
    string(STRIP "${move}" move)
    string(APPEND found "\n  ${object}: ${move}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "aligned vector move to the stack:${found}")
endif()
