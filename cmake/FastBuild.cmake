# What keeps a clean build short on a two-core machine; see "Keeping the
# build fast" in docs/architecture.md. Measure with scripts/build-report.

# ccache and mold when present; both are optional.
find_program(VYK_CCACHE ccache)
if(VYK_CCACHE)
  # Precompiled headers need these sloppiness settings to hit the cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${VYK_CCACHE})
endif()

find_program(VYK_MOLD mold)
if(VYK_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=mold)
endif()

# Unity build: each target's sources are compiled in batches, so the Qt,
# QCoro and JSON headers and the templates every file shares are parsed and
# instantiated once a batch instead of once a file. A file-local name must
# therefore be unique within its folder (see docs/architecture.md).
# Every batch also pays a fixed cost (loading the precompiled header, emitting
# the shared templates again), which a clean build on two cores feels most:
# the library's batches of 24 keep a one-file rebuild under a minute while
# halving that cost; the test executables, rebuilt as a whole less often,
# take larger ones.
option(VYK_UNITY_BUILD "Compile each target's sources in batches" ON)
# A build compiled once and never edited (CI's clean clone) takes each folder
# as one batch: every batch instantiates and emits the shared templates again,
# so a folder in one batch takes about a third less compile time than in
# batches of 24 (some 3.5 GB a compile). A developer's tree keeps the small
# batches that make a one-file rebuild quick.
option(VYK_WHOLE_FOLDER_BATCHES "One unity batch per folder, for clean one-off builds" OFF)
set(VYK_UNITY_BATCH_SIZE 24 CACHE STRING "Sources per unity batch")
set(VYK_TEST_UNITY_BATCH_SIZE 32 CACHE STRING "Sources per unity batch of a test executable")
if(VYK_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VYK_UNITY_BATCH_SIZE})
  if(VYK_WHOLE_FOLDER_BATCHES)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)  # no limit
  endif()
endif()

# Stable batches: plain batching fills batches in file order, so one new file
# shifts every batch after it and a whole library recompiles. Here a file's
# batch follows from its own path: a hash of the path picks one of about
# count/BATCH_SIZE batches (with BY_TOP_FOLDER, counted in each top folder
# under BASE_DIR). A new file then joins one batch and leaves the others alone
# (until the count crosses a multiple of BATCH_SIZE). Generated sources outside
# BASE_DIR are compiled on their own.
function(vyk_stable_unity_batches target base_dir batch_size)
  cmake_parse_arguments(PARSE_ARGV 3 arg "BY_TOP_FOLDER" "" "")
  if(NOT VYK_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(folders "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${base_dir}")
    file(RELATIVE_PATH relative "${base_dir}" "${path}")
    if(relative MATCHES "^\\.\\.")
      continue()
    endif()
    if(arg_BY_TOP_FOLDER AND relative MATCHES "^([^/]+)/")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" folder)
    else()
      set(folder "top")
    endif()
    list(APPEND folders ${folder})
    list(APPEND files_${folder} "${source}")
    list(APPEND relatives_${folder} "${relative}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    list(LENGTH files_${folder} count)
    math(EXPR batches "(${count} + ${batch_size} - 1) / ${batch_size}")
    if(VYK_WHOLE_FOLDER_BATCHES)
      set(batches 1)
    endif()
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(GET files_${folder} ${i} source)
      list(GET relatives_${folder} ${i} relative)
      string(MD5 digest "${relative}")
      string(SUBSTRING "${digest}" 0 6 head)
      math(EXPR batch "0x${head} % ${batches}")
      set_property(SOURCE "${source}" TARGET_DIRECTORY ${target}
                   PROPERTY UNITY_GROUP "${folder}_${batch}")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# g++ collects its own garbage whenever its heap grows past a small threshold
# (at most 128 MB); in our unity batches that took about an eighth of each
# compile. A first collection at 1 GB means most of a developer's batches
# never collect, for some 250 MB more at their peak. A whole folder's batch
# (3.5 to 5 GB) still collected a few times at that setting, which cost 8 % of
# its compile: there the first collection waits for 6 GB, and the build runs
# at most one compile per 6 GB of the machine's memory.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  if(VYK_WHOLE_FOLDER_BATCHES)
    add_compile_options(--param=ggc-min-expand=400 --param=ggc-min-heapsize=6291456)
    cmake_host_system_information(RESULT vyk_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
    math(EXPR vyk_whole_folder_compiles "${vyk_memory_mb} / 6144")
    if(vyk_whole_folder_compiles LESS 1)
      set(vyk_whole_folder_compiles 1)
    endif()
    set_property(GLOBAL APPEND PROPERTY JOB_POOLS whole_folder_compiles=${vyk_whole_folder_compiles})
    set(CMAKE_JOB_POOL_COMPILE whole_folder_compiles)
  else()
    add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=1048576)
  endif()
endif()

# A target's moc step waits only for its own sources, not for every library
# it links to be built: the tests' batches then compile beside the library's
# instead of after its link (none of our moc steps reads a generated header).
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# Executables do not relink when only the shared library they load changed:
# its symbols are resolved when they start.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  # Small debug info (line tables and functions, no variables) keeps objects
  # and links fast; a developer who steps through locals configures with
  # -DVYK_FULL_DEBUG_INFO=ON.
  option(VYK_FULL_DEBUG_INFO "Full debug information in Debug builds" OFF)
  if(NOT VYK_FULL_DEBUG_INFO)
    # Line tables keep no variables to step through, so the code may as well
    # be lightly optimised: -Og compiles in the time -O0 takes, its objects
    # are half the size, and the tests spend a quarter less CPU.
    add_compile_options(-g1 -Og)
  endif()
endif()

# A target's moc collection file (usually empty in the tests and benchmarks,
# whose Q_OBJECT classes sit in .cpp files) compiles without the precompiled
# header: loading a header of some 170 MB costs more than the file's own work.
function(vyk_moc_without_pch target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
