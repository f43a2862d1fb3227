# Installs libkelvologic.so with the platform libraries it loads at run time (beside it: each finds the
# others through the run path $ORIGIN), the headers a host compiles against in one folder
# (include/kelvologic: the exported headers and the platform folders ozl/, tarsdk/, p2p/, vtstack/,
# common/), a CMake package (find_package(KelvoLogic) -> KelvoLogic::kelvologic) and a pkg-config file
# (kelvologic.pc). Every installed library carries the project's version and a SONAME of its major version.
include(CMakePackageConfigHelpers)

set(KELVO_RUNTIME_LIBS ozl kelvowin kelvocommon kelvosecurity)
set(KELVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KelvoLogic)
set_target_properties(kelvologic ${KELVO_RUNTIME_LIBS} PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(${KELVO_RUNTIME_LIBS} PROPERTIES VERSION ${PROJECT_VERSION}
                                                       SOVERSION ${PROJECT_VERSION_MAJOR})
# The base library's own name is too generic to sit in a shared library folder beside others.
set_target_properties(ozl PROPERTIES OUTPUT_NAME kelvoozl)
# Only the library's own symbols leave it.
set(KELVO_EXPORT_MAP ${CMAKE_SOURCE_DIR}/cmake/kelvologic.map)
target_link_options(kelvologic PRIVATE "LINKER:--version-script=${KELVO_EXPORT_MAP}")
set_property(TARGET kelvologic APPEND PROPERTY LINK_DEPENDS ${KELVO_EXPORT_MAP})

install(TARGETS kelvologic ${KELVO_RUNTIME_LIBS} tarsdk_api p2p_api vtstack_api
        EXPORT KelvoLogicTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${KELVO_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/ DESTINATION ${KELVO_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
foreach(dir ozl/include/ozl tarsdk/include/tarsdk p2p/include/p2p vtstack/include/vtstack common/include/common)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/platform/${dir} DESTINATION ${KELVO_INSTALL_INCLUDEDIR}
          FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT KelvoLogicTargets NAMESPACE KelvoLogic:: DESTINATION ${KELVO_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KelvoLogicConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/KelvoLogicConfig.cmake INSTALL_DESTINATION ${KELVO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KelvoLogicConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KelvoLogicConfig.cmake ${CMAKE_BINARY_DIR}/KelvoLogicConfigVersion.cmake
        DESTINATION ${KELVO_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so the package may be installed under any prefix.
file(RELATIVE_PATH KELVO_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KELVO_PC_TO_PREFIX "${KELVO_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/kelvologic.pc.in ${CMAKE_BINARY_DIR}/kelvologic.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kelvologic.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
