# The hardening of every program and library of the build.
#  - Linux, as Debian builds its packages (dpkg-buildflags): stack protector
#    (-fstack-protector-strong), format checks, _FORTIFY_SOURCE=2 in the
#    optimised builds (at -O0 it does nothing and warns; the sanitized fuzz
#    build leaves it to the sanitizers), full RELRO and immediate binding
#    (-z relro -z now); the compiler makes position-independent executables
#    by default.
#  - Windows: ASLR (--dynamicbase, with the relocations it needs) and DEP
#    (--nxcompat), named here although the mingw linker sets both by
#    default; Windows XP ignores them.  The stack protector and
#    _FORTIFY_SOURCE are left out: both need the compiler's libssp, whose
#    guard set-up imports ADVAPI32.dll (for the random canary), a DLL the
#    library must not import.
include_guard(GLOBAL)
if(WIN32)
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat)
else()
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  if(NOT TORVIX_BUILD_FUZZ)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
