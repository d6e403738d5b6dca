# Installation of the two shared libraries for applications, and their Debian packages.
#
#   <prefix>/lib/libzor_trader_api.so.<version>, .so.<soversion>, .so
#   <prefix>/lib/libixomd_x64.so.<version>, .so.<soversion>, .so
#   <prefix>/include/zor_trader_api/  TraderApi.h OptionTraderApi.h ExtTraderApi.h ... ext/
#   <prefix>/include/ixomd_x64/       IxoMdApi.h
#   <prefix>/lib/cmake/zor_sdk/       package config, version file, one targets file per library
#   <prefix>/lib/pkgconfig/           zor_trader_api.pc, ixomd_x64.pc
#
# Install components: trader_runtime and md_runtime hold a library each; trader_dev and
# md_dev the headers, link name, targets file and .pc file of each. The package config
# goes with both dev components and includes the targets files that are present, so
# installing one library's components gives a usable package of that library alone.
#
# Only the libraries and include/ are installed: the static parts, src/, the tests,
# tools and stand-ins stay in the build tree.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZOR_TRADER_API_VERSION ${PROJECT_VERSION})
set(ZOR_IXOMD_VERSION 1.0.0)  # what CIxoMdApi::GetVersion reports
set(ZOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zor_sdk)

# zor_install_library(<target> <export name> <version> <component prefix> <header folder>
#                     HEADERS <files...> [HEADER_DIRS <folders...>] DESCRIPTION <text>)
function(zor_install_library target export_name version comp incdir)
  cmake_parse_arguments(A "" "DESCRIPTION" "HEADERS;HEADER_DIRS" ${ARGN})
  string(REGEX MATCH "^[0-9]+" _soversion ${version})
  set_target_properties(${target} PROPERTIES
    VERSION ${version} SOVERSION ${_soversion} EXPORT_NAME ${export_name})
  # An application compiles against the headers alone; they need C++11.
  target_include_directories(${target} INTERFACE
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${incdir}>)
  target_compile_features(${target} INTERFACE cxx_std_11)

  install(TARGETS ${target} EXPORT ${target}_targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${comp}_runtime
            NAMELINK_COMPONENT ${comp}_dev)
  install(FILES ${A_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${incdir}
          COMPONENT ${comp}_dev)
  foreach(_d ${A_HEADER_DIRS})
    install(DIRECTORY ${_d} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${incdir}
            COMPONENT ${comp}_dev FILES_MATCHING PATTERN "*.h")
  endforeach()
  install(EXPORT ${target}_targets NAMESPACE zor:: DESTINATION ${ZOR_CMAKE_DIR}
          FILE zor_sdk_${export_name}_targets.cmake COMPONENT ${comp}_dev)

  set(ZOR_PC_NAME ${target})
  set(ZOR_PC_DESCRIPTION ${A_DESCRIPTION})
  set(ZOR_PC_VERSION ${version})
  set(ZOR_PC_INCDIR ${incdir})
  # The .pc file finds its prefix from its own place, so the tree may be moved (the
  # Debian packages put it under /usr).
  file(RELATIVE_PATH ZOR_PC_TO_PREFIX /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
  string(REGEX REPLACE "/$" "" ZOR_PC_TO_PREFIX ${ZOR_PC_TO_PREFIX})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/library.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${target}.pc
                 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${target}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${comp}_dev)
  install(FILES ${CMAKE_BINARY_DIR}/zor_sdk-config.cmake ${CMAKE_BINARY_DIR}/zor_sdk-config-version.cmake
          DESTINATION ${ZOR_CMAKE_DIR} COMPONENT ${comp}_dev)
endfunction()

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zor_sdk-config.cmake.in
  ${CMAKE_BINARY_DIR}/zor_sdk-config.cmake INSTALL_DESTINATION ${ZOR_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zor_sdk-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)

zor_install_library(zor_trader_api trader_api ${ZOR_TRADER_API_VERSION} trader zor_trader_api
  HEADERS ${CMAKE_SOURCE_DIR}/include/TraderApi.h ${CMAKE_SOURCE_DIR}/include/OptionTraderApi.h
          ${CMAKE_SOURCE_DIR}/include/ExtTraderApi.h ${CMAKE_SOURCE_DIR}/include/ZorTraderCommon.h
          ${CMAKE_SOURCE_DIR}/include/zor_trader_export.h
  HEADER_DIRS ${CMAKE_SOURCE_DIR}/include/ext
  DESCRIPTION "Trading client library: stock, credit, option and extended trading through the gateway")
zor_install_library(ixomd_x64 ixomd_x64 ${ZOR_IXOMD_VERSION} md ixomd_x64
  HEADERS ${CMAKE_SOURCE_DIR}/include/IxoMdApi.h
  DESCRIPTION "Market-data client library: real-time records over TCP and UDP multicast")

# ---- Debian packages: cpack -G DEB in the build folder ---------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zor-sdk)
set(CPACK_PACKAGE_VENDOR "zor")
set(CPACK_PACKAGE_CONTACT "zor SDK maintainers <sdk@zor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "zor trading and market-data client libraries")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL trader_runtime md_runtime trader_dev md_dev)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# Debugging information stays in the build tree; the packages ship stripped libraries.
set(CPACK_STRIP_FILES ON)
# Each runtime package depends on the Debian packages of the libraries it links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

string(REGEX MATCH "^[0-9]+" _trader_so ${ZOR_TRADER_API_VERSION})
string(REGEX MATCH "^[0-9]+" _md_so ${ZOR_IXOMD_VERSION})
set(CPACK_COMPONENT_TRADER_RUNTIME_GROUP trader)
set(CPACK_COMPONENT_MD_RUNTIME_GROUP md)
set(CPACK_COMPONENT_TRADER_DEV_GROUP dev)
set(CPACK_COMPONENT_MD_DEV_GROUP dev)
set(CPACK_DEBIAN_TRADER_DESCRIPTION
  "libzor_trader_api: trading through the broker's gateway (stocks, credit, options, extended businesses)")
set(CPACK_DEBIAN_MD_DESCRIPTION
  "libixomd_x64: real-time market data over TCP and UDP multicast")
set(CPACK_DEBIAN_DEV_DESCRIPTION
  "Headers, CMake package and pkg-config files of libzor_trader_api and libixomd_x64")
set(CPACK_DEBIAN_TRADER_PACKAGE_NAME libzor-trader-api${_trader_so})
set(CPACK_DEBIAN_MD_PACKAGE_NAME libixomd-x64-${_md_so})
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libzor-sdk-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "libzor-trader-api${_trader_so} (= ${PROJECT_VERSION}), libixomd-x64-${_md_so} (= ${PROJECT_VERSION})")
include(CPack)
