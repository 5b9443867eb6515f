# Build helpers shared by every folder of the project.
#
# Sources are collected by folder (CONFIGURE_DEPENDS), so adding a file to a subsystem's folder
# needs no CMake edit. Every subsystem is one static library target orvel_<name>.

set(ORVEL_ROOT ${CMAKE_SOURCE_DIR})
set(ORVEL_DATA_DIR ${CMAKE_BINARY_DIR}/Data)

# Same floating-point results on every machine: no fused multiply-add, no -march=native.
# -pthread everywhere: the engine is threaded throughout, and some libraries found through
# pkg-config ask for it in their users' compile lines; with it in every line the programs compile
# alike and share their precompiled headers (orvel_shared_precompiled_headers).
set(ORVEL_COMPILE_OPTIONS
    $<$<COMPILE_LANGUAGE:CXX,C>:-Wall>
    $<$<COMPILE_LANGUAGE:CXX,C>:-Wextra>
    $<$<COMPILE_LANGUAGE:CXX,C>:-ffp-contract=off>
    $<$<COMPILE_LANGUAGE:CXX,C>:-pthread>
)

# The project's own code builds without a warning on g++ 12 and clang 14. CI (.ci/run) turns this
# on for every build it makes, so a new warning fails it; it stays off by default, so a build with
# another compiler version, which may warn about something these two accept, is not stopped.
option(ORVEL_WARNINGS_AS_ERRORS "Treat compiler warnings in the project's own code as errors" OFF)
if(ORVEL_WARNINGS_AS_ERRORS)
    list(APPEND ORVEL_COMPILE_OPTIONS $<$<COMPILE_LANGUAGE:CXX,C>:-Werror>)
endif()

# The test programs' own sources: their cases drive the engine, compiled as above, and compute
# little themselves, so they are optimised only lightly (-Og): they compile in about a third of the
# time -O2 takes, and that was two thirds of the build. The engine, the tools, the player and the
# benchmarks keep the build type's optimisation.
set(ORVEL_TEST_COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Og>)

# With ORVEL_PRECOMPILED_HEADERS (the build scripts turn it on: scripts/compiler-cache), the headers
# most engine sources include are parsed once, into one precompiled header the engine's libraries
# share: parsing them was about a third of an engine source's compile time. The test programs and
# the benchmarks each share one too (orvel_shared_precompiled_headers). A precompiled header holds
# the checkout's paths, so a compiler cache keeps none of the objects that use one: a build in a
# fresh clone compiles them again, and it is that cold build that must stay cheap. g++ 12 inlines
# differently after a precompiled header and then warns falsely about the bounds of some string
# copies (a chain of operator+ starting from a temporary); such a chain appends instead.
option(ORVEL_PRECOMPILED_HEADERS "Compile the engine, the test programs and the benchmarks with shared precompiled headers" OFF)
set(ORVEL_PCH_HEADERS <algorithm> <cmath> <cstring> <functional> <map> <memory> <string> <vector>)
set(ORVEL_PCH_ENGINE_HEADERS
    ${ORVEL_ROOT}/Runtime/BaseClasses/GameObject.h
    ${ORVEL_ROOT}/Runtime/Serialize/TransferFunctions/TransferUtility.h
    ${ORVEL_ROOT}/Runtime/Utilities/LogAssert.h
    ${ORVEL_ROOT}/Runtime/Utilities/dynamic_array.h
    ${ORVEL_ROOT}/Runtime/Math/Matrix4x4.h)
function(orvel_precompiled_headers target)
    if(NOT ORVEL_PRECOMPILED_HEADERS)
        return()
    endif()
    # The kit layer below the engine sees only the standard headers; the engine's libraries are
    # compiled alike and share one.
    if(target STREQUAL "orvel_ioskit")
        target_precompile_headers(${target} PRIVATE ${ORVEL_PCH_HEADERS})
    else()
        orvel_shared_precompiled_headers(${target} engine LIBRARY ORVEL_COMPILE_OPTIONS LIBS PkgConfig::UUID)
    endif()
endfunction()

