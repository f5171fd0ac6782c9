# The application library in two parts, included by src/CMakeLists.txt after the
# access layer:
#   qln_app_core  Qt Core only: paths, settings, the alias and profile stores, the
#                 log file and log buffer. It needs no display, so the command-line
#                 mode runs without one.
#   qln_app_gui   Qt Widgets and QScintilla: the log views, the message list, the
#                 alias picker and, later, the windows.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
# QScintilla ships neither a CMake package nor a pkg-config file.
find_path(QLN_QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_HEADERS}" REQUIRED)
find_library(QLN_QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)

qln_add_layer(qln_app_core app/core qln_access Qt6::Core)
set_target_properties(qln_app_core PROPERTIES AUTOMOC ON)

qln_add_layer(qln_app_gui app/gui qln_app_core Qt6::Gui Qt6::Widgets "${QLN_QSCINTILLA_LIBRARY}")
set_target_properties(qln_app_gui PROPERTIES AUTOMOC ON)
target_include_directories(qln_app_gui SYSTEM PUBLIC "${QLN_QSCINTILLA_INCLUDE_DIR}")
# The version the program reports, set here once.
target_compile_definitions(qln_app_core PRIVATE QLN_VERSION="${PROJECT_VERSION}")

# The program. Until the window exists it runs the command-line mode only: it
# needs no display and links the display-free part alone.
add_executable(quillon "${CMAKE_CURRENT_LIST_DIR}/main.cpp")
target_link_libraries(quillon PRIVATE qln_app_core)
install(TARGETS quillon RUNTIME DESTINATION bin)
