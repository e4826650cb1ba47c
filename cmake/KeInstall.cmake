# The installed program, laid out the same under any prefix (/usr, /usr/local, ~/.local) and in
# the Debian package: the executable in bin, and what it finds relative to itself in
# lib/kestrune-setlist (the bundled lighting controller with its data file, the empty library
# that a first start copies into the user's data folder, and the registry file naming the
# controller). The build folder is laid out the same way, with the controller in bin/lighting.
set(ke_install_folder lib/kestrune-setlist)

install(PROGRAMS $<TARGET_FILE:KestruneSetlist> DESTINATION bin RENAME kestrune-setlist)
# install(PROGRAMS) is not stripped by `--strip` or the package; its debug information is most
# of its size.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/kestrune-setlist\")
    endif()")

# The bundled controller: each product's plug-in file, and beside it the controller's own file
# with the demo rig, from the source tree. The user's rig lives in their configuration folder,
# which no install touches.
get_directory_property(ke_standin_products DIRECTORY src/platform/standin DEFINITION ke_standin_products)
foreach(product IN LISTS ke_standin_products)
    string(REPLACE " " "" suffix "${product}")
    install(TARGETS ke_standin_${suffix} LIBRARY DESTINATION "${ke_install_folder}/lighting/${product}/VST32")
    install(FILES ${CMAKE_SOURCE_DIR}/src/platform/standin/bundled.standin
            DESTINATION "${ke_install_folder}/lighting/${product}/VST32" RENAME "${product}.standin")
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/${ke_install_folder}/Kestrune.db ${CMAKE_SOURCE_DIR}/app/registry.conf
        DESTINATION ${ke_install_folder})

install(FILES ${CMAKE_SOURCE_DIR}/app/kestrune-setlist.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/app/copyright DESTINATION share/doc/kestrune-setlist)
install(FILES ${CMAKE_BINARY_DIR}/resources/generated/images/ke-icon.png
        DESTINATION share/icons/hicolor/256x256/apps RENAME kestrune-setlist.png)

# The Debian package: `cpack --config build/CPackConfig.cmake -B <folder>` (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrune-setlist)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Runs a live show: backing tracks, click tracks, light shows and set lists")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrune Setlist plays backing tracks with their click tracks on separate outputs, drives a lighting controller in time with light shows of cues, memos and MIDI chunks, and runs set lists from a footswitch.")
set(CPACK_PACKAGE_CONTACT "Kestrune Setlist maintainers <support@kestrune.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_LICENSE GPL-3.0-or-later)
# dpkg-shlibdeps finds the libraries the program and the controller link; these the framework
# opens itself at run time (the X11 ones and JACK), and the fonts its "Arial" resolves to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2, libjack-jackd2-0 | libjack0, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "jackd2, ola, avahi-daemon, xdg-utils")
include(CPack)
