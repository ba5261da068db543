# The Debian package, made by CPack from the install rules (tools/package drives it):
# quovendral_<version>_<arch>.deb, section games, its library dependencies worked out
# from the binary.

set(QUOVENDRAL_MAINTAINER "the quovendral authors <quovendral@users.noreply.github.com>"
    CACHE STRING "The package's maintainer, name and e-mail address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quovendral)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the quovendral authors")
set(CPACK_PACKAGE_CONTACT ${QUOVENDRAL_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1993 line-art demo: ten figures drawn from sine and cosine")
set(CPACK_PACKAGE_DESCRIPTION
    "A faithful, pixel-exact port of a full-screen demo of 1993. It opens a
1024 x 768, 256-colour screen with a menu of ten figures and draws each of
them, segment by segment, from sine and cosine formulas evaluated in software
exactly as the original did, so that every line lands on the same pixel on
every machine.
.
Besides the window, it runs headless from a key script, writes screenshots as
indexed PNG files, traces every graphics call and draws at the speed of a PC
of 1993 or faster.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUOVENDRAL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The daemon that starts it as a screensaver.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)

include(CPack)
