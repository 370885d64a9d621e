# Resource scripts compiled into the program that links them.
#
# kq_add_resources(<target> <script.rc> [FLAVOUR E|J] [INCLUDE_DIRS <dirs...>]
#                  [DEFINES <defs...>])
# Runs kqrc on the script at build time and adds the generated C++ source
# (constant tables that register themselves at start-up) to the target.
# FLAVOUR marks the English or the Japanese set, so that a test program can
# link both and see the one of the flavour it sets.
# #include files are searched beside the including file, then in
# INCLUDE_DIRS, the calling folder, the top of the source tree and the
# platform headers (their #defines; C++ lines of a header are skipped). kqrc
# writes a depfile, so editing an included header or an embedded bitmap
# rebuilds the tables. The kqrc target itself comes from platform/rc.
# Give it an executable or a shared library: in a static library nothing
# references the tables, so the linker would drop them.
function(kq_add_resources target script)
  cmake_parse_arguments(R "" "FLAVOUR" "INCLUDE_DIRS;DEFINES" ${ARGN})
  get_filename_component(script_path ${script} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(script_name ${script} NAME_WE)
  if(R_FLAVOUR AND NOT R_FLAVOUR MATCHES "^(E|J)$")
    message(FATAL_ERROR "kq_add_resources: FLAVOUR must be E or J, not ${R_FLAVOUR}")
  endif()
  # The English and the Japanese script usually share a file name.
  string(MD5 path_hash ${script_path})
  string(SUBSTRING ${path_hash} 0 8 path_hash)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_${path_hash}_rc.cpp)
  set(args)
  foreach(dir IN LISTS R_INCLUDE_DIRS)
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND args -I ${dir})
  endforeach()
  list(APPEND args -I ${CMAKE_CURRENT_SOURCE_DIR} -I ${CMAKE_SOURCE_DIR}
       -I ${CMAKE_SOURCE_DIR}/platform/include)
  if(R_FLAVOUR)
    list(APPEND args -f ${R_FLAVOUR})
  endif()
  foreach(def IN LISTS R_DEFINES)
    list(APPEND args -D ${def})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND $<TARGET_FILE:kqrc> ${args} -o ${output} -d ${output}.d ${script_path}
    DEPENDS kqrc ${script_path}
    DEPFILE ${output}.d
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_link_libraries(${target} PRIVATE platform)
endfunction()
