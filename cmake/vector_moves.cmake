# For the Windows build: the objects of a target hold no aligned move of a 32- or 64-byte vector
# to or from the stack (see check_vector_moves.cmake); the build of the target fails otherwise.
# Two tests show that the check finds such a move and that the assembler option that the wide
# kernels are built with removes it.
function(pellando_check_vector_moves target)
  if(NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "objdump of the target is missing: it checks the wide kernels' vector moves")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} "-DOBJECTS=$<TARGET_OBJECTS:${target}>"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_vector_moves.cmake
    COMMENT "Checking ${target} for aligned vector moves to the stack" VERBATIM)
  if(NOT PELLANDO_UNIT_TESTS)
    return()
  endif()
  # A function that makes such moves, built as it is and with the assembler option.
  set(probe ${PROJECT_SOURCE_DIR}/cmake/aligned_stack_moves.cpp)
  add_library(vector_moves_as_written OBJECT ${probe})
  add_library(vector_moves_rewritten OBJECT ${probe})
  target_compile_options(vector_moves_rewritten PRIVATE -Wa,-muse-unaligned-vector-move)
  foreach(probe_target vector_moves_as_written vector_moves_rewritten)
    add_test(NAME ${probe_target}
             COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
                     "-DOBJECTS=$<TARGET_OBJECTS:${probe_target}>"
                     -P ${PROJECT_SOURCE_DIR}/cmake/check_vector_moves.cmake)
  endforeach()
  set_tests_properties(vector_moves_as_written PROPERTIES
                       PASS_REGULAR_EXPRESSION "aligned vector move to the stack:.*vmovapd[^\n]*%ymm0,0x20\\(%rsp\\)")
  set_tests_properties(vector_moves_rewritten PROPERTIES FAIL_REGULAR_EXPRESSION "aligned vector move")
endfunction()
