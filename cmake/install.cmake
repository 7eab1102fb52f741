# Installs the programs, their manual pages, the README with its guides
# (docs/*.md) and the DOS images
# (platform/dos installs those; package.cmake adds the Debian documents):
#   cmake --install build --prefix /usr/local
# puts them in bin/, share/man/man1/, share/doc/lpt-tools/ and
# share/lpt-tools/dos/. The Debian package (package.cmake) holds exactly
# what is installed here.
#
# A program is installed with its manual page: every man/NAME.1 whose NAME
# is a target of the build brings that program along, so a new program needs
# nothing here.
set(LPT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/lpt-tools)
set(lpt_install_root ${CMAKE_CURRENT_LIST_DIR}/..)
set(lpt_compressed_dir ${CMAKE_BINARY_DIR}/compressed)
find_program(LPT_GZIP gzip REQUIRED)

# NAME.gz in the build, compressed as Debian does (best compression, no name
# or time stamp inside, so the same text gives the same bytes).
function(lpt_compressed source name out_var)
  set(copy ${lpt_compressed_dir}/${name})
  get_filename_component(copy_dir ${copy} DIRECTORY)
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${copy_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${LPT_GZIP} -9nf ${copy}
    DEPENDS ${source}
    VERBATIM)
  set(${out_var} ${copy}.gz PARENT_SCOPE)
endfunction()

file(GLOB lpt_man_pages CONFIGURE_DEPENDS ${lpt_install_root}/man/*.1)
set(lpt_compressed_files "")
foreach(page ${lpt_man_pages})
  get_filename_component(program ${page} NAME_WE)
  if(NOT TARGET ${program})
    continue()  # the page has come before its program
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (the package's) drops the compiler's notes as well,
  # as Debian's own strip step does.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
  lpt_compressed(${page} ${program}.1 compressed)
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND lpt_compressed_files ${compressed})
endforeach()

lpt_compressed(${lpt_install_root}/README.md README.md readme)
install(FILES ${readme} DESTINATION ${LPT_DOC_DIR})
list(APPEND lpt_compressed_files ${readme})
# The guides the README links to, under the same relative path.
file(GLOB lpt_guides CONFIGURE_DEPENDS ${lpt_install_root}/docs/*.md)
foreach(guide ${lpt_guides})
  get_filename_component(name ${guide} NAME)
  lpt_compressed(${guide} docs/${name} compressed)
  install(FILES ${compressed} DESTINATION ${LPT_DOC_DIR}/docs)
  list(APPEND lpt_compressed_files ${compressed})
endforeach()

# systemd units and their settings (packaging/NAME.service, with
# packaging/NAME.default as /etc/default/NAME where there is one): installed,
# never enabled. The units go where systemd looks under the prefix
# (/usr/lib/systemd/system, /usr/local/lib/systemd/system); the settings to
# /etc/default for the prefix /usr (the package's), else under the prefix.
# Every settings file is a conffile of the package.
set(LPT_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING "Folder of the systemd units, under the prefix")
set(LPT_CONFFILES "" CACHE INTERNAL "")
set(LPT_UNITS "" CACHE INTERNAL "")  # for the package's maintainer scripts
function(lpt_install_unit name)
  set(LPT_UNITS ${LPT_UNITS} ${name}.service CACHE INTERNAL "")
  # The unit names its program under /usr; another prefix gets its own path.
  set(unit ${lpt_install_root}/packaging/${name}.service)
  install(CODE "file(READ \"${unit}\" lpt_unit)
    string(REPLACE \"/usr/bin/\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\" lpt_unit \"\${lpt_unit}\")
    file(WRITE \"${CMAKE_BINARY_DIR}/packaging/${name}.service\" \"\${lpt_unit}\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${LPT_SYSTEMD_UNIT_DIR}\" TYPE FILE
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
         FILES \"${CMAKE_BINARY_DIR}/packaging/${name}.service\")")
  set(settings ${lpt_install_root}/packaging/${name}.default)
  if(EXISTS ${settings})
    # file(INSTALL) puts DESTDIR in front by itself.
    install(CODE "if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(lpt_etc /etc)
    else()
      set(lpt_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    endif()
    file(INSTALL DESTINATION \"\${lpt_etc}/default\" TYPE FILE RENAME ${name}
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES \"${settings}\")")
    set(LPT_CONFFILES ${LPT_CONFFILES} /etc/default/${name} CACHE INTERNAL "")
  endif()
endfunction()

# stormlog's unit tells systemd when it is ready (Type=notify): without
# libsystemd it would never start, so it is left out.
if(TARGET stormlog AND LPT_HAVE_SYSTEMD)
  lpt_install_unit(stormlog)
  # What the unit's first start at boot needs: ppdev loaded before it, and
  # the port's node a systemd device to be ordered on.
  install(FILES ${lpt_install_root}/packaging/modules-load.conf DESTINATION lib/modules-load.d
          RENAME lpt-tools.conf PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  install(FILES ${lpt_install_root}/packaging/60-lpt-tools.rules DESTINATION lib/udev/rules.d
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
elseif(TARGET stormlog)
  message(STATUS "stormlog.service left out: it needs the notify protocol (libsystemd-dev)")
endif()

# The web page's unit, where stormstat was built with --serve.
if(TARGET stormstat_serve)
  lpt_install_unit(stormstat-web)
endif()

# The storm alert's unit: --watch is in every stormstat (MQTT only where
# libmosquitto was found).
if(TARGET stormstat)
  lpt_install_unit(stormstat-watch)
endif()
