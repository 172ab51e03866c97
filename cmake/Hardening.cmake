# Hardening flags of Debian's dpkg-buildflags (with hardening=+all: stack protector, format
# checks, fortified functions, read-only relocations bound at start), for every target, so the
# programs that go into the package are built as Debian builds its own. Only the hardening flags
# are taken: the build type keeps its optimisation and debug settings. Left out under the
# sanitizers and the fuzzers, which replace the fortified functions with their own.
find_program(WENDELDAG_DPKG_BUILDFLAGS dpkg-buildflags)
option(WENDELDAG_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
set(WENDELDAG_HARDENED OFF)
if(WENDELDAG_HARDENING AND WENDELDAG_DPKG_BUILDFLAGS AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(hardening_flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${WENDELDAG_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(hardening_${kind})
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-D_FORTIFY_SOURCE|^-fstack-protector|^-fstack-clash-protection|^-fcf-protection|^-Wformat|^-Werror=format-security|^-Wl,-z,")
        list(APPEND hardening_${kind} ${flag})
      endif()
    endforeach()
  endforeach()
  # The fortified functions need an optimised build; a debug build would warn in every file.
  foreach(flag IN LISTS hardening_CPPFLAGS hardening_CXXFLAGS)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  add_link_options(${hardening_LDFLAGS})
  set(WENDELDAG_HARDENED ON)
  message(STATUS "Hardening from dpkg-buildflags: ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} ${hardening_LDFLAGS}")
endif()
