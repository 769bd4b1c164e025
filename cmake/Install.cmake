# cmake --install: the installed layout the game recognises (programs in PREFIX/bin, their
# data beside them in PREFIX/share/stormcrest), so these two folders are fixed, not
# GNUInstallDirs choices.
set(STORMCREST_DATA_DESTINATION share/stormcrest)
set(INSTALL_SOURCES ${CMAKE_SOURCE_DIR}/data/install)
set(INSTALL_STAGING ${CMAKE_BINARY_DIR}/install-files)

install(TARGETS stormcrest stormcrest-msr stormcrest-sim stormcrest-edit stormcrest-balance RUNTIME DESTINATION bin)

# The shipped data, named after its sources in data/ (never a file a player left in the game
# folder): each script with the mission or campaign file made from it, the maps, the help.
install(FILES ${GAME_DIR}/img.dat ${GAME_DIR}/mapimg.dat ${GAME_DIR}/DefMusic.dxw
        DESTINATION ${STORMCREST_DATA_DESTINATION})
file(GLOB SHIPPED_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/missions/*.msr)
foreach(script ${SHIPPED_SCRIPTS})
  get_filename_component(stem ${script} NAME_WE)
  install(FILES ${GAME_DIR}/${stem}.msr DESTINATION ${STORMCREST_DATA_DESTINATION})
  install(FILES ${GAME_DIR}/${stem}.mis ${GAME_DIR}/${stem}.cap DESTINATION ${STORMCREST_DATA_DESTINATION} OPTIONAL)
endforeach()
file(GLOB SHIPPED_MAPS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/maps/*.txt)
foreach(grid ${SHIPPED_MAPS})
  get_filename_component(stem ${grid} NAME_WE)
  install(FILES ${GAME_DIR}/${stem}.map DESTINATION ${STORMCREST_DATA_DESTINATION})
endforeach()
file(GLOB SHIPPED_HELP CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/help/*)
foreach(page ${SHIPPED_HELP})
  get_filename_component(name ${page} NAME)
  install(FILES ${GAME_DIR}/help/${name} DESTINATION ${STORMCREST_DATA_DESTINATION}/help)
endforeach()

# The desktop entry, its icon at the usual sizes (drawn at each size), the AppStream metadata.
set(STORMCREST_APP_ID org.stormcrest.Stormcrest)
install(FILES ${INSTALL_SOURCES}/${STORMCREST_APP_ID}.desktop ${INSTALL_SOURCES}/${STORMCREST_APP_ID}.Editor.desktop
        DESTINATION share/applications)
configure_file(${INSTALL_SOURCES}/${STORMCREST_APP_ID}.metainfo.xml.in
               ${INSTALL_STAGING}/${STORMCREST_APP_ID}.metainfo.xml @ONLY)
install(FILES ${INSTALL_STAGING}/${STORMCREST_APP_ID}.metainfo.xml DESTINATION share/metainfo)

set(ICON_SIZES 16 22 24 32 48 64 128 256)
set(ICON_FILES)
foreach(size ${ICON_SIZES})
  set(icon ${INSTALL_STAGING}/icons/${size}x${size}/stormcrest.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${INSTALL_STAGING}/icons/${size}x${size}
    COMMAND ${CMAKE_COMMAND} -E env ${SANITIZE_ENV} $<TARGET_FILE:mkassets> --icon ${size} ${icon}
    DEPENDS mkassets
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND ICON_FILES ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${ICON_FILES})

# Manual pages, with the version filled in.
foreach(page stormcrest.6 stormcrest-msr.1 stormcrest-sim.1 stormcrest-edit.1 stormcrest-balance.1)
  string(REGEX MATCH "[0-9]$" section ${page})
  configure_file(${CMAKE_SOURCE_DIR}/data/man/${page}.in ${INSTALL_STAGING}/man/${page} @ONLY)
  install(FILES ${INSTALL_STAGING}/man/${page} DESTINATION share/man/man${section})
endforeach()
