# The Debian package of everything install.cmake and platform/dos install:
#   cmake --build build --target package
# makes build/lpt-tools_VERSION_ARCH.deb, VERSION from project() and ARCH
# from dpkg. Its dependencies are worked out by dpkg-shlibdeps from the
# programs, and those of the libraries they open themselves added. Its
# maintainer scripts do for the systemd units what Debian's helpers do for a
# unit installed but not enabled.
set(LPT_PACKAGE_MAINTAINER "lpt-tools maintainers <maintainers@users.noreply.c-seed-6332f08d.example>"
    CACHE STRING "Maintainer field of the Debian package and its changelog")

# The Debian documents beside the README: the copyright file as it is, the
# changelog with the version of the build.
string(TIMESTAMP lpt_changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
configure_file(${lpt_install_root}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
lpt_compressed(${CMAKE_BINARY_DIR}/packaging/changelog changelog changelog)
list(APPEND lpt_compressed_files ${changelog})
install(FILES ${changelog} ${lpt_install_root}/packaging/copyright DESTINATION ${LPT_DOC_DIR})
add_custom_target(compressed_documents ALL DEPENDS ${lpt_compressed_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lpt-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LPT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${LPT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries a program opens itself when a feature needs them: no
# dpkg-shlibdeps sees them.
get_property(lpt_loaded_packages GLOBAL PROPERTY LPT_LOADED_PACKAGES)
if(lpt_loaded_packages)
  list(REMOVE_DUPLICATES lpt_loaded_packages)
  list(JOIN lpt_loaded_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test and logging programs for the PC parallel port")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Text-mode programs that show and drive every line of a PC parallel port,
test a home-built interface board behind it, and log the lightning events
of a thunderstorm receiver on that board into one file per day.
They run in a terminal on a real port (through ppdev, or with direct I/O as
root) or on a built-in simulated bench. The same programs built as DOS .COM
files lie in /usr/share/lpt-tools/dos when the build made them.]=])
# The settings in /etc are the administrator's: dpkg keeps changes to them.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "")
if(LPT_CONFFILES)
  list(JOIN LPT_CONFFILES "\n" lpt_conffiles)
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "${lpt_conffiles}\n")
  list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
endif()
if(LPT_UNITS)
  list(JOIN LPT_UNITS " " LPT_UNITS)
  foreach(script postinst prerm postrm)
    configure_file(${lpt_install_root}/packaging/${script}.in ${CMAKE_BINARY_DIR}/packaging/${script} @ONLY)
    list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/${script})
  endforeach()
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
