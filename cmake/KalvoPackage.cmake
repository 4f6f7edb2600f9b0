# What `cmake --install` adds for users of the library: a CMake package
# (find_package(kalvo) gives kalvo::corelib and kalvo::corelib_shared) and
# a pkg-config file. Both find the installation from where they lie, so any
# install prefix works.
include(CMakePackageConfigHelpers)

set(KALVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kalvo)
install(EXPORT kalvoTargets NAMESPACE kalvo:: DESTINATION ${KALVO_CMAKE_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/kalvoConfig.cmake.in ${PROJECT_BINARY_DIR}/kalvoConfig.cmake COPYONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kalvoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kalvoConfig.cmake ${PROJECT_BINARY_DIR}/kalvoConfigVersion.cmake
  DESTINATION ${KALVO_CMAKE_DIR})

# pkg-config: the prefix is found from the .pc file's own directory, unless
# the library directory was given as an absolute path.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${pc_dir})
  set(KALVO_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH up /${pc_dir} /)
  string(REGEX REPLACE "/$" "" up ${up})
  set(KALVO_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${kind}})
    set(KALVO_PC_${kind} ${CMAKE_INSTALL_${kind}})
  else()
    set(KALVO_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/kalvo.pc.in ${PROJECT_BINARY_DIR}/kalvo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kalvo.pc DESTINATION ${pc_dir})
