# Packages, made by cpack in a build folder (scripts/package.sh makes all three, --deb only the first): on Linux a Debian
# package laid out under /usr, on Windows a zip of the folders to put into the VST folder.
set(BRELVOX_MAINTAINER "brelvox maintainers <maintainers@brelvox.example.org>")
set(CPACK_PACKAGE_NAME brelvox)
set(CPACK_PACKAGE_VENDOR tolvenar)
set(CPACK_PACKAGE_CONTACT ${BRELVOX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "subtractive synthesiser as a VST 2, VST3, CLAP and LV2 instrument plug-in")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
  # The zip's top level holds the plug-in folders themselves.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # cpack calls ldconfig from maintainer scripts for any library one folder below /usr/lib; the
  # package's libraries are plug-ins, none in the linker's path, so the scripts are taken out again.
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/drop_ldconfig_scripts.cmake)
  # The editor's Load and Save buttons ask one of these for a file name.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity | kdialog")
  # The synopsis is the summary above; this is the extended description.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two band-limited oscillators with sync and ring modulation, noise, a
state-variable filter, a waveshaper, two envelopes and two modulators per
voice, mono or up to 16-voice poly, 128 programs and 80 automatable parameters.
.
The VST 2 plug-in with its editor goes to /usr/lib/vst/brelvox, where hosts
look. The same plug-in without the editor goes to /usr/lib/brelvox, where no
host looks, since both report the same plug-in id. Also included: the VST3
bundle in /usr/lib/vst3, the CLAP plug-in in /usr/lib/clap, the LV2 bundle
and the tools vsthost (a command-line VST 2 host) and brelvox-patch (bank and
instrument files to patch text and back).")
endif()
include(CPack)
