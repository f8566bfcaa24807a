# Writes, for each given target, every library it reaches through its link
# libraries (its own and, recursively, their interface links), one line per
# target: "target: lib1 lib2 ...". The layer check reads it, so the rule "no
# headless library reaches Qt Widgets" is checked against what CMake will
# actually link rather than against what the CMakeLists appear to say.

function(_qirlog_link_closure target out_var)
    set(pending ${target})
    set(seen "")
    while(pending)
        list(POP_FRONT pending current)
        if(NOT TARGET ${current})
            continue()
        endif()
        set(links "")
        get_target_property(type ${current} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(own ${current} LINK_LIBRARIES)
            if(own)
                list(APPEND links ${own})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            # Private links of static libraries come wrapped; other generator
            # expressions (build or install interfaces) are unwrapped the same
            # way, which can only make the check stricter.
            string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
            if(link STREQUAL "" OR link MATCHES "^\\$<" OR link MATCHES "^-")
                continue()
            endif()
            if(NOT link IN_LIST seen)
                list(APPEND seen ${link})
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    list(SORT seen)
    set(${out_var} "${seen}" PARENT_SCOPE)
endfunction()

function(qirlog_write_link_closures output)
    set(content "")
    foreach(target IN LISTS ARGN)
        _qirlog_link_closure(${target} closure)
        list(JOIN closure " " closure_text)
        string(APPEND content "${target}: ${closure_text}\n")
    endforeach()
    file(WRITE ${output} "${content}")
endfunction()
