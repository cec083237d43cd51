# SPDX-License-Identifier: MIT
# The date of the sources (SOURCE_DATE_EPOCH), written into a file for the build and the package.
# Rewrites OUTPUT only when the date changes. The date is the caller's SOURCE_DATE_EPOCH when
# set, else the date of the commit checked out in SOURCE_DIR, else the date of the changelog's
# newest entry (sources without git). The manual pages and the package take their dates from
# it, so that two builds of one commit give the same bytes.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P source_date.cmake
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(epoch "")
  find_program(git git)
  if(git)
    execute_process(COMMAND ${git} -C ${SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(epoch "")
    endif()
  endif()
  if(epoch STREQUAL "")
    execute_process(COMMAND dpkg-parsechangelog -l ${SOURCE_DIR}/changelog -S Timestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The date of the sources, '${epoch}', is no number of seconds")
endif()

set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL "${epoch}\n")
  file(WRITE ${OUTPUT} "${epoch}\n")
endif()
