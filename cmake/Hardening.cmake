# The distribution's hardening for optimised builds: position-independent
# programs, fortified libc calls, stack protection, control-flow protection,
# and a read-only, eagerly bound relocation table. A flag the user's own
# flags already speak of (to set it or to turn it off) is left to them.
option(VARNOLITE_HARDENING "Build optimised builds with the distribution's hardening flags" ON)

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

function(varnolite_harden)
  if(NOT VARNOLITE_HARDENING OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  set(user "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS} $ENV{CPPFLAGS} $ENV{CXXFLAGS} $ENV{LDFLAGS} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")
  check_pie_supported(LANGUAGES C CXX)
  if(NOT user MATCHES "-f(no-)?(PIE|pie|PIC|pic)")
    set(CMAKE_POSITION_INDEPENDENT_CODE ON PARENT_SCOPE)
  endif()
  # The sanitizers' own checks stand in for the fortified calls there.
  if(NOT user MATCHES "_FORTIFY_SOURCE" AND NOT VARNOLITE_SANITIZE AND NOT VARNOLITE_FUZZ)
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(REGEX REPLACE "=.*" "" family "${flag}")
    string(REGEX REPLACE "^-f" "" family "${family}")
    if(user MATCHES "-f(no-)?${family}")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "VARNOLITE_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      add_compile_options(${flag})
      # The embedded resources are objects without code, and no marks: the
      # program is marked as the code it was compiled from.
      if(flag STREQUAL "-fcf-protection")
        add_link_options(LINKER:-z,ibt LINKER:-z,shstk)
      endif()
    endif()
  endforeach()
  if(NOT user MATCHES "-z,(no)?relro")
    add_link_options(LINKER:-z,relro)
  endif()
  if(NOT user MATCHES "-z,(now|lazy)")
    add_link_options(LINKER:-z,now)
  endif()
endfunction()
