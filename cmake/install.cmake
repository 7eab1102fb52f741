# Installs the three programs and their manual pages:
#   cmake --install build --prefix /usr/local
# puts them in bin/ and share/man/man1/.
include(GNUInstallDirs)
foreach(program porttest ifctest stormlog)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/../man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
