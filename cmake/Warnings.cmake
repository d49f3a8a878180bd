# Warnings for the program's own targets, set per target so that nothing else inherits them.
# ORBISK_WERROR makes each of them fail the build; CI turns it on.
option(ORBISK_WERROR "Treat compiler warnings as errors" OFF)

function(orbisk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion)
  if(ORBISK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
