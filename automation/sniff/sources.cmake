target_sources(veskaro_automation PRIVATE ${CMAKE_CURRENT_LIST_DIR}/format_sniff.cpp)
