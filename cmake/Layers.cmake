# seekraft_layer(NAME [USES layer...] [LIBS lib...]): the folder NAME as the static library
# seekraft_NAME from its *.cpp files, linking only the layers it names (scripts/check-layers.py
# holds the order they must keep). Sources are found from the root, so includes are written
# "folder/File.h" everywhere.
function(seekraft_layer name)
    cmake_parse_arguments(L "" "" "USES;LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(target seekraft_${name})
    set(deps)
    foreach(use ${L_USES})
        list(APPEND deps seekraft_${use})
    endforeach()
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${deps} ${L_LIBS})
        set_property(GLOBAL APPEND PROPERTY SEEKRAFT_COMPILED_LAYERS ${target})
    else()
        # Headers only.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${deps} ${L_LIBS})
    endif()
endfunction()
