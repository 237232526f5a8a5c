# A part of the build that needs libraries the program itself does not: ON, AUTO or OFF.
macro(korbot_optional_part option default description)
  set(${option} ${default} CACHE STRING "${description}: ON, AUTO (when its libraries are installed) or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS ON AUTO OFF)
  string(TOUPPER "${${option}}" _korbot_value)
  if(NOT _korbot_value MATCHES "^(ON|AUTO|OFF)$")
    message(FATAL_ERROR "${option} is ${${option}}; it takes ON, AUTO or OFF")
  endif()
endmacro()

# Decides whether `option`'s part is built, given the list of what is missing for it: with ON a
# missing library stops the configuration, with AUTO the part is left out with a message.
function(korbot_decide_part option part result)
  cmake_parse_arguments(ARG "" "" "MISSING" ${ARGN})
  string(TOUPPER "${${option}}" value)
  if(value STREQUAL "OFF")
    set(${result} OFF PARENT_SCOPE)
  elseif(NOT ARG_MISSING)
    set(${result} ON PARENT_SCOPE)
  else()
    list(JOIN ARG_MISSING ", " missing)
    if(value STREQUAL "ON")
      message(FATAL_ERROR "${part} asked for (${option}=ON), but missing: ${missing}. "
                          "scripts/deps test installs them.")
    endif()
    message(STATUS "Skipping ${part}: missing ${missing} (scripts/deps test installs them; "
                   "-D${option}=ON makes this an error)")
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()
