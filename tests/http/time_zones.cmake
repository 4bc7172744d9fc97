# The server-time suites again on a computer at UTC+8 by its /etc/localtime, with TZ unset,
# TZ=CST-8 and TZ=Asia/Shanghai (tests/http/time_zones.sh; included from tests/CMakeLists.txt).
if(TARGET http_tests)
  set(zone_runner "")
  if(WIN32)
    set(zone_runner ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  add_test(NAME http_time_zones
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/time_zones.sh $<TARGET_FILE:http_tests> ${zone_runner})
  set(zone_proxy_variables http_proxy https_proxy no_proxy all_proxy HTTP_PROXY HTTPS_PROXY
      NO_PROXY ALL_PROXY)
  list(TRANSFORM zone_proxy_variables APPEND "=unset:")
  set_tests_properties(http_time_zones PROPERTIES FIXTURES_REQUIRED http_servers
    SKIP_RETURN_CODE 77 TIMEOUT 300 ENVIRONMENT_MODIFICATION "${zone_proxy_variables}")
endif()
