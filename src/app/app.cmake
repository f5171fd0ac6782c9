# The application library in two parts, included by src/CMakeLists.txt after the
# access layer:
#   qln_app_core  Qt Core only: paths, settings, the alias and profile stores, the
#                 log file and log buffer. It needs no display, so the command-line
#                 mode runs without one.
#   qln_app_gui   Qt Widgets and QScintilla: the main window, its dialogs and
#                 views, and the program's start.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
# moc reads only this layer's own headers, and no layer below generates one: its
# run need not wait for the layers below to be built. Waiting (CMake's default)
# held back every file of the programs and test programs on these layers until
# the access layer was linked, the end of the build one file at a time.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)
# QScintilla ships neither a CMake package nor a pkg-config file.
find_path(QLN_QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS}" REQUIRED)
find_library(QLN_QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)

qln_add_layer(qln_app_core app/core qln_access Qt6::Core)
set_target_properties(qln_app_core PROPERTIES AUTOMOC ON)
# Its stored file's version table names the same fields as the alias file's.
set_source_files_properties("${CMAKE_CURRENT_LIST_DIR}/core/profile_store.cpp" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

qln_add_layer(qln_app_gui app/gui qln_app_core Qt6::Gui Qt6::Widgets "${QLN_QSCINTILLA_LIBRARY}")
set_target_properties(qln_app_gui PROPERTIES AUTOMOC ON)
target_include_directories(qln_app_gui SYSTEM PUBLIC "${QLN_QSCINTILLA_INCLUDE_DIR}")
# The version the program reports, set here once.
target_compile_definitions(qln_app_core PRIVATE QLN_VERSION="${PROJECT_VERSION}")

# The programs. quillon is the command line on qln_app_core alone, so a
# scripted comparison loads neither Qt's widget libraries nor QScintilla; a
# start that wants the window hands over to quillon-window, installed beside it.
# (No build dependency between them: the corpus's release build needs only quillon.)
add_executable(quillon "${CMAKE_CURRENT_LIST_DIR}/main.cpp")
target_link_libraries(quillon PRIVATE qln_app_core)
add_executable(quillon-window "${CMAKE_CURRENT_LIST_DIR}/window_main.cpp")
target_link_libraries(quillon-window PRIVATE qln_app_gui)
install(TARGETS quillon quillon-window RUNTIME DESTINATION bin)

foreach(program quillon quillon-window)
  qln_use_program_allocator(${program})
  if(QLN_SANITIZE)
    qln_link_at_fixed_address(${program})
  endif()
endforeach()

# The window's screenshot tour (scripts/screenshot; not installed).
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(qln_tour "${CMAKE_CURRENT_LIST_DIR}/tour/tour.cpp")
target_link_libraries(qln_tour PRIVATE qln_app_gui Qt6::Test)
set_target_properties(qln_tour PROPERTIES AUTOMOC ON)
