# The native suite's build under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder
# of its own: cmake -S . -B build-asan -G Ninja -DTDM_SANITIZE=ON, then ctest with
# ASAN_OPTIONS=halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1. Any finding ends the run: undefined
# behaviour is not recovered from.
option(TDM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TDM_SANITIZE)
  set(TDM_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
  # -O1 after the build type's own level: the usual level for sanitizer runs, a fraction of the
  # compile time of -O3, and still fast enough for the whole suite.
  add_compile_options(${TDM_SANITIZERS} -fno-omit-frame-pointer -O1)
  # Not position-independent: the instrumented test program has millions of relative relocations,
  # and resolving them at every start cost 1.6 s per test process (each test runs in its own).
  add_link_options(${TDM_SANITIZERS} -no-pie)
endif()
