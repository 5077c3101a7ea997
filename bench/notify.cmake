# New mail to the user: the refresh answer to the desktop notification, with
# a private session bus and the tests' recording notification server.
if(TARGET mailvane_window AND TARGET mailvane_standin)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Test DBus)
  add_executable(mailvane_bench_notify ${CMAKE_CURRENT_LIST_DIR}/bench_notify.cpp
    ${PROJECT_SOURCE_DIR}/tests/service/NotificationServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/service/NotificationServer.h)
  target_include_directories(mailvane_bench_notify PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(mailvane_bench_notify PROPERTIES AUTOMOC ON)
  target_link_libraries(mailvane_bench_notify PRIVATE mailvane_window mailvane_standin
    Qt6::Widgets Qt6::Test Qt6::DBus benchmark::benchmark)
endif()
