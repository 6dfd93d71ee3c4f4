# The native suite's build under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder
# of its own: cmake -S . -B build-asan -G Ninja -DTDM_SANITIZE=ON, then ctest with
# ASAN_OPTIONS=halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1. Any finding ends the run: undefined
# behaviour is not recovered from.
option(TDM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TDM_SANITIZE)
  set(TDM_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${TDM_SANITIZERS} -fno-omit-frame-pointer)
  add_link_options(${TDM_SANITIZERS})
endif()
