# The CSV reader's fuzz target; included from fuzz/CMakeLists.txt. The reader's source is compiled into the
# target so that it carries the fuzzer's coverage instrumentation.
add_executable(fuzz_csv ${CMAKE_CURRENT_LIST_DIR}/fuzz_csv.cpp ${CMAKE_SOURCE_DIR}/src/library/CsvImport.cpp)
target_compile_options(fuzz_csv PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzz_csv PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_csv PRIVATE zv_core Qt6::Core)
