# Helpers shared by every folder.

# qv_own_units(file ...): sources of this folder's libraries compiled on
# their own in a batched build (QV_UNITY): their file-local names (a module
# name for error reports, a helper, a type) are also those of another source
# of the same library, or they define macros, open a namespace for the rest of
# the file or include system headers that clash with another's.
function(qv_own_units)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# qv_optimise(file ...): the loops of these sources are written for the
# compiler to vectorise; they get its full loop optimisation whatever the
# build type. Not in the checking builds (sanitizers, fuzzing), which optimise
# lightly everywhere: there the full optimisation only costs compile time.
function(qv_optimise)
  if(NOT (QV_SANITIZE OR QV_FUZZ OR QV_TSAN))
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-O3")
  endif()
endfunction()

# qv_shared_library(NAME [QT] SOURCES ... | OBJECTS library ...
#                   [INCLUDES dir ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library that exports only what is marked QV_EXPORT. Its objects are
# also a target of their own, NAMEObjects, which white-box tests link to reach
# the classes the library does not export. A test links either NAME or
# NAMEObjects, never both (that would make two copies of every global).
# QT: a library of windows; its headers run through moc and it links Qt
# Widgets and QvUi (the UI services and the windows' shared parts).
# OBJECTS: the library is made of these object libraries (built with their own
# include paths) instead of SOURCES; NAMEObjects then hands on their objects
# and their usage requirements.
function(qv_shared_library name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;OBJECTS;INCLUDES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_QT)
    list(APPEND ARG_PUBLIC_LIBS Qt6::Widgets)
    if(NOT name STREQUAL "QvUi")
      list(APPEND ARG_PUBLIC_LIBS QvUi)
    endif()
  endif()
  if(ARG_OBJECTS)
    set(objects)
    foreach(library IN LISTS ARG_OBJECTS)
      list(APPEND objects $<TARGET_OBJECTS:${library}>)
    endforeach()
    add_library(${name}Objects INTERFACE)
    target_include_directories(${name}Objects INTERFACE ${ARG_INCLUDES})
    target_link_libraries(${name}Objects INTERFACE ${ARG_OBJECTS} ${objects} ${ARG_PUBLIC_LIBS} ${ARG_PRIVATE_LIBS})
  else()
    add_library(${name}Objects OBJECT ${ARG_SOURCES})
    if(ARG_QT)
      set_target_properties(${name}Objects PROPERTIES AUTOMOC ON)
    endif()
    target_include_directories(${name}Objects PUBLIC ${ARG_INCLUDES})
    target_link_libraries(${name}Objects PUBLIC ${ARG_PUBLIC_LIBS} ${ARG_PRIVATE_LIBS})
    set(objects $<TARGET_OBJECTS:${name}Objects>)
  endif()
  add_library(${name} SHARED ${objects})
  target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # Every symbol resolved at link time; not in fuzz builds, where clang leaves
  # the sanitizer runtime to the executable.
  if(NOT QV_FUZZ)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# qv_add_test(NAME [UI] LABEL label SOURCES ... LIBS ... [TIMEOUT seconds]
#             [COST cost] [ENVIRONMENT VAR=value ...] [OWN_UNIT file.cpp ...])
# One GoogleTest executable, its cases registered one by one with ctest and
# labelled so that `ctest -L label` runs one library's tests. Each run of it
# takes a runtime folder of its own (cmake/testing/OwnRuntimeFolder.cpp).
# UI: a test of windows; it runs through moc and takes the harness's main (a
# QApplication on the offscreen platform) and QvUiTesting.
# The sources are compiled as one translation unit: they share most of their
# headers, which are then read and instrumented once. OWN_UNIT names sources
# (by file name) compiled on their own, whose file-local helpers share a name
# with another source's. COST: a test that takes long is started early (ctest
# starts tests of a higher cost first), so that it does not run alone at the
# end of a run.
function(qv_add_test name)
  if(NOT QV_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "UI" "LABEL;TIMEOUT;COST" "SOURCES;LIBS;ENVIRONMENT;OWN_UNIT" ${ARGN})
  # Every test program runs in a runtime folder of its own (its locks, pipes
  # and names meet no other run's).
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/testing/OwnRuntimeFolder.cpp)
  set_property(GLOBAL APPEND PROPERTY QV_TEST_PROGRAMS ${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(file ${source} NAME)
    if(file IN_LIST ARG_OWN_UNIT)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  if(ARG_UI)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} QvUiTesting)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  if(QV_SANITIZE OR QV_TSAN)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # A test program made only of test sources keeps the address checks in its
  # own code but leaves the undefined-behaviour checks to the libraries it
  # tests: in a test's own unit they took 40 % of its compile (the dynamic type
  # checks of every call through a pointer above all) and guard only the test.
  # A program that compiles a library's source itself keeps every check.
  if(QV_SANITIZE)
    set(own_sources_only ON)
    foreach(source IN LISTS ARG_SOURCES)
      if(NOT source MATCHES "(^|/)(tests|testing)/")
        set(own_sources_only OFF)
      endif()
    endforeach()
    if(own_sources_only)
      target_compile_options(${name} PRIVATE -fno-sanitize=undefined)
    endif()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT} COST ${ARG_COST} ENVIRONMENT "${ARG_ENVIRONMENT}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# qv_benchmark(NAME SOURCES ... LIBS ...): a benchmark program in bin/.
