# Writes the converter's manual page from TEMPLATE to OUTPUT, putting in what
# the converter itself says: @VERSION@ (from --version), @SYNOPSIS@ and
# @OPTIONS@ (from its option table), and @DATE@, the month of the build
# (SOURCE_DATE_EPOCH's, when set), and @BUG_ADDRESS@, the build's BUG_ADDRESS.
#   cmake -DCONVERTER=... -DTEMPLATE=... -DOUTPUT=... -P ManualPage.cmake
cmake_minimum_required(VERSION 3.20) # the @NAME@ tokens below are text, not variables

function(converter_says variable)
  execute_process(COMMAND ${CONVERTER} ${ARGN} OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR out STREQUAL "")
    message(FATAL_ERROR "${CONVERTER} ${ARGN} failed: ${status}")
  endif()
  set(${variable} "${out}" PARENT_SCOPE)
endfunction()

converter_says(version --version)
string(REGEX REPLACE "^[^ ]+ ([^\n]+)\n$" "\\1" version "${version}")
converter_says(synopsis --manual-section synopsis)
converter_says(options --manual-section options)
string(TIMESTAMP date "%B %Y" UTC)

file(READ ${TEMPLATE} page)
# The generated sections end their last line themselves.
string(REPLACE "@SYNOPSIS@\n" "${synopsis}" page "${page}")
string(REPLACE "@OPTIONS@\n" "${options}" page "${page}")
string(REPLACE "@VERSION@" "${version}" page "${page}")
string(REPLACE "@DATE@" "${date}" page "${page}")
string(REPLACE "@BUG_ADDRESS@" "${BUG_ADDRESS}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
