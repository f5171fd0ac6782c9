# The database access layer: the connection abstraction and its bridges over the
# client libraries of Firebird, PostgreSQL, MariaDB and ODBC. Included by
# src/CMakeLists.txt after the layers it builds on.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QLN_LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(QLN_MARIADB REQUIRED IMPORTED_TARGET libmariadb)
pkg_check_modules(QLN_ODBC REQUIRED IMPORTED_TARGET odbc)
pkg_check_modules(QLN_MDB REQUIRED IMPORTED_TARGET libmdb)
find_path(QLN_FIREBIRD_INCLUDE_DIR firebird/Interface.h REQUIRED)

file(GLOB_RECURSE qln_access_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
add_library(qln_access STATIC ${qln_access_sources})
target_include_directories(qln_access PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_include_directories(qln_access PRIVATE "${QLN_FIREBIRD_INCLUDE_DIR}")
# The clients are opened when the first connection of their kind is made
# (drivers/client_library.h): only their headers are used here.
target_include_directories(qln_access PRIVATE ${QLN_LIBPQ_INCLUDE_DIRS} ${QLN_MARIADB_INCLUDE_DIRS}
  ${QLN_ODBC_INCLUDE_DIRS} ${QLN_MDB_INCLUDE_DIRS})
target_link_libraries(qln_access PUBLIC qln_parsers PRIVATE ${CMAKE_DL_LIBS})
qln_unity_build_by_folder(qln_access)
