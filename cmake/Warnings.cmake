# Every target of ours calls kelvane_warnings(); -Werror only in CI so a
# newer compiler cannot break a user's build.
function(kelvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(DEFINED ENV{CI} AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12 warns about std::string::insert at -O3 where no overlap can
    # happen (its bug 105651); the warning stays, it only does not fail.
    if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
endfunction()
