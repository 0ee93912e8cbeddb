# Makes the distribution directory the setup installs from:
#   cmake -DOUT=dir -DSETUP=... -DPACK=szdd-pack -DSTRIP=strip -DINF=setup.inf
#         -DBITMAP=setup.bmp -DRUNTIME="lib|lib" -DPROGRAMS="prog|lib"
#         -DFONTDIR=zelfont1 [-DDEFAULTS=kelvane.ini] -P make_dist.cmake
# The setup runs from the directory, so it and the libraries it needs are
# stored as they are (and installed as they are, "!DECOMPRESS"); the program
# files are stored SZDD-compressed under their compressed names. Every
# binary finds its libraries beside itself.
cmake_minimum_required(VERSION 3.25)

function(compressed_name name out)
  if(name MATCHES "^(.*)\\.([^./]+)$")
    set(base ${CMAKE_MATCH_1})
    set(ext ${CMAKE_MATCH_2})
    string(LENGTH "${ext}" n)
    if(n GREATER_EQUAL 3)
      string(SUBSTRING "${ext}" 0 2 ext)
    else()
      string(SUBSTRING "${ext}" 0 1 ext)
    endif()
    set(${out} "${base}.${ext}_" PARENT_SCOPE)
  else()
    set(${out} "${name}._" PARENT_SCOPE)
  endif()
endfunction()

# A binary copied into dir, stripped, looking for libraries beside itself.
function(stage_binary file dir)
  get_filename_component(name ${file} NAME)
  file(COPY ${file} DESTINATION ${dir} USE_SOURCE_PERMISSIONS)
  execute_process(COMMAND ${STRIP} --strip-unneeded ${dir}/${name} COMMAND_ERROR_IS_FATAL ANY)
  file(RPATH_SET FILE ${dir}/${name} NEW_RPATH "$ORIGIN")
endfunction()

string(REPLACE "|" ";" RUNTIME "${RUNTIME}")
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
file(GLOB FONTS ${FONTDIR}/*.ttf)
list(SORT FONTS)

file(REMOVE_RECURSE ${OUT})
set(stage ${OUT}.stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${OUT} ${stage})

set(list "[Files]\n; F1, the name, and !DECOMPRESS for a file stored as it is\n")
stage_binary(${SETUP} ${OUT})
foreach(lib ${RUNTIME})
  stage_binary(${lib} ${OUT})
  get_filename_component(name ${lib} NAME)
  string(APPEND list "F1  ${name},1 !DECOMPRESS\n")
endforeach()

macro(pack file name)
  compressed_name(${name} stored)
  get_filename_component(sub ${OUT}/${stored} DIRECTORY)
  file(MAKE_DIRECTORY ${sub})
  execute_process(COMMAND ${PACK} ${file} ${OUT}/${stored} COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND list "F1  ${name},1\n")
endmacro()
foreach(program ${PROGRAMS})
  stage_binary(${program} ${stage})
  get_filename_component(name ${program} NAME)
  pack(${stage}/${name} ${name})
endforeach()
foreach(font ${FONTS})
  get_filename_component(name ${font} NAME)
  pack(${font} zelfont1/${name})
endforeach()

file(COPY ${INF} ${BITMAP} DESTINATION ${OUT})
if(DEFAULTS AND EXISTS ${DEFAULTS})
  file(COPY ${DEFAULTS} DESTINATION ${OUT})
  file(APPEND ${OUT}/setup.inf "IniFile00=kelvane.ini\n")
endif()
file(WRITE ${OUT}/setup.in "${list}")
file(REMOVE_RECURSE ${stage})
