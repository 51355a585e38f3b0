# What `cmake --install` puts under the prefix: the programs in bin/, every shared library they and
# the controls load in lib/tuvi/ (found through the RPATH set in the top CMakeLists.txt, so the
# tree can move), the pages and documents in share/, the man pages in share/man/man1/.

set(TUVI_INSTALL_PROGRAMS tuvi velotune ratewriter framewriter)
# The control libraries a page can load; tests/host checks that docs/page-api.md describes each.
set(TUVI_CONTROL_LIBRARIES "")
foreach(target TuviPlayerControl TuviBookmark TuviPlayerEventSenderProj TuviMediaPlayer)
  if(TARGET ${target})
    list(APPEND TUVI_CONTROL_LIBRARIES ${target})
  endif()
endforeach()
set(TUVI_INSTALL_LIBRARIES
  tuvi_base tuvi_loop tuvi_net tuvi_kernel tuvi_registry tuvi_com tuvi_image tuvi_ui tuvi_browser tuvi_common
  tuvi_media Velotune ${TUVI_CONTROL_LIBRARIES})

set(TUVI_INSTALLED_TARGETS "")
foreach(target ${TUVI_INSTALL_PROGRAMS})
  if(TARGET ${target})
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND TUVI_INSTALLED_TARGETS ${target})
  endif()
endforeach()
foreach(target ${TUVI_INSTALL_LIBRARIES})
  if(TARGET ${target})
    install(TARGETS ${target} LIBRARY DESTINATION ${TUVI_INSTALL_LIBRARY_DIR})
    list(APPEND TUVI_INSTALLED_TARGETS ${target})
  endif()
endforeach()

install(DIRECTORY pages/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tuvi/pages)
install(FILES docs/man/tuvi.1 docs/man/velotune.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/architecture.md docs/page-api.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
