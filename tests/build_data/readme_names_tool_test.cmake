# The README tells a reader where the build puts a tool: the path it names,
# from the build folder build/ that scripts/play.sh makes, must be where the
# tool is built.
#
#   cmake -DREADME=README.md -DBUILD_DIR=build -DTOOL=FILE -P readme_names_tool_test.cmake
file(READ ${README} readme)
file(RELATIVE_PATH relative "${BUILD_DIR}" "${TOOL}")
string(FIND "${readme}" "`build/${relative}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} does not name build/${relative}, where the build puts the tool")
endif()
message("${README} names build/${relative}")
