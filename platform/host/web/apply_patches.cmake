# Applies the patches a quilt series file names, in its order, to the
# current folder: cmake -DSERIES=.../patches/series -P apply_patches.cmake
find_program(PATCH patch)
if(NOT PATCH)
  message(FATAL_ERROR "the web build needs the patch program (Debian's patch package)")
endif()
get_filename_component(dir "${SERIES}" DIRECTORY)
file(STRINGS "${SERIES}" patches)
foreach(p ${patches})
  string(STRIP "${p}" p)
  if(p STREQUAL "" OR p MATCHES "^#")
    continue()
  endif()
  execute_process(COMMAND ${PATCH} -p1 --batch --forward --no-backup-if-mismatch --quiet -i ${dir}/${p}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "patch ${p} does not apply")
  endif()
endforeach()
