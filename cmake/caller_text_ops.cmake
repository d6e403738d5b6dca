# The table of every request operation of the three trading interfaces,
# generated from the public headers for tests/3rd_tdapi/ext/caller_text_test.cc
# (whichever test program that file is compiled into).
set(_ops_dir ${CMAKE_BINARY_DIR}/generated/caller_text)
set(_ops_header ${_ops_dir}/caller_text_ops.h)
set(_ops_test ${CMAKE_SOURCE_DIR}/tests/3rd_tdapi/ext/caller_text_test.cc)
file(GLOB _ops_public_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/*.h
     ${CMAKE_SOURCE_DIR}/include/ext/*.h)
file(MAKE_DIRECTORY ${_ops_dir})
add_custom_command(
  OUTPUT ${_ops_header}
  COMMAND ${ZOR_PYTHON} ${CMAKE_SOURCE_DIR}/tests/3rd_tdapi/ext/gen_caller_text_ops.py
          --cxx ${CMAKE_CXX_COMPILER} --include ${CMAKE_SOURCE_DIR}/include --out ${_ops_header}
          --api TraderApi --api OptionTraderApi --api ExtTraderApi
          # Local answers and set-up: no request of their own.
          --skip Release --skip GetLastErrorInfo --skip RegisterSpi --skip Login
          --skip GetTradeSystemType --skip GetSecuids --skip GetAllSecuids --skip GetLocalAddr
          TraderApi.h OptionTraderApi.h ExtTraderApi.h
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/3rd_tdapi/ext/gen_caller_text_ops.py
          ${CMAKE_SOURCE_DIR}/fuzz/gen_spi_touch.py ${_ops_public_headers}
  COMMENT "Generating the table of the trading operations")
set_property(SOURCE ${_ops_test} APPEND PROPERTY OBJECT_DEPENDS ${_ops_header})
set_property(SOURCE ${_ops_test} APPEND PROPERTY INCLUDE_DIRECTORIES ${_ops_dir})
# The test calls the option interface too.
foreach(_t tests_3rd_tdapi_ext tests_3rd_tdapi_ext_caller_text_test)
  if(TARGET ${_t})
    target_link_libraries(${_t} PRIVATE zor_option)
  endif()
endforeach()
