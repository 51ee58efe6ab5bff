# The Debian package: `cpack -G DEB` in the build folder (or `cmake --build build --target
# package`) makes tolvane_<version>_<arch>.deb from what `cmake --install` puts in place, with its
# dependencies worked out by dpkg-shlibdeps from the libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvell Software")
set(CPACK_PACKAGE_CONTACT "Tolvane developers <tolvane@corvell.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.corvell.example/tolvane/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no linked library names them: the platform plugins that open a window
# (Qt only recommends them), and the font whose measures the dialog's captions are laid out in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
# Only what the package itself holds, with the permissions Debian expects.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The first line is the summary, the rest the long description (CPack indents its lines).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"rename the files of a folder to prefix, name, number and suffix
Tolvane renames, in one folder, every file that passes a filter: every
ordinary file, or only those whose extension is in a list you keep. The new
name is a prefix, the current name, a running number and a suffix, followed
by the extension. It counts the files and asks before it renames anything,
and never replaces an existing file.")

# Built hardened, as Debian builds its packages: checked string and memory functions, and the
# program's relocations resolved and made read-only at start. Not with the sanitizers, which
# bring checks of their own.
if(NOT TOLVANE_SANITIZE AND NOT TOLVANE_FUZZ)
    set(TOLVANE_FORTIFY $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    foreach(layer IN LISTS TOLVANE_LAYERS)
        target_compile_definitions(${layer} PRIVATE ${TOLVANE_FORTIFY})
    endforeach()
    target_compile_definitions(tolvane PRIVATE ${TOLVANE_FORTIFY})
    target_link_options(tolvane PRIVATE LINKER:-z,relro LINKER:-z,now)
endif()

include(CPack)
