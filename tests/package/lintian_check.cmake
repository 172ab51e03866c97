# Builds the .deb of BUILD_DIR with CPACK into OUT and runs LINTIAN on it.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(GLOB debs ${OUT}/*.deb)
list(LENGTH debs n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 1)
  message(FATAL_ERROR "cpack: ${rc}\n${out}")
endif()

# Info tags shown too, for the hardening ones; lintian's note about running as root is no finding.
execute_process(COMMAND ${LINTIAN} --display-info --fail-on error,warning ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: " OR out MATCHES "hardening-no-")
  message(FATAL_ERROR "lintian (${rc}):\n${out}${err}")
endif()

# The fields the package must carry.
execute_process(COMMAND dpkg-deb --field ${debs} Maintainer Depends Recommends OUTPUT_VARIABLE fields)
if(fields MATCHES "\\.invalid" OR NOT fields MATCHES "Recommends: qt6-translations-l10n"
   OR NOT fields MATCHES "Depends:.*tzdata")
  message(FATAL_ERROR "package fields:\n${fields}")
endif()
