# The libFuzzer build: clang only, in a build folder of its own (scripts/fuzz makes it). Every
# source of the program gets the fuzzer's coverage hooks and the address and undefined-behaviour
# checks; each target links libFuzzer's main around one entry function of tests/fuzz/, the same
# function the replay test feeds the kept corpus through in the ordinary build.
option(TDM_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(TDM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TDM_FUZZ needs clang: configure with CXX=clang++")
  endif()
  set(TDM_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_compile_options(-fsanitize=fuzzer-no-link ${TDM_FUZZ_SANITIZERS} -fno-omit-frame-pointer -g)
  add_link_options(${TDM_FUZZ_SANITIZERS})

  # The targets need the library and the generated sources, which the top file defines after
  # including this one (the flags above must come before them).
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tdm_fuzz_define_targets)
endif()

# name: the target's entry function tdm::fuzz::<name> in tests/fuzz/<name>.cpp; library: what it links
function(tdm_fuzz_target name library)
  add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}.cpp ${CMAKE_SOURCE_DIR}/tests/fuzz/libfuzzer_main.cc)
  target_compile_definitions(fuzz_${name} PRIVATE TDM_FUZZ_ENTRY=${name})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(fuzz_${name} PRIVATE ${library})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()

function(tdm_fuzz_define_targets)
  # What the file and request readers stand on, apart from the command layer: the four targets
  # that need no command link only this, so they build in a fraction of the library's time.
  file(GLOB TDM_FUZZ_BASE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/util/*.cpp ${CMAKE_SOURCE_DIR}/src/core/*.cpp ${CMAKE_SOURCE_DIR}/src/export/*.cpp
    ${CMAKE_SOURCE_DIR}/src/db/*.cpp ${CMAKE_SOURCE_DIR}/src/db/check/*.cpp)
  add_library(tdm_fuzz_base STATIC ${TDM_FUZZ_BASE_SOURCES} ${TDM_MIGRATIONS_CPP}
    ${CMAKE_SOURCE_DIR}/src/services/csv_io/import_frame.cpp
    ${CMAKE_SOURCE_DIR}/src/services/stock/branch_transfer_file.cpp
    ${CMAKE_SOURCE_DIR}/src/services/backup/inspect.cpp
    ${CMAKE_SOURCE_DIR}/src/services/backup/remembered_checks.cpp
    ${CMAKE_SOURCE_DIR}/src/db/repo/shop_summary.cpp
    ${CMAKE_SOURCE_DIR}/src/db/repo/access/users.cpp
    ${CMAKE_SOURCE_DIR}/src/db/repo/access/permissions.cpp
    ${CMAKE_SOURCE_DIR}/src/shell/http_message.cpp)
  add_dependencies(tdm_fuzz_base tdm_migrations_embed)
  target_link_libraries(tdm_fuzz_base PUBLIC $<TARGET_PROPERTY:tdm_lib,INTERFACE_LINK_LIBRARIES>)
  target_include_directories(tdm_fuzz_base PUBLIC ${CMAKE_SOURCE_DIR}/src)

  # The argument decoding reads the command table, which reaches every command.
  tdm_fuzz_target(json_args tdm_lib)
  tdm_fuzz_target(csv_import tdm_fuzz_base)
  tdm_fuzz_target(transfer_file tdm_fuzz_base)
  tdm_fuzz_target(backup_check tdm_fuzz_base)
  tdm_fuzz_target(http_head tdm_fuzz_base)
endfunction()
