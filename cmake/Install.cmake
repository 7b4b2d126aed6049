# Where `cmake --install` puts the program, laid out as a Linux desktop expects:
#   bin/ksvsave                                  the program
#   lib/ksvsave/ksvsave-formats.so               the GIF, TIFF and Excel writers, loaded
#                                                when an export needs them
#   share/ksvsave/                               help pages (KSVSAVE_32/) and brochures
#   share/applications/com.kestrova.ksvsave.desktop
#   share/mime/packages/com.kestrova.ksvsave.xml the .KSVProj file type
#   share/metainfo/com.kestrova.ksvsave.metainfo.xml
#   share/icons/hicolor/{scalable,NxN}/apps/com.kestrova.ksvsave.{svg,png}
#   share/man/man1/ksvsave.1.gz
#
# The program finds its data in ../share/ksvsave relative to its own folder
# (common/DataFiles.h) and its export module in ../lib/ksvsave
# (report/ReportFormatModule.h), so bin/, lib/ and share/ are fixed names here
# rather than GNUInstallDirs variables that could pull them apart.

set(KSV_DESKTOP_ID com.kestrova.ksvsave)
set(KSV_DESKTOP_SOURCE ${PROJECT_SOURCE_DIR}/resources/desktop)

install(TARGETS ksvsave RUNTIME DESTINATION bin)
install(TARGETS ksvsave_formats LIBRARY DESTINATION lib/ksvsave)

# The data the program reads, built beside the executable in the build tree.
install(DIRECTORY ${KSV_HELP_DIR} DESTINATION share/ksvsave)
foreach(name IN LISTS KSV_BROCHURES)
    install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}Brochure.pdf DESTINATION share/ksvsave)
endforeach()

# The desktop's view of the program.
install(FILES ${KSV_DESKTOP_SOURCE}/${KSV_DESKTOP_ID}.desktop DESTINATION share/applications)
install(FILES ${KSV_DESKTOP_SOURCE}/${KSV_DESKTOP_ID}.mime.xml
        DESTINATION share/mime/packages RENAME ${KSV_DESKTOP_ID}.xml)
install(FILES ${KSV_DESKTOP_SOURCE}/${KSV_DESKTOP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/artwork/ksvsave.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ${KSV_DESKTOP_ID}.svg)
foreach(size IN LISTS KSV_ICON_SIZES)
    install(FILES ${KSV_ICON_DIR}/${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${KSV_DESKTOP_ID}.png)
endforeach()
install(FILES ${KSV_MAN_PAGE} DESTINATION share/man/man1)
