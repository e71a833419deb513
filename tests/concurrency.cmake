# Two processes on one data folder: the integration tests start this small program beside themselves.
add_executable(tallisk-store-writer ${CMAKE_CURRENT_SOURCE_DIR}/concurrency/StoreWriter.cpp)
target_include_directories(tallisk-store-writer PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tallisk-store-writer PRIVATE tallisk_core)
target_compile_definitions(test_core PRIVATE TALLISK_STORE_WRITER_BINARY="$<TARGET_FILE:tallisk-store-writer>")
add_dependencies(test_core tallisk-store-writer)
