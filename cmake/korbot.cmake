# One library per source folder: every *.cpp but the *_test.cpp files beside it.
# The tests of the folder become one executable, registered with ctest.
# A folder includes only its own headers and those of the folders its DEPS (for its tests, also
# TEST_DEPS) name, directly or through them; any other include fails the build.
function(korbot_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(tests ${sources})
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # Headers only, for now.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  korbot_folders_of(allowed ${ARG_DEPS})
  set_property(TARGET ${name} PROPERTY KORBOT_FOLDERS "${folder};${allowed}")
  korbot_include_rule(${name}_includes ${folder} "${allowed}" ${sources} ${headers} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_dependencies(${name} ${name}_includes)
  if(KORBOT_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} test_support ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    korbot_folders_of(test_allowed ${ARG_DEPS} ${ARG_TEST_DEPS})
    korbot_include_rule(${name}_tests_includes ${folder} "${test_allowed}" ${tests})
    add_dependencies(${name}_tests ${name}_tests_includes)
    gtest_discover_tests(${name}_tests
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "KORBOT_REALDATA=${PROJECT_SOURCE_DIR}/../shared/realdata")
  endif()
endfunction()

# The source folders whose headers the targets bring, theirs and those they bring in turn, as a
# generator expression: a target may be defined after the one that names it.
function(korbot_folders_of result)
  set(folders)
  foreach(target ${ARGN})
    list(APPEND folders "$<$<TARGET_EXISTS:${target}>:$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},KORBOT_FOLDERS>>>")
  endforeach()
  set(${result} "${folders}" PARENT_SCOPE)
endfunction()

# A target that checks the include lines of the files, each time one of them changes.
function(korbot_include_rule target folder allowed)
  set(files)
  foreach(file ${ARGN})
    if(EXISTS ${file})
      list(APPEND files ${file})
    endif()
  endforeach()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${PROJECT_SOURCE_DIR}/src -DFOLDER=${folder}
            "-DALLOWED=${allowed}" "-DFILES=${files}" -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/include_rule.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/include_rule.cmake
    COMMENT "Checking the includes of src/${folder}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${stamp})
endfunction()
