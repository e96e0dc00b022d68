# Pictures of the main window (resources/Kepek, drawn by resources/rajzolo) and
# the user manual (docs/manual), built into the program as Qt resources:
# ":/Kepek/<file>" and ":/manual/<file>". Included by the root CMakeLists.txt
# for the kelvos_app target.
file(GLOB KELVOS_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/Kepek/*)
file(GLOB_RECURSE KELVOS_MANUAL CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/manual/*)
qt_add_resources(kelvos_app kelvos_pictures
    PREFIX /
    BASE ${CMAKE_SOURCE_DIR}/resources
    FILES ${KELVOS_PICTURES})
qt_add_resources(kelvos_app kelvos_manual
    PREFIX /manual
    BASE ${CMAKE_SOURCE_DIR}/docs/manual
    FILES ${KELVOS_MANUAL})
