# What cmake --install puts where. Components: vst (the editor build), headless, tools, lv2, clap, vst3,
# doc, and user, the per-user install that only an explicit --component user installs:
#   cmake --install BUILD                                     under the prefix (/usr/local)
#   cmake --install BUILD --component user --prefix ~        ~/.vst/brelvox (and ~/.lv2, ~/.clap, ~/.vst3)

# The bank that the plug-ins find beside them as default.mkzb: the factory bank built here, or, for the
# Windows cross-builds, which cannot run the patch tool, one built by a native build.
set(BRELVOX_FACTORY_BANK "" CACHE FILEPATH "Factory bank built elsewhere, installed when this build makes none")
if(TARGET factory_bank)
  set(factory_bank_file ${PROJECT_BINARY_DIR}/factory.mkzb)
else()
  set(factory_bank_file ${BRELVOX_FACTORY_BANK})
endif()

# install_plugin TARGET FOLDER COMPONENT [EXCLUDE_FROM_ALL]: the plug-in and the bank beside it.
function(install_plugin target folder component)
  install(TARGETS ${target} LIBRARY DESTINATION ${folder} COMPONENT ${component} ${ARGN})
  if(factory_bank_file)
    install(FILES ${factory_bank_file} DESTINATION ${folder} RENAME default.mkzb COMPONENT ${component} ${ARGN})
  endif()
endfunction()

install_plugin(brelvox-headless ${BRELVOX_HEADLESS_INSTALL_DIR} headless)
if(TARGET brelvox)
  install_plugin(brelvox ${BRELVOX_VST_INSTALL_DIR} vst)
  if(NOT WIN32)
    install_plugin(brelvox ${BRELVOX_USER_VST_DIR} user EXCLUDE_FROM_ALL)
  endif()
endif()
if(TARGET brelvox_clap)
  if(WIN32)
    # Beside the VST 2 plug-in, whose folder already holds the bank.
    install(TARGETS brelvox_clap LIBRARY DESTINATION ${BRELVOX_CLAP_INSTALL_DIR} COMPONENT vst)
  else()
    install_plugin(brelvox_clap ${BRELVOX_CLAP_INSTALL_DIR} clap)
    install_plugin(brelvox_clap ${BRELVOX_USER_CLAP_DIR} user EXCLUDE_FROM_ALL)
  endif()
endif()

# The VST3 bundle: the binary in its platform's folder, the bank in Contents/Resources, which the
# binaries of every platform share.
function(install_vst3_bundle folder component)
  set(bundle ${folder}/brelvox.vst3/Contents)
  install(TARGETS brelvox_vst3
          LIBRARY DESTINATION ${bundle}/${vst3_platform} COMPONENT ${component} ${ARGN}
          RUNTIME DESTINATION ${bundle}/${vst3_platform} COMPONENT ${component} ${ARGN})
  if(factory_bank_file)
    install(FILES ${factory_bank_file} DESTINATION ${bundle}/Resources RENAME default.mkzb COMPONENT ${component} ${ARGN})
  endif()
endfunction()

if(TARGET brelvox_vst3)
  install_vst3_bundle(${BRELVOX_VST3_INSTALL_DIR} vst3)
  if(NOT WIN32)
    install_vst3_bundle(${BRELVOX_USER_VST3_DIR} user EXCLUDE_FROM_ALL)
  endif()
endif()

# compressed_file(SOURCE OUTPUT): OUTPUT is SOURCE as gzip -9 -n makes it, the form Debian wants for
# changelogs and manual pages; built with everything else.
function(compressed_file source output)
  get_filename_component(name ${output} NAME)
  add_custom_command(
    OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source})
  add_custom_target(compressed_${name} ALL DEPENDS ${output})
endfunction()

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/windows_readme.txt DESTINATION ${BRELVOX_VST_INSTALL_DIR}
          RENAME README.txt COMPONENT vst)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${BRELVOX_VST_INSTALL_DIR} RENAME LICENSE.txt COMPONENT vst)
else()
  install(TARGETS vsthost RUNTIME DESTINATION bin COMPONENT tools)
  foreach(page vsthost.1 brelvox-patch.1)
    compressed_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${PROJECT_BINARY_DIR}/${page}.gz)
    install(FILES ${PROJECT_BINARY_DIR}/${page}.gz DESTINATION share/man/man1 COMPONENT tools)
  endforeach()
  # A Debian package needs its copyright file and, being native, a compressed changelog. The licence
  # itself is the system's copy, which the copyright file names.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  compressed_file(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION share/doc/brelvox COMPONENT doc)
  # Software centres find the plug-ins by this description.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/org.example.brelvox.metainfo.xml DESTINATION share/metainfo COMPONENT doc)
endif()
