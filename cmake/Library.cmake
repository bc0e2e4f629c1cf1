# Libraries that show their users only their public headers.
#
#   varnolite_library(<name>
#     SOURCES  a.cpp b.cpp ...            (none: a header-only library)
#     HEADERS  A.h B.h ...                public, included as "<folder>/A.h"
#     INTERNAL internal/C.h ...           the library's own, and its tests'
#     LINK     <libraries users also get>
#     PRIVATE_LINK <libraries only the library itself uses>)
#
# The public headers are linked into a staging folder of their own, which is
# the only include path a user of the library gets; the sources reach their
# internal headers through a second staging folder. So a lower layer including a higher one,
# or anyone including another library's internals, fails to compile. The
# library's own sources, and tests that link <name>_internals, also see the
# internal headers, by the same kind of path ("platform/gdi/internal/X.h").
function(varnolite_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;INTERNAL;LINK;PRIVATE_LINK" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(stage ${CMAKE_BINARY_DIR}/include/${name})
  set(internal_stage ${CMAKE_BINARY_DIR}/include-internal/${name})
  file(REMOVE_RECURSE ${stage} ${internal_stage})
  foreach(header IN LISTS ARG_HEADERS)
    get_filename_component(dir ${stage}/${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${stage}/${folder}/${header} SYMBOLIC)
  endforeach()
  foreach(header IN LISTS ARG_INTERNAL)
    get_filename_component(dir ${internal_stage}/${folder}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${internal_stage}/${folder}/${header}
         SYMBOLIC)
  endforeach()

  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${stage})
    target_include_directories(${name} PRIVATE ${internal_stage})
    target_link_libraries(${name} PUBLIC ${ARG_LINK} PRIVATE ${ARG_PRIVATE_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${stage})
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
  if(ARG_INTERNAL)
    add_library(${name}_internals INTERFACE)
    target_include_directories(${name}_internals INTERFACE ${internal_stage})
    target_link_libraries(${name}_internals INTERFACE ${name} ${ARG_PRIVATE_LINK})
  endif()
endfunction()