# With ORVEL_BATCH_BUILD (the build scripts turn it on: scripts/compiler-cache), the test programs
# and the game content's and layer check's libraries compile their sources in batches of up to
# ORVEL_BATCH_SIZE, each batch one translation unit that includes them: the headers a batch's
# sources share (the test framework's, the engine's, the JSON library's) are parsed once for the
# batch. A batch holds sources that follow each other in the target's list and takes their place
# there, so the objects link, and their test cases and start-up registrations run, in the order of
# the sources as before. A batch names its sources from its own folder, so it reads the same in any
# checkout and a compiler cache serves its object to a clone in another folder. An edit compiles
# its whole batch again: a folder configured by hand without the option compiles one by one.
# The engine libraries and the data-folder builder stay one object per source outside the fuzz
# build: test programs replace some engine entry points with doubles of their own and link the
# libraries plainly, taking from an archive just the objects they need (and with them only those
# objects' start-up registrations); a batch would bring in its neighbours too. The fuzz build links
# every program with the engine whole (orvel_link_engine_whole), so there they compile in batches.
# A source that cannot share a translation unit with its neighbours (its file-local names, or the
# names of a namespace it takes in, are those of another source, or it includes the X window
# system's headers, whose macros take common words) is marked ORVEL_OUTSIDE_BATCHES beside its
# target (orvel_outside_batches), and so are generated sources. g++ takes every source of a batch
# for a header and warns about a class that uses a type of the source's own unnamed namespace, as if
# other translation units could see it; in a batch that says nothing, so the batches leave that
# warning out (the sources compiled one by one keep it).
option(ORVEL_BATCH_BUILD "Compile the test programs and some libraries in batches of sources" OFF)
set(ORVEL_BATCH_SIZE 8 CACHE STRING "Sources per batch with ORVEL_BATCH_BUILD")
# orvel_build_in_batches(<target>): the target's sources go into batches once its folder has added
# all of them and marked those that stay out.
function(orvel_build_in_batches target)
    if(ORVEL_BATCH_BUILD)
        cmake_language(EVAL CODE "cmake_language(DEFER CALL orvel_make_batches [[${target}]])")
    endif()
endfunction()

# orvel_outside_batches(<sources relative to the checkout...>): compiled on their own, outside the
# batches (called in the folder whose CMakeLists.txt makes their target).
function(orvel_outside_batches)
    set(files)
    foreach(source ${ARGN})
        list(APPEND files ${ORVEL_ROOT}/${source})
    endforeach()
    set_source_files_properties(${files} PROPERTIES ORVEL_OUTSIDE_BATCHES ON)
endfunction()

