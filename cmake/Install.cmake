# Where an installed Kelvane keeps its parts: the program in bin/, its own
# shared libraries in a private lib/kelvane/ (their names cannot clash with
# the system's), found through the program's RUNPATH.
include(GNUInstallDirs)
set(KELVANE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/kelvane)

# kelvane_shared_library(TARGET): installed privately; every symbol it uses
# resolved at link time, so the library loads on its own.
function(kelvane_shared_library target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  if(NOT KELVANE_SANITIZE AND NOT KELVANE_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${KELVANE_LIBDIR})
endfunction()

# kelvane_installed_program(TARGET): a program in bin/ that finds the
# private libraries.
function(kelvane_installed_program target)
  file(RELATIVE_PATH up /${CMAKE_INSTALL_BINDIR} /${KELVANE_LIBDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${up}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
