# The committed catalogues hold every text of the sources, each one translated: lupdate is run over
# the sources into a copy of each catalogue, which must come out with the same texts.
if(TALLISK_TRANSLATIONS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  list(JOIN TALLISK_TRANSLATED_SOURCES "\n" TALLISK_TRANSLATED_LIST)
  file(WRITE ${CMAKE_BINARY_DIR}/i18n-check/sources.lst "${TALLISK_TRANSLATED_LIST}\n")
  foreach(catalogue ${TALLISK_TRANSLATIONS})
    get_filename_component(catalogue_name ${catalogue} NAME_WE)
    add_test(NAME translations_${catalogue_name}
      COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/check_translations.py
        --lupdate $<TARGET_FILE:Qt6::lupdate> --sources ${CMAKE_BINARY_DIR}/i18n-check/sources.lst
        --work ${CMAKE_BINARY_DIR}/i18n-check --catalogue ${catalogue} -- ${TALLISK_LUPDATE_OPTIONS})
  endforeach()
endif()
