# The Qt window: the form, the control layer behind the service operations,
# the settings at start and close, the workers. The HTML view is a module of
# its own, loaded on first use, so the program does not pay for the web engine
# at every start.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets DBus)
find_package(Qt6 6.4 QUIET COMPONENTS WebEngineWidgets)

add_library(mailvane_window STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/AppIcon.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CommandQueue.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DataDirectory.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DesktopNotifications.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FailureText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HtmlViewHost.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MailListModel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MailboxMenu.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MainForm.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ProgramStart.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ReaderCodeBar.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/StatusStrip.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TextBoxFiller.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TrayIcon.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/WindowBackend.cpp)
# The notifications' D-Bus signals arrive in slots.
set_target_properties(mailvane_window PROPERTIES AUTOMOC ON)
target_include_directories(mailvane_window PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(mailvane_window PUBLIC Qt6::Widgets Qt6::DBus mailvane_service mailvane_profile
  mailvane_store mailvane_web mailvane_text Threads::Threads)
target_compile_definitions(mailvane_window PRIVATE MAILVANE_VERSION="${PROJECT_VERSION}")

# The window's texts are Chinese source texts; translations/mailvane_en.ts
# holds their English. lrelease builds the .qm into the library's resources
# (":/i18n/mailvane_en.qm"); the target mailvane_window_lupdate brings the .ts
# up to date with the sources.
find_package(Qt6 6.4 REQUIRED COMPONENTS LinguistTools)
target_sources(mailvane_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/Translation.cpp)
qt_add_translations(mailvane_window
  TS_FILES ${PROJECT_SOURCE_DIR}/translations/mailvane_en.ts
  RESOURCE_PREFIX /i18n
  LUPDATE_OPTIONS -locations none -no-obsolete)

# The module's folder as seen from the program's, so that an installed tree
# can be moved as a whole: "../lib/mailvane" or the like.
file(RELATIVE_PATH htmlview_relative_dir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/mailvane)
target_compile_definitions(mailvane_window PRIVATE
  MAILVANE_HTMLVIEW_RELATIVE_DIR="${htmlview_relative_dir}")

if(TARGET Qt6::WebEngineWidgets)
  add_library(mailvane_htmlview MODULE ${CMAKE_CURRENT_SOURCE_DIR}/HtmlViewModule.cpp)
  target_include_directories(mailvane_htmlview PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(mailvane_htmlview PRIVATE Qt6::WebEngineWidgets Qt6::Widgets)
  set_target_properties(mailvane_htmlview PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden)
  # The tests, the demo and the tools run from the build tree: they also look
  # where the module was built. The installed program does not (see below).
  target_compile_definitions(mailvane_window PRIVATE
    MAILVANE_HTMLVIEW_BUILD_PATH="$<TARGET_FILE:mailvane_htmlview>")
  add_dependencies(mailvane_window mailvane_htmlview)
  install(TARGETS mailvane_htmlview LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/mailvane)
else()
  message(WARNING "Qt WebEngine not found: the HTML view stays empty")
endif()

# The program compiles the module host itself, without the build-tree path,
# so that the installed file names no folder of this machine. Its object
# defines every symbol of the host, so the library's copy is never linked in.
add_executable(mailvane ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/HtmlViewHost.cpp)
target_compile_definitions(mailvane PRIVATE
  MAILVANE_HTMLVIEW_RELATIVE_DIR="${htmlview_relative_dir}")
target_link_libraries(mailvane PRIVATE mailvane_window)
install(TARGETS mailvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A tool, not the program: grabs the window offscreen into a PNG.
add_executable(mailvane-screenshot ${CMAKE_CURRENT_SOURCE_DIR}/ScreenshotMain.cpp)
target_link_libraries(mailvane-screenshot PRIVATE mailvane_window)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/DemoMain.cpp AND TARGET mailvane_standin)
  add_executable(mailvane-demo ${CMAKE_CURRENT_SOURCE_DIR}/DemoMain.cpp)
  target_link_libraries(mailvane-demo PRIVATE mailvane_window mailvane_standin)
endif()
