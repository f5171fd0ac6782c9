# The application library in two parts, included by src/CMakeLists.txt after the
# access layer:
#   qln_app_core  Qt Core only: paths, settings, the alias and profile stores, the
#                 log file and log buffer. It needs no display, so the command-line
#                 mode runs without one.
#   qln_app_gui   Qt Widgets and QScintilla: the log views, the message list, the
#                 alias picker and, later, the windows.
find_package(Qt6 REQUIRED COMPONENTS Core)
qln_add_layer(qln_app_core app/core qln_access Qt6::Core)
set_target_properties(qln_app_core PROPERTIES AUTOMOC ON)