function(orvel_make_batches target)
    get_target_property(disabled ${target} ORVEL_NO_BATCHES)
    if(disabled)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(folder ${CMAKE_BINARY_DIR}/generated/Batches/${target})
    set(kept)
    set(batch)
    set(count 0)
    # Closes the batch being filled: one source stays itself, more become one batch source.
    macro(orvel_close_batch)
        list(LENGTH batch members)
        if(members EQUAL 1)
            list(APPEND kept ${batch})
        elseif(members GREATER 1)
            set(content "// Written by the build: sources of ${target} compiled as one translation unit.\n")
            # Named from the batch's own folder, so a batch reads the same in every checkout.
            foreach(member ${batch})
                file(RELATIVE_PATH relative ${folder} ${member})
                string(APPEND content "#include \"${relative}\"\n")
            endforeach()
            set(batch_source ${folder}/Batch${count}.cpp)
            file(CONFIGURE OUTPUT ${batch_source} CONTENT "${content}" @ONLY)
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                set_source_files_properties(${batch_source} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
            endif()
            list(APPEND kept ${batch_source})
            math(EXPR count "${count} + 1")
        endif()
        set(batch)
    endmacro()
    foreach(source ${sources})
        if(NOT source MATCHES "\\.cpp$")
            # Headers keep their place and break no batch.
            if(source MATCHES "\\.(h|hpp)$")
                list(APPEND kept ${source})
                continue()
            endif()
            orvel_close_batch()
            list(APPEND kept ${source})
            continue()
        endif()
        get_source_file_property(skip ${source} ORVEL_OUTSIDE_BATCHES)
        get_source_file_property(generated ${source} GENERATED)
        if(skip OR generated OR source MATCHES "^\\$<")
            orvel_close_batch()
            list(APPEND kept ${source})
            continue()
        endif()
        list(APPEND batch ${source})
        list(LENGTH batch members)
        if(members EQUAL ORVEL_BATCH_SIZE)
            orvel_close_batch()
        endif()
    endforeach()
    orvel_close_batch()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

function(orvel_collect_sources out)
    set(result)
    foreach(dir ${ARGN})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${ORVEL_ROOT}/${dir}/*.cpp ${ORVEL_ROOT}/${dir}/*.c ${ORVEL_ROOT}/${dir}/*.h)
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# orvel_library(<name> DIRS <folders...> [EXCLUDE <regex>] [DEPS <targets...>] [PUBLIC_DEPS <targets...>])
# A folder set with no compiled source yet gives an INTERFACE target, so dependents link either way.
function(orvel_library name)
    cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;DEPS;PUBLIC_DEPS" ${ARGN})
    orvel_collect_sources(sources ${ARG_DIRS})
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
    if(compiled)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${ORVEL_ROOT} ${CMAKE_BINARY_DIR}/generated)
        target_compile_options(${name} PRIVATE ${ORVEL_COMPILE_OPTIONS})
        orvel_precompiled_headers(${name})
        # The fuzz build links each of its programs with every engine library whole, so there the
        # libraries compile in batches too.
        if(ORVEL_FUZZ AND name IN_LIST ORVEL_ENGINE_LIBRARIES)
            orvel_build_in_batches(${name})
        endif()
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${ORVEL_ROOT} ${CMAKE_BINARY_DIR}/generated)
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
    endif()
endfunction()

# orvel_shared_precompiled_headers(<target> <group> [LIBRARY] <option lists...> [LIBS <targets...>]
#                                  [HEADERS <headers...>])
# With ORVEL_PRECOMPILED_HEADERS, the targets of a group (the engine's libraries, the test programs,
# the benchmarks) are compiled alike, so they share one precompiled header of the standard headers,
# the engine's common ones and the group's own, made once by a one-line object library compiled as
# they are: with the option lists named, position-independent as a library (LIBRARY) or as a
# program is, and LIBS for the headers' folders. A target whose compile definitions reach those
# headers cannot use it: the compiler refuses it and the warning fails the build
# (DISABLE_PRECOMPILE_HEADERS on that target then).
function(orvel_shared_precompiled_headers target group)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "LIBRARY" "" "LIBS;HEADERS")
    if(NOT ORVEL_PRECOMPILED_HEADERS)
        return()
    endif()
    set(owner orvel_${group}_headers)
    if(NOT TARGET ${owner})
        set(source ${CMAKE_BINARY_DIR}/generated/PrecompiledHeaders/${group}.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "// Written by the build: compiled only to make the precompiled header of ${owner}.\n" @ONLY)
        add_library(${owner} OBJECT ${source})
        set(options)
        foreach(list ${ARG_UNPARSED_ARGUMENTS})
            list(APPEND options ${${list}})
        endforeach()
        target_compile_options(${owner} PRIVATE ${options})
        if(NOT ARG_LIBRARY)
            target_compile_options(${owner} PRIVATE -fPIE)
            set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        endif()
        target_include_directories(${owner} PRIVATE ${ORVEL_ROOT} ${CMAKE_BINARY_DIR}/generated)
        target_link_libraries(${owner} PRIVATE ${ARG_LIBS})
        target_precompile_headers(${owner} PRIVATE ${ORVEL_PCH_HEADERS} ${ARG_HEADERS} ${ORVEL_PCH_ENGINE_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# orvel_test(<name> DIRS <test folders...> [EXCLUDE <regex>] [SHARDS <n>] LIBS <targets...>)
# One GoogleTest executable per subsystem, registered with CTest. Skipped while it has no source.
# With SHARDS, CTest runs the program as n tests side by side (<name>_1of<n>, ...), each running
# every n-th test case: for programs whose cases are long child-process runs.
function(orvel_test name)
    cmake_parse_arguments(ARG "" "EXCLUDE;SHARDS" "DIRS;LIBS" ${ARGN})
    orvel_collect_sources(sources ${ARG_DIRS})
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    list(FILTER sources INCLUDE REGEX "\\.(cpp|c|h)$")
    # The sanitizer builds compile only the test files their runs use, where Tests/CMakeLists.txt
    # lists them (ORVEL_TSAN_SOURCES_<name>, ORVEL_FUZZ_SOURCES_<name>); headers all stay.
    set(sanitizer_sources)
    if(ORVEL_TSAN AND DEFINED ORVEL_TSAN_SOURCES_${name})
        set(sanitizer_sources ${ORVEL_TSAN_SOURCES_${name}})
    elseif(ORVEL_FUZZ AND DEFINED ORVEL_FUZZ_SOURCES_${name})
        set(sanitizer_sources ${ORVEL_FUZZ_SOURCES_${name}})
    endif()
    if(sanitizer_sources)
        set(kept)
        foreach(source ${sources})
            file(RELATIVE_PATH relative ${ORVEL_ROOT} ${source})
            if(relative IN_LIST sanitizer_sources OR source MATCHES "\\.h$")
                list(APPEND kept ${source})
            endif()
        endforeach()
        set(sources ${kept})
    endif()
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
    if(NOT compiled)
        return()
    endif()
    # The entry point every test program shares, compiled once.
    if(NOT TARGET orvel_test_main)
        add_library(orvel_test_main OBJECT ${ORVEL_ROOT}/Tests/Common/TestMain.cpp)
        target_compile_options(orvel_test_main PRIVATE ${ORVEL_COMPILE_OPTIONS} ${ORVEL_TEST_COMPILE_OPTIONS})
        target_link_libraries(orvel_test_main PRIVATE GTest::gtest)
    endif()
    add_executable(${name} ${sources} $<TARGET_OBJECTS:orvel_test_main>)
    target_compile_options(${name} PRIVATE ${ORVEL_COMPILE_OPTIONS} ${ORVEL_TEST_COMPILE_OPTIONS})
    target_include_directories(${name} PRIVATE ${ORVEL_ROOT} ${CMAKE_BINARY_DIR}/generated)
    orvel_shared_precompiled_headers(${name} tests ORVEL_COMPILE_OPTIONS ORVEL_TEST_COMPILE_OPTIONS
        LIBS orvel_core GTest::gtest GTest::gmock HEADERS <gtest/gtest.h> <gmock/gmock.h>)
    orvel_build_in_batches(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE ORVEL_TEST_DATA_DIR="${ORVEL_DATA_DIR}"
        ORVEL_SOURCE_DIR="${ORVEL_ROOT}")
    if(ARG_SHARDS)
        math(EXPR last "${ARG_SHARDS} - 1")
        foreach(shard RANGE ${last})
            math(EXPR number "${shard} + 1")
            set(test ${name}_${number}of${ARG_SHARDS})
            add_test(NAME ${test} COMMAND ${name} --gtest_color=no)
            set_tests_properties(${test} PROPERTIES TIMEOUT 600
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
        endforeach()
    else()
        add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
        set_tests_properties(${name} PROPERTIES TIMEOUT 600)
    endif()
    # Once every folder has added its own definitions to the target (a deferred call reads its
    # arguments when it runs, so the name is written into it now).
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL orvel_move_test_paths [[${name}]])")
endfunction()

# A test program's string definitions (folders, files and programs of this checkout and build)
# move from its command line into its own generated "TestPaths.h", which the sources that use them
# include. Command lines then hold no absolute path, so the compiler cache serves the objects of one
# checkout to another (CI builds a fresh clone in another folder) and only the few sources that
# read a path are compiled again.
function(orvel_move_test_paths name)
    get_target_property(definitions ${name} COMPILE_DEFINITIONS)
    if(NOT definitions)
        return()
    endif()
    set(kept)
    set(header "// Written by the build: the paths this test program reads.\n#pragma once\n")
    foreach(definition ${definitions})
        if(definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(\".*\")$")
            string(APPEND header "#define ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
        else()
            list(APPEND kept ${definition})
        endif()
    endforeach()
    set_property(TARGET ${name} PROPERTY COMPILE_DEFINITIONS ${kept})
    set(folder ${CMAKE_BINARY_DIR}/generated/TestPaths/${name})
    file(GENERATE OUTPUT ${folder}/TestPaths.h CONTENT "${header}")
    target_include_directories(${name} PRIVATE ${folder})
endfunction()

# orvel_benchmark(<source.cpp> LIBS <targets...>)
# Google Benchmark programs; CTest runs each once, briefly (label "benchmark").
function(orvel_benchmark source)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    if(NOT TARGET benchmark::benchmark)
        return()
    endif()
    get_filename_component(stem ${source} NAME_WE)
    set(name bench_${stem})
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE ${ORVEL_COMPILE_OPTIONS})
    target_include_directories(${name} PRIVATE ${ORVEL_ROOT} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    orvel_shared_precompiled_headers(${name} benchmarks ORVEL_COMPILE_OPTIONS
        LIBS orvel_core benchmark::benchmark HEADERS <benchmark/benchmark.h> <chrono> <cstdio>)
    # A minimum time of 0: a case that does not fix its own iterations runs one iteration, rather
    # than the growing runs the library would try to fill a minimum time with.
    add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0)
    # A benchmark whose set-up fails reports the error and still exits 0: the error line fails it.
    # ORVEL_BENCHMARK_BRIEF: the programs with long cases of their own take fewer steps, rounds,
    # seconds and smaller sizes (BenchmarkBrief and FullOrBrief in Benchmarks/Common/BenchmarkSupport.h).
    set_tests_properties(${name} PROPERTIES LABELS benchmark TIMEOUT 300 FAIL_REGULAR_EXPRESSION "ERROR OCCURRED"
        ENVIRONMENT ORVEL_BENCHMARK_BRIEF=1)
endfunction()

# lld links where it is installed: the test and benchmark programs each hold most of the engine,
# linked whole, and lld links them in a fraction of the system linker's time.
find_program(ORVEL_LLD NAMES ld.lld)
option(ORVEL_USE_LLD "Link with lld where it is installed" ON)
if(ORVEL_USE_LLD AND ORVEL_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Fuzz targets: Tests/Fuzz/<Name>Fuzz.cpp, each defining LLVMFuzzerTestOneInput. They are built only
# in the clang build that scripts/fuzz configures (-DORVEL_FUZZ=ON), where every library is
# compiled with AddressSanitizer, UndefinedBehaviorSanitizer and fuzzer coverage.
option(ORVEL_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(ORVEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ORVEL_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    # Line tables are all the sanitizers' reports need; full debug information would make this
    # build several times larger on disk. -O1 as the sanitizers advise: it compiles in less time
    # than -O2, and each fuzz run stops at its time.
    add_compile_options(-fsanitize=address,undefined -fsanitize=fuzzer-no-link
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only -O1)
    add_link_options(-fsanitize=address,undefined)
endif()

# The thread-sanitizer build that scripts/tsan configures (-DORVEL_TSAN=ON, clang): every library
# and test compiled with ThreadSanitizer, for the tests that race the loading thread.
option(ORVEL_TSAN "Compile with ThreadSanitizer (clang only)" OFF)
if(ORVEL_TSAN)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "ORVEL_TSAN needs clang (CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -gline-tables-only -O1)
    add_link_options(-fsanitize=thread)
endif()

# Every target links every engine library whole (orvel_link_engine_whole), as the player does, so
# the sanitizers' type checks find every class they need.
function(orvel_fuzz_targets)
    if(NOT ORVEL_FUZZ)
        return()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${ORVEL_ROOT}/Tests/Fuzz/*Fuzz.cpp)
    add_custom_target(orvel_fuzzers)
    foreach(source ${sources})
        get_filename_component(stem ${source} NAME_WE)
        set(name fuzz_${stem})
        add_executable(${name} ${source})
        target_include_directories(${name} PRIVATE ${ORVEL_ROOT} ${CMAKE_BINARY_DIR}/generated)
        # The targets are the project's own code: its warnings, floating-point rules and threads.
        target_compile_options(${name} PRIVATE ${ORVEL_COMPILE_OPTIONS})
        orvel_link_engine_whole(${name})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(orvel_fuzzers ${name})
    endforeach()
endfunction()

# Every engine library, as the player links them. Programs that must hold every class with code
# and every start-up registration (the player, the data-folder builder, the entry-point check,
# the shell's tests and benchmarks) link them whole with orvel_link_engine_whole.
set(ORVEL_ENGINE_LIBRARIES orvel_platform orvel_core orvel_serialize orvel_raknet orvel_runtime orvel_images
    orvel_gfx orvel_textures orvel_shaders orvel_scripting orvel_animation orvel_posarin orvel_animator orvel_physx orvel_physics
    orvel_ioskit orvel_shell orvel_meshes orvel_navmesh orvel_fonts orvel_fmod orvel_audio
    orvel_web orvel_umbra orvel_camera orvel_particles orvel_particlerendering orvel_webstream
    orvel_plugins orvel_capture orvel_substancekit orvel_substance orvel_imgui orvel_bindings)

# orvel_link_engine_whole(<target>): links every engine library defined so far, their archives
# whole (the libraries come in plainly as well for their own dependencies; the whole-archive link
# feature refuses a library that also comes in plainly, so the archives go to the linker directly).
# EXCEPT <libraries...> leaves those out (a program that tests the engine without them).
function(orvel_link_engine_whole target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "EXCEPT")
    set(libraries)
    set(archives)
    foreach(lib ${ORVEL_ENGINE_LIBRARIES})
        if(TARGET ${lib} AND NOT lib IN_LIST ARG_EXCEPT)
            list(APPEND libraries ${lib})
            get_target_property(kind ${lib} TYPE)
            if(kind STREQUAL "STATIC_LIBRARY")
                list(APPEND archives $<TARGET_FILE:${lib}>)
            endif()
        endif()
    endforeach()
    target_link_libraries(${target} PRIVATE ${libraries})
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
endfunction()
