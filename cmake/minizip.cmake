# palvenor_minizip: the zip reader that opens an Excel book read back. On
# Linux, Debian's libminizip-dev, which libxlsxwriter links already.
add_library(palvenor_minizip INTERFACE)
if(NOT WIN32)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  target_link_libraries(palvenor_minizip INTERFACE PkgConfig::MINIZIP)
else()
  # On Windows, the copy of the same reader that comes with libxlsxwriter's
  # source (cmake/xlsxwriter.cmake fetches it), built with zlib's mingw-w64
  # build. The step after the patch names the files the fetch made, so that
  # the build knows where they come from.
  enable_language(C)
  set(PALVENOR_MINIZIP_SOURCE ${PALVENOR_XLSXWRITER_DIR}/source/third_party/minizip)
  set(PALVENOR_MINIZIP_FILES ${PALVENOR_MINIZIP_SOURCE}/unzip.c ${PALVENOR_MINIZIP_SOURCE}/ioapi.c)
  ExternalProject_Add_Step(xlsxwriter_windows minizip_sources
    DEPENDEES patch
    COMMAND ${CMAKE_COMMAND} -E true
    BYPRODUCTS ${PALVENOR_MINIZIP_FILES})
  ExternalProject_Add_StepTargets(xlsxwriter_windows minizip_sources)
  add_library(palvenor_minizip_windows STATIC ${PALVENOR_MINIZIP_FILES})
  add_dependencies(palvenor_minizip_windows xlsxwriter_windows-minizip_sources)
  target_include_directories(palvenor_minizip_windows SYSTEM PUBLIC
    ${PALVENOR_MINIZIP_SOURCE} ${PALVENOR_MINGW_ZLIB_INCLUDE})
  # The library's own C, as its authors build it: its warnings are not ours.
  target_compile_options(palvenor_minizip_windows PRIVATE -w)
  target_link_libraries(palvenor_minizip_windows PUBLIC ${PALVENOR_MINGW_ZLIB})
  target_link_libraries(palvenor_minizip INTERFACE palvenor_minizip_windows)
endif()
