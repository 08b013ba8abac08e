# cmake --install: the game in bin/, its content in share/velmarch/assets/ (where the installed
# program looks for it, beside its bin/), a desktop entry and its icon. The saves are made at run
# time under $XDG_DATA_HOME/velmarch, never installed.
if(TARGET velmarch)
  install(TARGETS velmarch RUNTIME DESTINATION bin)
  install(DIRECTORY ${KV_ASSET_OUTPUT}/ DESTINATION share/velmarch/assets)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/velmarch.desktop DESTINATION share/applications)
  install(FILES ${KV_ASSET_OUTPUT}/icon.png DESTINATION share/icons/hicolor/256x256/apps RENAME velmarch.png)
endif()
