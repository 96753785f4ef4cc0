# Build helpers shared by every deliverable.
include(GenerateExportHeader)

# Build-tree layout that runs without installing: programs and libraries in bin/,
# plug-ins below bin/plugins/, resources in Resources/ beside bin/.
set(VARNEX_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(VARNEX_PLUGIN_DIR ${VARNEX_BIN_DIR}/plugins)
set(VARNEX_RESOURCE_DIR ${CMAKE_BINARY_DIR}/Resources)
set(VARNEX_TEST_DIR ${CMAKE_BINARY_DIR}/tests)
set(VARNEX_EXPORT_DIR ${CMAKE_BINARY_DIR}/exports)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VARNEX_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VARNEX_BIN_DIR})
file(MAKE_DIRECTORY ${VARNEX_BIN_DIR} ${VARNEX_PLUGIN_DIR} ${VARNEX_RESOURCE_DIR} ${VARNEX_TEST_DIR})

# ccache: CCACHE_BASEDIR makes a clone in another folder hit the same cache entries;
# the sloppiness settings let precompiled headers and __DATE__/__TIME__ be cached.
find_program(VARNEX_CCACHE ccache)
if(VARNEX_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,locale
      ${VARNEX_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# VARNEX_SANITIZE=thread builds with ThreadSanitizer instead, which cannot
# share a build with AddressSanitizer (scripts/tsan-tests.sh).
if(VARNEX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(VARNEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()

# A sanitizer report fails the test; leaks of system libraries that live for the
# whole process are suppressed, and races inside Qt's and the system's own code.
if(VARNEX_SANITIZE STREQUAL "thread")
  set(VARNEX_SANITIZER_ENV
    "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/tsan.supp:second_deadlock_stack=1:print_suppressions=0")
else()
  # GCC 12's runtime mistakes some dynamic TLS blocks for an old glibc layout in
  # its __tls_get_addr hook and reads two words before them; at exit the leak
  # checker's tracer then dies on that bogus range now and then ("Tracer caught
  # signal 11") after every test has passed. Leaving that hook off avoids it.
  # The shadow of a block up to 32 MB is cleared by writing it rather than by
  # mapping fresh pages over it: each such mapping flushes the address
  # translations of every core the process runs on, which on a small busy
  # machine made a loop allocating a large block per case (LibRaw's decoder,
  # a 4 MB read-ahead) spend most of its time waiting for the other cores.
  set(VARNEX_ASAN_OPTIONS
    "detect_leaks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0:clear_shadow_mmap_threshold=4194304")
  set(VARNEX_SANITIZER_ENV
    "ASAN_OPTIONS=${VARNEX_ASAN_OPTIONS};UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
endif()

# Two precompiled-header carriers: one for libraries and programs, one for tests
# (which also pull in QtTest). Every target reuses one of them. The test carrier
# also holds the shared main of the test programs, the shared damage of their
# mutation drivers and the temporary installation some of them run from.
function(varnex_pch_targets)
  add_library(varnex_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(varnex_pch PUBLIC Qt5::Core Qt5::Gui Qt5::Concurrent)
  target_precompile_headers(varnex_pch PUBLIC ${CMAKE_SOURCE_DIR}/cmake/pch_qt.h)
  set_target_properties(varnex_pch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  if(VARNEX_TESTS)
    add_library(varnex_testpch STATIC ${CMAKE_SOURCE_DIR}/cmake/VarnexTestMain.cpp
      ${CMAKE_SOURCE_DIR}/cmake/VarnexMutation.cpp ${CMAKE_SOURCE_DIR}/cmake/VarnexTestInstallation.cpp)
    target_link_libraries(varnex_testpch PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Concurrent Qt5::Test)
    target_include_directories(varnex_testpch PUBLIC ${CMAKE_SOURCE_DIR}/cmake)
    target_precompile_headers(varnex_testpch PUBLIC ${CMAKE_SOURCE_DIR}/cmake/pch_qt.h ${CMAKE_SOURCE_DIR}/cmake/pch_test.h)
    set_target_properties(varnex_testpch PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    if(VARNEX_SANITIZE STREQUAL "thread")
      # Shows the sanitizer the hand-overs through Qt's locks (TsanQtSync.cpp);
      # linked ahead of Qt by every test program.
      add_library(varnex_tsanqt SHARED ${CMAKE_SOURCE_DIR}/cmake/TsanQtSync.cpp)
      target_link_libraries(varnex_tsanqt PRIVATE Qt5::Core ${CMAKE_DL_LIBS})
      # Its own reads of Qt's objects are Qt's, not checked.
      target_compile_options(varnex_tsanqt PRIVATE -fno-sanitize=thread)
      set_target_properties(varnex_tsanqt PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
        CXX_VISIBILITY_PRESET default LIBRARY_OUTPUT_DIRECTORY ${VARNEX_BIN_DIR})
    endif()
  endif()
endfunction()

function(_varnex_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${dir}/include/*
       ${dir}/src/*.cpp ${dir}/src/*.h ${dir}/src/*.ui ${dir}/src/*.qrc)
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# Unity batches: one compiler run parses the shared headers (and loads the
# precompiled header) once for several sources. Sources therefore keep their
# file-local helpers in anonymous namespaces under names of their own.
set(VARNEX_UNITY_BATCH 8)

function(_varnex_common target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VARNEX_UNITY_BATCH})
  target_include_directories(${target}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include ${VARNEX_EXPORT_DIR}
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/src/private)
  target_precompile_headers(${target} REUSE_FROM varnex_pch)
endfunction()

# varnex_library(name [LIBS public...] [PRIVATE_LIBS ...]): a shared library with
# one export macro NAME_EXPORT from "name_export.h".
function(varnex_library name)
  cmake_parse_arguments(A "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  _varnex_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT srcs MATCHES "\\.cpp")
    message(STATUS "${name}: no sources yet, not built")
    return()
  endif()
  add_library(${name} SHARED ${srcs})
  generate_export_header(${name} BASE_NAME ${name} EXPORT_FILE_NAME ${VARNEX_EXPORT_DIR}/${name}_export.h)
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  target_link_libraries(${name} PRIVATE varnex_pch)
  _varnex_common(${name})
endfunction()

# varnex_plugin(name [LIBS ...] [OBJECTS [ROOT class] [PUBLIC_INCLUDES ...] [PRIVATE_INCLUDES ...]]):
# a MODULE library without "lib" prefix or version, laid out in the plug-in folder
# of the build tree. With OBJECTS its sources are compiled once, into the object
# library name_objects that the plug-in, its tests and benchmarks all link; the
# include folders given are added to that library's own. ROOT names the class of
# the plug-in file's root object (include/class.h, src/class.cpp): it joins the
# plug-in alone, so that a test program of another plug-in can link these
# objects beside its own root object (each defines the loader's entry points).
function(varnex_plugin name)
  cmake_parse_arguments(A "OBJECTS" "SUBDIR;ROOT" "LIBS;PUBLIC_INCLUDES;PRIVATE_INCLUDES" ${ARGN})
  _varnex_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  if(A_OBJECTS)
    set(root)
    if(A_ROOT)
      set(root ${CMAKE_CURRENT_SOURCE_DIR}/include/${A_ROOT}.h ${CMAKE_CURRENT_SOURCE_DIR}/src/${A_ROOT}.cpp)
      list(REMOVE_ITEM srcs ${root})
      set(${name}_ROOT_SOURCES ${root} PARENT_SCOPE)
    endif()
    add_library(${name}_objects OBJECT ${srcs})
    target_link_libraries(${name}_objects PUBLIC ${A_LIBS} PRIVATE varnex_pch)
    _varnex_common(${name}_objects)
    target_include_directories(${name}_objects PUBLIC ${A_PUBLIC_INCLUDES} PRIVATE ${A_PRIVATE_INCLUDES})
    add_library(${name} MODULE $<TARGET_OBJECTS:${name}_objects> ${root})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    if(root)
      target_link_libraries(${name} PRIVATE varnex_pch)
      _varnex_common(${name})
    else()
      set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
  else()
    add_library(${name} MODULE ${srcs})
    target_link_libraries(${name} PRIVATE ${A_LIBS} varnex_pch)
    _varnex_common(${name})
  endif()
  set_target_properties(${name} PROPERTIES PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${VARNEX_PLUGIN_DIR}/${A_SUBDIR})
endfunction()

# varnex_program(name [LIBS ...]).
function(varnex_program name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  _varnex_sources(srcs ${CMAKE_CURRENT_SOURCE_DIR})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_LIBS} varnex_pch)
  _varnex_common(${name})
endfunction()

# varnex_tests(deliverable LIBS ... [SOURCES ...] [SUPPORT_FILES] [OWN_UNIT tst_NAME ...]): one QtTest program per deliverable
# holding every tests/tst_*.cpp (one moc step, one link), and one ctest entry per
# test class, which runs "deliverable_tests tst_NAME" in a process of its own. Each
# entry gets its own temporary and data folders, so tests never touch the real home
# folder and parallel runs never meet. With SUPPORT_FILES every other source and
# header beside the test classes belongs to the program too.
function(varnex_tests deliverable)
  if(NOT VARNEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "SUPPORT_FILES" "" "LIBS;SOURCES;OWN_UNIT" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  if(A_SUPPORT_FILES)
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER support EXCLUDE REGEX "/tst_[^/]*$")
    list(APPEND A_SOURCES ${support})
  endif()
  # Test files whose file-local names clash with another's compile on their own.
  foreach(n ${A_OWN_UNIT})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${n}.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  if(NOT tests)
    return()
  endif()
  set(target ${deliverable}_tests)
  add_executable(${target} ${tests} ${A_SOURCES})
  if(TARGET varnex_tsanqt)
    target_link_libraries(${target} PRIVATE varnex_tsanqt)
  endif()
  target_link_libraries(${target} PRIVATE ${A_LIBS} varnex_testpch)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_precompile_headers(${target} REUSE_FROM varnex_testpch)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VARNEX_TEST_DIR}
    UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VARNEX_UNITY_BATCH})
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    _varnex_add_test(${deliverable} ${target} ${n})
  endforeach()
endfunction()

# The per-entry folders (data, configuration, cache, temporary, runtime) below
# test-env/<entry>: the entry's command wipes and recreates them each time it
# runs, so no test reads what an earlier run or another entry left there. What
# a failing test keeps for a reader (a hung child's thread dump) goes into
# test-env/<entry> itself, named by VARNEX_TEST_OUTPUT_DIR. The
# session bus address names a socket that is never there: without one, D-Bus
# (reached by the X11 platform's accessibility) forks to launch a bus, and a
# fork of a sanitized, threaded process can hang in the child.
function(_varnex_test_home out name)
  set(home ${CMAKE_BINARY_DIR}/test-env/${name})
  set(${out}_HOME ${home} PARENT_SCOPE)
  # QtTest's watchdog (Qt 5) misses the end of one test function and the
  # start of the next when its thread gets no processor in between, as on a
  # loaded machine, and then times a later function from an earlier one's
  # start: its 300 s bound cut entries that run for minutes in the middle of
  # a function seconds old. Its bound is set just below the entry's own (600
  # s), so that it still dumps the stacks of a real hang.
  set(${out}_ENV "QTEST_FUNCTION_TIMEOUT=570000;VARNEX_TEST_OUTPUT_DIR=${home};DBUS_SESSION_BUS_ADDRESS=unix:path=${home}/runtime/bus;XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/runtime;TMPDIR=${home}/tmp;${VARNEX_SANITIZER_ENV}" PARENT_SCOPE)
endfunction()
set(VARNEX_FRESH_TEST_ENV ${CMAKE_CURRENT_LIST_DIR}/fresh-test-env.sh)
set(VARNEX_XVFB_TEST ${CMAKE_CURRENT_LIST_DIR}/xvfb-test.sh)

# One ctest entry "<deliverable>.<class>" running one test class of a test
# program in fresh folders of its own; with NAME, the entry is
# "<deliverable>.<NAME>", and with TEMPORARY its temporary folder is that
# folder below the entry's own.
function(_varnex_add_test deliverable target class)
  cmake_parse_arguments(A "" "NAME;TEMPORARY" "" ${ARGN})
  if(NOT A_NAME)
    set(A_NAME ${class})
  endif()
  _varnex_test_home(entry ${deliverable}.${A_NAME})
  if(A_TEMPORARY)
    string(REPLACE "TMPDIR=${entry_HOME}/tmp;" "TMPDIR=${entry_HOME}/tmp/${A_TEMPORARY};" entry_ENV "${entry_ENV}")
  endif()
  add_test(NAME ${deliverable}.${A_NAME}
           COMMAND ${VARNEX_FRESH_TEST_ENV} ${entry_HOME} $<TARGET_FILE:${target}> ${class})
  set_tests_properties(${deliverable}.${A_NAME} PROPERTIES
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VARNEX_TEST_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR};${entry_ENV}")
endfunction()

# varnex_long_temporary_test(deliverable class): the test class once more as
# the ctest entry "<deliverable>.<class>_longtmp", its temporary folder a path
# that alone is longer than a Unix socket's address holds (107 bytes), as a
# user's may be (a sandbox, a network home): the pipes' sockets cannot lie in
# it, however shallow the build tree.
function(varnex_long_temporary_test deliverable class)
  if(TARGET ${deliverable}_tests)
    _varnex_add_test(${deliverable} ${deliverable}_tests ${class} NAME ${class}_longtmp TEMPORARY
      a-temporary-folder-whose-path-alone-is-longer-than-the-address-of-a-unix-socket-holds-so-that-no-socket-can-lie-in-it)
  endif()
endfunction()

# varnex_plugin_file_tests(plugin): the built tool plug-in file checked in a
# program without the plug-in's code, loaded as the application loads it:
# from the folder that "plugins.ini" names relative to the program's folder,
# so the program lives beside the editor in bin/. The plug-in's
# tests/pluginfile/PluginFileExpected.h says what the file holds.
function(varnex_plugin_file_tests plugin)
  if(NOT TARGET ${plugin}_tests)
    return()
  endif()
  set(target ${plugin}_filetests)
  set(shared ${CMAKE_SOURCE_DIR}/core/tests/pluginfile)
  add_executable(${target} ${shared}/tst_pluginfile.cpp ${shared}/PluginFileMain.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/pluginfile)
  target_link_libraries(${target} PRIVATE core pluginbase varnex_testpch)
  target_precompile_headers(${target} REUSE_FROM varnex_testpch)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VARNEX_BIN_DIR})
  add_dependencies(${target} ${plugin})
  add_dependencies(${plugin}_tests ${target})
  _varnex_add_test(${plugin} ${target} tst_pluginfile)
endfunction()

# varnex_bench(name SOURCES ... LIBS ...): a Google Benchmark program in bin/bench.
function(varnex_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${A_LIBS} benchmark::benchmark varnex_pch)
  target_precompile_headers(bench_${name} REUSE_FROM varnex_pch)
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# varnex_xvfb_entry(name program class [SCREEN WxHxD] [OPENBOX]): the ctest
# entry NAME running "PROGRAM CLASS" on an X server of its own with a fixed
# screen size (xvfb-test.sh; 1280x1024x24 unless SCREEN says otherwise), with
# OPENBOX under the openbox window manager, in fresh folders of its own;
# nothing where Xvfb, xauth or the window manager asked for is missing. The
# test program is the process ctest runs, so a time-out ends the test, and
# the server ends with it.
function(varnex_xvfb_entry name program class)
  cmake_parse_arguments(A "OPENBOX" "SCREEN" "FUNCTIONS" ${ARGN})
  find_program(VARNEX_XVFB Xvfb)
  find_program(VARNEX_XAUTH xauth)
  if(NOT VARNEX_XVFB OR NOT VARNEX_XAUTH)
    return()
  endif()
  if(NOT A_SCREEN)
    set(A_SCREEN 1280x1024x24)
  endif()
  set(manager)
  if(A_OPENBOX)
    find_program(VARNEX_OPENBOX openbox)
    if(NOT VARNEX_OPENBOX)
      return()
    endif()
    set(manager --openbox)
  endif()
  _varnex_test_home(entry ${name})
  add_test(NAME ${name}
           COMMAND ${VARNEX_FRESH_TEST_ENV} ${entry_HOME}
                   ${VARNEX_XVFB_TEST} ${manager} ${A_SCREEN} ${program} ${class} ${A_FUNCTIONS})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;${entry_ENV}")
endfunction()

# varnex_xvfb_test(deliverable name class [SCREEN WxHxD] [OPENBOX]
# [FUNCTIONS test...]): the test class once more as the ctest entry
# deliverable.name, on an X server of its own; with FUNCTIONS, only those of
# its test functions.
function(varnex_xvfb_test deliverable name class)
  if(TARGET ${deliverable}_tests)
    varnex_xvfb_entry(${deliverable}.${name} $<TARGET_FILE:${deliverable}_tests> ${class} ${ARGN})
  endif()
endfunction()
