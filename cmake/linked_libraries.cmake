# Run as a test by qbx_link_check: PROGRAM must load every library named in
# LOADS and none named in NOT_LOADS (comma-separated names such as
# "libvterm"; a name matches the ldd line of "<name>.so...").
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed")
endif()
string(REPLACE "," ";" loads "${LOADS}")
string(REPLACE "," ";" notLoads "${NOT_LOADS}")
foreach(lib IN LISTS loads)
  if(NOT listed MATCHES "${lib}\\.so")
    message(FATAL_ERROR "${PROGRAM} does not load ${lib}:\n${listed}")
  endif()
endforeach()
foreach(lib IN LISTS notLoads)
  if(listed MATCHES "${lib}\\.so")
    message(FATAL_ERROR "${PROGRAM} loads ${lib}:\n${listed}")
  endif()
endforeach()
