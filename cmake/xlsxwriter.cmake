# palvenor_xlsxwriter: the library that writes the Excel book. On Linux,
# Debian's libxlsxwriter-dev.
add_library(palvenor_xlsxwriter INTERFACE)
if(NOT WIN32)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  target_link_libraries(palvenor_xlsxwriter INTERFACE PkgConfig::XLSXWRITER)
else()
  # On Windows, Debian's source of the same library cross-built once into
  # the build folder (deps/xlsxwriter), static, with zlib's mingw-w64 build;
  # a clean build folder fetches it again from Debian's mirror. Its
  # temporary files stay with tmpfileplus, which puts them in TMP or TEMP:
  # the C library's tmpfile() (USE_STANDARD_TMPFILE) writes to the root of
  # the drive, which a user may not write to.
  include(ExternalProject)
  set(PALVENOR_XLSXWRITER_DIR ${CMAKE_BINARY_DIR}/deps/xlsxwriter)
  set(PALVENOR_XLSXWRITER_INSTALL ${PALVENOR_XLSXWRITER_DIR}/install)
  set(PALVENOR_XLSXWRITER_LIBRARY ${PALVENOR_XLSXWRITER_INSTALL}/lib/libxlsxwriter.a)
  find_library(PALVENOR_MINGW_ZLIB NAMES libz.a REQUIRED)
  find_path(PALVENOR_MINGW_ZLIB_INCLUDE zlib.h REQUIRED)
  ExternalProject_Add(xlsxwriter_windows
    PREFIX ${PALVENOR_XLSXWRITER_DIR}
    SOURCE_DIR ${PALVENOR_XLSXWRITER_DIR}/source
    INSTALL_DIR ${PALVENOR_XLSXWRITER_INSTALL}
    DOWNLOAD_COMMAND ${CMAKE_CURRENT_LIST_DIR}/debian_source.sh libxlsxwriter <SOURCE_DIR>
    PATCH_COMMAND patch -p1 -s -i ${CMAKE_CURRENT_LIST_DIR}/xlsxwriter-mingw-wide-names.patch
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
      -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
      -DCMAKE_INSTALL_LIBDIR=lib
      -DBUILD_SHARED_LIBS=OFF
      -DBUILD_TESTS=OFF
      -DBUILD_EXAMPLES=OFF
      -DZLIB_LIBRARY=${PALVENOR_MINGW_ZLIB}
      -DZLIB_INCLUDE_DIR=${PALVENOR_MINGW_ZLIB_INCLUDE}
    BUILD_BYPRODUCTS ${PALVENOR_XLSXWRITER_LIBRARY}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
  # The headers appear with the first build; the target names them already.
  file(MAKE_DIRECTORY ${PALVENOR_XLSXWRITER_INSTALL}/include)
  add_library(palvenor_xlsxwriter_windows STATIC IMPORTED)
  set_target_properties(palvenor_xlsxwriter_windows PROPERTIES
    IMPORTED_LOCATION ${PALVENOR_XLSXWRITER_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${PALVENOR_XLSXWRITER_INSTALL}/include)
  add_dependencies(palvenor_xlsxwriter_windows xlsxwriter_windows)
  target_link_libraries(palvenor_xlsxwriter INTERFACE palvenor_xlsxwriter_windows
    ${PALVENOR_MINGW_ZLIB})
endif()
