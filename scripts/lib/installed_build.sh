# The CMake settings of a build that is packaged: scripts/test builds its main
# suite with them, so that scripts/package can package that tested build as it
# is. Source this file, do not run it.
installed_build_options=(-DPALVENOR_INSTALLED_LAYOUT=ON -DPALVENOR_HARDENING=ON -DCMAKE_INSTALL_PREFIX=/usr)
