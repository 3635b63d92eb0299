# TinyXML, the one XML reader of every build: compiled here from Debian's
# source package with Debian's fixes applied, which scripts/fetch-tinyxml puts
# beside the build trees. Configuring fetches it when it is missing, so a
# fresh clone builds without any other step.
set(SELVANE_TINYXML_DIR "${CMAKE_SOURCE_DIR}/build/deps/tinyxml" CACHE PATH
    "TinyXML's patched Debian source (made by scripts/fetch-tinyxml)")
if(NOT EXISTS "${SELVANE_TINYXML_DIR}/.debian-version")
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/fetch-tinyxml" "${SELVANE_TINYXML_DIR}"
                  RESULT_VARIABLE SELVANE_TINYXML_FETCH)
  if(NOT SELVANE_TINYXML_FETCH EQUAL 0)
    message(FATAL_ERROR "TinyXML's source could not be fetched into ${SELVANE_TINYXML_DIR}")
  endif()
endif()
file(READ "${SELVANE_TINYXML_DIR}/.debian-version" SELVANE_TINYXML_VERSION)
string(STRIP "${SELVANE_TINYXML_VERSION}" SELVANE_TINYXML_VERSION)
message(STATUS "TinyXML ${SELVANE_TINYXML_VERSION} from ${SELVANE_TINYXML_DIR}")

add_library(tinyxml STATIC
  "${SELVANE_TINYXML_DIR}/tinyxml.cpp"
  "${SELVANE_TINYXML_DIR}/tinyxmlparser.cpp"
  "${SELVANE_TINYXML_DIR}/tinyxmlerror.cpp"
  "${SELVANE_TINYXML_DIR}/tinystr.cpp")
# SYSTEM: its headers' warnings are not ours to fix; -w does the same for its sources.
target_include_directories(tinyxml SYSTEM PUBLIC "${SELVANE_TINYXML_DIR}")
target_compile_options(tinyxml PRIVATE -w)
if(WIN32)
  # In the product only what the configuration reader calls may stay.
  target_compile_options(tinyxml PRIVATE -Os -ffunction-sections -fdata-sections)
  # Its formatted printing and scanning (for writing documents and typed
  # attributes: never called, yet kept by the virtual functions that hold
  # them) use the system's C library, not mingw's own implementation, which
  # would add some 50 KiB to the program.
  target_compile_definitions(tinyxml PRIVATE __USE_MINGW_ANSI_STDIO=0)
endif()
