# kv_library(NAME DIR DEPS ...): the static library kv_NAME of every .cpp directly in DIR.
# Headers are included by their path from the source root: #include "framework/util/Crc32.h".
set(KV_LIBRARIES "" CACHE INTERNAL "")
function(kv_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  if(NOT srcs)
    return()
  endif()
  add_library(kv_${name} STATIC ${srcs})
  target_include_directories(kv_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  set(KV_LIBRARIES ${KV_LIBRARIES} kv_${name} CACHE INTERNAL "")
  set_property(GLOBAL APPEND PROPERTY KV_LIB_DEPS_kv_${name} ${ARG_DEPS})
  # Dependencies are resolved once every library exists (see kv_link_libraries).
  set_property(GLOBAL APPEND PROPERTY KV_ALL_LIBS kv_${name})
  # The test folder tests/DIR links this library.
  set_property(GLOBAL PROPERTY KV_LIB_OF_${dir} kv_${name})
endfunction()

# Called after all kv_library calls: links each library to those of its dependencies that exist
# (a row of the table whose folder has no sources yet is no target).
function(kv_link_libraries)
  get_property(libs GLOBAL PROPERTY KV_ALL_LIBS)
  foreach(lib ${libs})
    get_property(deps GLOBAL PROPERTY KV_LIB_DEPS_${lib})
    foreach(dep ${deps})
      if(TARGET ${dep})
        target_link_libraries(${lib} PUBLIC ${dep})
      endif()
    endforeach()
  endforeach()
endfunction()

# kv_all: every library of the program, for the executable, the tests and the benchmarks.
function(kv_make_all)
  get_property(libs GLOBAL PROPERTY KV_ALL_LIBS)
  add_library(kv_all INTERFACE)
  target_link_libraries(kv_all INTERFACE ${libs})
endfunction()
