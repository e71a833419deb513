# The crash loop kills a scripted session again and again and checks the files after each kill.
# It runs for minutes, so `make crashloop` runs it, not ctest.
add_executable(tallisk-crashloop ${CMAKE_CURRENT_SOURCE_DIR}/crashloop/CrashLoop.cpp)
set_target_properties(tallisk-crashloop PROPERTIES AUTOMOC ON)
target_include_directories(tallisk-crashloop PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tallisk-crashloop PRIVATE tallisk_core)