function(qv_benchmark name)
  if(NOT QV_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY QV_BENCHMARKS ${name})
  # A sanitizer build only compiles the benchmarks, so that none rots: their
  # own sources are never run there, and get neither optimisation nor checks
  # (the libraries they link keep theirs).
  if(QV_SANITIZE OR QV_TSAN)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  if(QV_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=all)
  endif()
endfunction()

# qv_check_benchmarks(): refuses the configuration where a benchmark, or a
# library it is built from, links a name that is neither a target nor a
# library the linker finds. In a build without the tests (scripts/build) such
# a name is test equipment defined only for the tests, and the benchmark
# would not compile: the headers of the missing target are not on its include
# path either. Every offender is named, then the configuration stops. The
# benchmarks' names go into benchmarks.txt of the build folder, where
# scripts/test finds that the README's build defines every benchmark the test
# build does (none left out by an if(TARGET ...) on test equipment). Called
# once, after all folders are added.
function(qv_check_benchmarks)
  if(NOT QV_BENCH)
    return()
  endif()
  get_property(benchmarks GLOBAL PROPERTY QV_BENCHMARKS)
  list(SORT benchmarks)
  list(JOIN benchmarks "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/benchmarks.txt "${text}\n")
  set(libraries)
  foreach(benchmark IN LISTS benchmarks)
    set(pending ${benchmark})
    set(checked ${benchmark})
    while(pending)
      list(POP_FRONT pending target)
      get_property(direct TARGET ${target} PROPERTY LINK_LIBRARIES)
      get_property(interface TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES)
      foreach(item IN LISTS direct interface)
        # Generator expressions (a static library's private links among
        # them, each also in its own LINK_LIBRARIES), paths, flags, the marks
        # of a link made from another folder (::@) and names with :: (imported
        # targets, seen only in their own folder) are CMake's to check.
        if(item MATCHES "^-|/|\\$<|::" OR item STREQUAL "" OR item IN_LIST checked OR item IN_LIST libraries)
          continue()
        elseif(TARGET ${item})
          list(APPEND checked ${item})
          get_target_property(imported ${item} IMPORTED)
          if(NOT imported)
            list(APPEND pending ${item})
          endif()
          continue()
        endif()
        unset(library)
        find_library(library NAMES ${item} NO_CACHE)
        if(library)
          list(APPEND libraries ${item})
        else()
          list(APPEND checked ${item})
          message(SEND_ERROR "The benchmark ${benchmark} would not build: ${target} links ${item}, which is no "
            "target of this configuration and no library of the system. Test equipment that a benchmark uses is "
            "defined with QV_TEST_SUPPORT (tests or benchmarks), not with QV_TESTS alone.")
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()

# qv_binaries(out): every program, shared library and module defined so far,
# in every folder.
function(qv_binaries out)
  set(binaries)
  set(pending ${CMAKE_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${children})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        list(APPEND binaries ${target})
      endif()
    endforeach()
  endwhile()
  set(${out} ${binaries} PARENT_SCOPE)
endfunction()

# qv_stamp_version_notes(): links the version note (QvVersionNote, an object
# library of platform/) into every program and shared library defined so
# far, in every folder. Called once, after all folders are added.
function(qv_stamp_version_notes)
  qv_binaries(binaries)
  foreach(target IN LISTS binaries)
    target_link_libraries(${target} PRIVATE QvVersionNote)
  endforeach()
endfunction()

# qv_keep_exit_handlers_in_their_libraries(): in a thread-checker build, links
# every shared library and module with its own atexit (QvLibraryAtExit, an
# object library of platform/), onto which its calls of atexit are wrapped, so
# that a library unloaded by dlclose takes its exit handlers with it. Called
# once, after all folders are added.
function(qv_keep_exit_handlers_in_their_libraries)
  qv_binaries(binaries)
  foreach(target IN LISTS binaries)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE QvLibraryAtExit)
      target_link_options(${target} PRIVATE -Wl,--wrap=atexit)
    endif()
  endforeach()
endfunction()

# qv_links_qt(target out): out is WIDGETS where the target compiles with Qt
# Widgets' usage requirements (it links Qt6::Widgets, or a target that hands
# it on), CORE where only with Qt Core's, else empty.
function(qv_links_qt target out)
  set(found)
  set(pending ${target})
  set(seen ${target})
  set(first ON)
  while(pending)
    list(POP_FRONT pending item)
    if(item STREQUAL "Qt6::Widgets")
      set(${out} WIDGETS PARENT_SCOPE)
      return()
    elseif(item MATCHES "^Qt6::(Core|Gui)$")
      set(found CORE)
    endif()
    if(NOT TARGET ${item})
      continue()
    endif()
    set(links)
    if(first)
      get_target_property(links ${item} LINK_LIBRARIES)
      set(first OFF)
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      # A static library's private links ($<LINK_ONLY:...>) hand on no usage
      # requirements; other generator expressions are left aside.
      if(link AND NOT link MATCHES "\\$<" AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# qv_precompiled_headers(): in the test command's sanitizer build
# (QV_FAST_COMPILE with GCC), the headers that most units include (the test
# framework, the standard library's common ones, Qt Widgets' common classes)
# are compiled once for the whole build and taken by every unit that can take
# them: a window's source took 8.3 s of CPU on its own, 2.0 s with them; a
# test program's unit 43 s, 36 s. GCC takes a precompiled header only where
# the unit's compile options and the macros it was made with are those of
# the unit (macros the unit defines besides are allowed), so there are three:
# one for the tests (not optimised) without Qt, one for the tests with Qt
# Widgets, one for the libraries and programs with Qt Widgets. A unit that
# cannot take one (GCC says so: -Winvalid-pch) reads the headers as text.
# Developers' builds take none: each source there still includes what it uses.
# Called once, after all folders are added.
function(qv_precompiled_headers)
  if(NOT (QV_FAST_COMPILE AND QV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
    return()
  endif()
  set(standard <algorithm> <atomic> <chrono> <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex>
    <string> <thread> <vector>)
  set(widgets <QApplication> <QCheckBox> <QComboBox> <QGroupBox> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget>
    <QPainter> <QPointer> <QPushButton> <QRadioButton> <QTimer> <QWidget>)
  set(unit ${PROJECT_SOURCE_DIR}/cmake/pch/HeadersUnit.cpp)
  # Made as the tests are made (executables, not optimised).
  add_executable(QvTestHeaders ${unit})
  target_link_libraries(QvTestHeaders PRIVATE GTest::gtest)
  target_compile_options(QvTestHeaders PRIVATE -O0 -fno-sanitize=undefined)
  target_precompile_headers(QvTestHeaders PRIVATE ${standard} <gtest/gtest.h>)
  add_executable(QvTestHeadersQt ${unit})
  target_link_libraries(QvTestHeadersQt PRIVATE GTest::gtest Qt6::Widgets)
  target_compile_options(QvTestHeadersQt PRIVATE -O0 -fno-sanitize=undefined)
  target_precompile_headers(QvTestHeadersQt PRIVATE ${standard} <gtest/gtest.h> ${widgets})
  add_library(QvHeadersQt OBJECT ${unit})
  target_link_libraries(QvHeadersQt PRIVATE Qt6::Widgets)
  target_precompile_headers(QvHeadersQt PRIVATE ${standard} ${widgets})

  get_property(tests GLOBAL PROPERTY QV_TEST_PROGRAMS)
  get_property(benchmarks GLOBAL PROPERTY QV_BENCHMARKS)
  set(pending ${CMAKE_SOURCE_DIR})
  set(targets)
  while(pending)
    list(POP_FRONT pending dir)
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${children})
    get_property(defined DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${defined})
  endwhile()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^Qv(Test)?Headers" OR target IN_LIST benchmarks)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    if(NOT sources MATCHES "\\.(cpp|cc|cxx)(;|$)")
      continue()
    endif()
    qv_links_qt(${target} qt)
    if(target IN_LIST tests)
      if(qt STREQUAL "WIDGETS")
        target_precompile_headers(${target} REUSE_FROM QvTestHeadersQt)
      elseif(NOT qt)
        target_precompile_headers(${target} REUSE_FROM QvTestHeaders)
      endif()
    elseif(qt STREQUAL "WIDGETS")
      get_target_property(options ${target} COMPILE_OPTIONS)
      # Not where the target's own options change what a header compiles to
      # (an optimisation level, a processor's instructions, a sanitizer off).
      if(NOT options MATCHES "(^|;)(-O|-m|-fno-sanitize=)")
        target_precompile_headers(${target} REUSE_FROM QvHeadersQt)
      endif()
    endif()
  endforeach()
endfunction()
