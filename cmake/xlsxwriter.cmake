# palvenor_xlsxwriter: the library that writes the Excel book. On Linux,
# Debian's libxlsxwriter-dev.
add_library(palvenor_xlsxwriter INTERFACE)
if(NOT WIN32)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  target_link_libraries(palvenor_xlsxwriter INTERFACE PkgConfig::XLSXWRITER)
endif()
