# Every target of ours calls kelvane_warnings(); -Werror only in CI so a
# newer compiler cannot break a user's build.
function(kelvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(DEFINED ENV{CI} AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
