# One static library per subsystem folder. Sources are globbed so that a new class is a new
# file pair and nothing else; CONFIGURE_DEPENDS re-runs the glob when files come and go.
function(ke_add_library name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${folder}/*.cpp ${folder}/*.h)
    # Sub-libraries in nested folders own their own sources.
    foreach(excluded ${ARGN})
        list(FILTER sources EXCLUDE REGEX "^${folder}/${excluded}/")
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# One test binary per test folder; every test runs in its own process (the program keeps
# process-wide singletons that are never reset), with its own HOME. Suites named
# "...OnOwnDisplay" move the real pointer: they are left out here and run on a display of their
# own (tests/CMakeLists.txt).
function(ke_add_test_binary name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ke_testsupport ${ARGN})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        TEST_FILTER "-*OnOwnDisplay.*"
        PROPERTIES LABELS ${name} TIMEOUT 300)
endfunction()
