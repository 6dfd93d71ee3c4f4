# The native suite's build under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder
# of its own (scripts/test makes build-asan). Any finding ends the run: undefined behaviour is not
# recovered from, and ASAN_OPTIONS/UBSAN_OPTIONS at run time set halt_on_error.
option(TDM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TDM_SANITIZE)
  set(TDM_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${TDM_SANITIZERS} -fno-omit-frame-pointer)
  add_link_options(${TDM_SANITIZERS})
endif()
