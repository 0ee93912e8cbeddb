# Layering by the build: a target sees only the headers of the folders it
# names here and of the targets it links, so an include that runs back up
# (app/net including app/shell, video including app) fails to compile.
#
# kelvane_public_headers(TARGET folder...): the folder's own headers (not its
# subfolders') become TARGET's public include tree, as links under the build
# directory, so "app/net/net.h" keeps its full path in every #include.
function(kelvane_public_headers target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(folder ${ARGN})
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h
         ${PROJECT_SOURCE_DIR}/${folder}/*.xpm)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
endfunction()

# kelvane_app_folder(NAME folder SOURCES ... USES targets...): one app/ folder
# as an object library; the program's core library collects them all.
function(kelvane_app_folder name)
  cmake_parse_arguments(F "" "FOLDER" "SOURCES;USES" ${ARGN})
  add_library(${name} OBJECT ${F_SOURCES})
  kelvane_public_headers(${name} ${F_FOLDER})
  target_link_libraries(${name} PUBLIC ${F_USES})
  kelvane_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY KELVANE_APP_FOLDERS ${name})
endfunction()
