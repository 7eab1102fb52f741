# The layering, one way: programs -> lptport -> screenkit -> platform, and
# the bench beside the programs on top of the platform. Each folder may
# include its own headers and those of the folders listed for it; a project
# header from any other folder fails the check. System headers (<...>) are
# the freestanding check's business.
#   cmake -DSOURCE_ROOT=DIR -P cmake/check_layering.cmake (every build runs it)
cmake_minimum_required(VERSION 3.20)
set(allowed_platform platform)
set(allowed_screenkit platform screenkit)
set(allowed_lptport platform screenkit lptport)
set(allowed_bench platform bench)
foreach(program porttest ifctest stormlog portcheck)
  set(allowed_${program} platform screenkit lptport ${program})
endforeach()
# stormstat is host-only and on top of everything.
set(allowed_stormstat platform screenkit lptport bench porttest ifctest stormlog portcheck stormstat)
set(project_folders platform screenkit lptport bench porttest ifctest stormlog portcheck stormstat tests)

set(faults "")
foreach(folder platform screenkit lptport bench porttest ifctest stormlog portcheck stormstat)
  file(GLOB_RECURSE files ${SOURCE_ROOT}/${folder}/*.h ${SOURCE_ROOT}/${folder}/*.cpp ${SOURCE_ROOT}/${folder}/*.S)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" top "${header}")
      if(NOT header MATCHES "/" OR NOT top IN_LIST project_folders)
        continue()  # a header beside the file, or none of the project's folders
      endif()
      if(NOT top IN_LIST allowed_${folder})
        file(RELATIVE_PATH shown ${SOURCE_ROOT} ${file})
        string(APPEND faults "  ${shown} includes ${header}: ${folder} may include ${allowed_${folder}}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "a lower layer includes a higher one:\n${faults}")
endif()
